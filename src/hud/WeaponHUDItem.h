#pragma once
// One slot of the weapon strip. Its place among its siblings is its slot
// (0 the empty hand, 1 the short weapon, 2 the long one), so the strip keeps
// its children in slot order. `image` is the gauge: the weapon's picture
// filled to the share of the magazine still loaded, over `backImage`, the
// same picture drawn whole behind it; `bulletCount` shows the rounds in the
// magazine. Slot 0 keeps the picture authored in the scene, a full gauge
// and no count.
//
// `selectedFrame` (optional) is shown on the active slot only, so the user
// knows which tap reloads and which switches.
//
// The slot's button sends "SelectItem" here: the weapon-select sound plays
// and the player's weapon behaviour selects this slot (selecting the active
// slot asks for a reload instead).
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

class Image;
class Label;
class InteractiveWeapon;
class SceneObject;
class ShootBehaviour;

class WeaponHUDItem : public Component {
public:
    Ref<Image> image;
    Ref<Image> backImage;
    Ref<Label> bulletCount;
    Ref<InteractiveWeapon> currentWeapon;  // none for slot 0
    Ref<ShootBehaviour> shootBehaviour;
    Ref<SceneObject> selectedFrame;

    // Keeps `_shootBehaviour` for taps. Without a weapon it only refreshes the
    // gauge and the count; with one, shows its picture on both images.
    void LoadItem(InteractiveWeapon* weapon, ShootBehaviour* _shootBehaviour);
    // Without a weapon: a full gauge and an empty count. With one: the gauge
    // at mag / fullMag (empty for a weapon with no magazine) and the count in
    // decimal digits.
    void UpdateAmmo();
    void SelectItem();
    // Shows or hides selectedFrame.
    void ShowSelected(bool selected);
    // This widget's index among its parent's children (0 without a parent).
    int Slot() const;

    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;
    void VisitFields(FieldVisitor& v) override;
};
