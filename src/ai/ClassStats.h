#pragma once
// Weapon and cover behaviour of a class of fighter.
#include "platform/math/Math.h"
#include "platform/scene/Asset.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Template.h"

class AudioClip;

namespace EnemyAI {

class ClassStats : public Asset {
public:
    // NONE never shoots (a brawler); SHORT and LONG pick the weapon pose.
    enum class WeaponType { NONE = 0, SHORT = 1, LONG = 2 };

    Vector3 aimOffset;
    Vector3 leftArmAim;
    Vector3 leftArmGuard;
    // Percent chance of leaving cover to advance.
    int changeCoverChance = 0;
    WeaponType weaponType = WeaponType::NONE;
    float bulletDamage = 0;
    AssetRef<AudioClip> shotSound;
    AssetRef<AudioClip> reloadSound;
    float shotRateFactor = 0;
    float shotErrorRate = 0;
    AssetRef<Template> muzzleFlash;
    AssetRef<Template> shot;
    AssetRef<Template> sparks;
    AssetRef<Template> bulletHole;

    void VisitFields(FieldVisitor& v) override;
};

}  // namespace EnemyAI
