/*
 * Resolves each widget by its path below the owner, leaving a reference empty when the object or
 * its component is absent.
 */
#include "WeaponUIManager.h"

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

void WeaponUIManager::OnStart() {
    const SceneObject& self = Owner();
    if (SceneObject* o = self.FindChild("WeaponHUD/Weapon")) weaponImage = o->GetComponent<Image>();
    magObject = self.FindChild("WeaponHUD/Data/Mag");
    if (SceneObject* o = self.FindChild("WeaponHUD/Data/Label")) labelText = o->GetComponent<Label>();
}
