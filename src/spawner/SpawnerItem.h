#pragma once
// One slot of the spawn menu: the entry's icon and name, the lock overlay
// while a rewarded ad is still needed, and the uses left ("LEFT 3") when the
// entry has a saved record. A syringe slot opens a small two-choice selector
// (inject now, or take as a gun) instead of choosing at once; the selector
// closes itself five seconds after it was opened, by a delayed call that is
// never cancelled (it goes with the slot when the slot is removed).
//
// The slot's buttons reach it by message: "SelectObject" (the slot itself),
// "UseSyringe" and "SelectAsGun" (the selector's two buttons).
#include "platform/scene/Component.h"

class Image;
class Label;
class ObjectData;
class ObjectSpawner;

class SpawnerItem : public Component {
public:
    // Seconds the syringe selector stays open before it hides itself.
    static constexpr float kSelectorSeconds = 5.0f;

    Ref<Label> objectName;
    Ref<Image> objectImage;
    Ref<SceneObject> syringeSelector;
    Ref<SceneObject> lockedByAd;
    Ref<Label> leftCount;
    // The entry shown; a data asset, it lives for the run.
    ObjectData* currentObject = nullptr;
    Ref<ObjectSpawner> spawner;
    bool IsSyringe = false;

    // Fills the slot. `count` -1 shows no count; anything else "LEFT " and the number.
    void LoadData(ObjectData* data, ObjectSpawner* _spawner, bool isSyringe, bool adUnlocked, int count);
    void SelectObject();
    void UseSyringe();
    void SelectAsGun();
    void CloseSyringeSelector();

    bool LockShown() const;
    bool SelectorShown() const;

    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;
    void VisitFields(FieldVisitor& v) override;

private:
    void PlayButton();
};
