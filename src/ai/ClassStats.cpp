/*
 * Lists the fields of a fighter class for a visitor, giving each its name and, for some, its
 * permitted range.
 */
#include "ClassStats.h"

#include "platform/audio/AudioClip.h"

namespace EnemyAI {

void ClassStats::VisitFields(FieldVisitor& v) {
    // Each enumerator needs a row here to have a name. The table is static, so the span passed
    // below stays valid after the call.
    static constexpr EnumName<WeaponType> kWeaponTypes[] = {
        {"NONE", WeaponType::NONE}, {"SHORT", WeaponType::SHORT}, {"LONG", WeaponType::LONG}};
    v("aimOffset", aimOffset);
    v("leftArmAim", leftArmAim);
    v("leftArmGuard", leftArmGuard);
    v("changeCoverChance", changeCoverChance, FieldRange{0, 100});
    v("weaponType", weaponType, std::span<const EnumName<WeaponType>>(kWeaponTypes));
    v("bulletDamage", bulletDamage, AtLeast(0));
    v("shotSound", shotSound);
    v("reloadSound", reloadSound);
    v("shotRateFactor", shotRateFactor);
    v("shotErrorRate", shotErrorRate);
    v("muzzleFlash", muzzleFlash);
    v("shot", shot);
    v("sparks", sparks);
    v("bulletHole", bulletHole);
}

}  // namespace EnemyAI
