#pragma once
// The old weapon panel on "ScreenHUD". It finds its widgets when it starts
// and otherwise does nothing: the weapon strip the player sees is the HUD's.
// Weapons look it up at creation; a level without "ScreenHUD" logs an error.
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

class Texture;
class Image;
class Label;
class SceneObject;

class WeaponUIManager : public Component {
public:
    Ref<Image> weaponImage;
    Ref<SceneObject> magObject;
    Ref<Label> labelText;

    void Toggle(bool active) { (void)active; }
    void UpdateWeaponHUD(const Texture* sprite, int bulletsLeft, int fullMag, int extraBullets) {
        (void)sprite, (void)bulletsLeft, (void)fullMag, (void)extraBullets;
    }

protected:
    void OnStart() override;
};
