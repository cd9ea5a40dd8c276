#include "SpawnerItem.h"

#include <string>

#include "ObjectData.h"
#include "ObjectSpawner.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "services/SoundManager.h"

void SpawnerItem::VisitFields(FieldVisitor& v) {
    v("objectName", objectName);
    v("objectImage", objectImage);
    v("syringeSelector", syringeSelector);
    v("lockedByAd", lockedByAd);
    v("leftCount", leftCount);
}

void SpawnerItem::LoadData(ObjectData* data, ObjectSpawner* _spawner, bool isSyringe, bool adUnlocked, int count) {
    if (Label* l = leftCount.Get()) l->SetText(count == -1 ? std::string() : "LEFT " + std::to_string(count));
    IsSyringe = isSyringe;
    currentObject = data;
    spawner = _spawner;
    if (Label* l = objectName.Get()) l->SetText(data ? data->Name : std::string());
    if (Image* i = objectImage.Get()) i->SetSprite(data ? data->Sprite.Get() : nullptr);
    if (SceneObject* lock = lockedByAd.Get()) lock->SetActive(data && data->lockedByAd && !adUnlocked);
}

bool SpawnerItem::LockShown() const {
    SceneObject* lock = lockedByAd.Get();
    return lock && lock->ActiveSelf();
}

bool SpawnerItem::SelectorShown() const {
    SceneObject* s = syringeSelector.Get();
    return s && s->ActiveSelf();
}

void SpawnerItem::PlayButton() {
    if (SoundManager::Instance) SoundManager::Instance->PlaySound(SoundManager::SoundType::Button);
}

void SpawnerItem::SelectObject() {
    PlayButton();
    // A second tap while the selector is open only clicks.
    if (SelectorShown()) return;
    ObjectSpawner* s = spawner.Get();
    if (!s || !currentObject) return;
    // A locked syringe goes straight to its ad (or, with a record, to an
    // injection) without the selector.
    if (!IsSyringe || LockShown()) {
        s->SelectItemToSpawn(currentObject, false);
        s->SelectToolType(static_cast<int>(ObjectSpawner::toolType::objectSpawner));
        return;
    }
    if (SceneObject* sel = syringeSelector.Get()) sel->SetActive(true);
    // Never cancelled: a selector closed and opened again in between is
    // still hidden when this first call comes due.
    Invoke("CloseSyringeSelector", kSelectorSeconds);
}

void SpawnerItem::UseSyringe() {
    ObjectSpawner* s = spawner.Get();
    if (!s || !currentObject) return;
    // The entry's name is read before anything can rebuild the slots.
    ObjectData* entry = currentObject;
    s->SelectItemToSpawn(entry, false);
    s->SetObjectSpawnerGroupState(false);
    CloseSyringeSelector();
    s->DecreaseObjectCount(entry->Name, false);
    PlayButton();
}

void SpawnerItem::SelectAsGun() {
    ObjectSpawner* s = spawner.Get();
    if (!s || !currentObject) return;
    ObjectData* entry = currentObject;
    s->SelectSyringeAsGun(entry);
    s->SetObjectSpawnerGroupState(false);
    s->SelectToolType(static_cast<int>(ObjectSpawner::toolType::objectSpawner));
    CloseSyringeSelector();
    // The uses have gone into the gun's magazine.
    s->DecreaseObjectCount(entry->Name, true);
    PlayButton();
}

void SpawnerItem::CloseSyringeSelector() {
    if (SceneObject* sel = syringeSelector.Get()) sel->SetActive(false);
}

bool SpawnerItem::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name == "SelectObject") SelectObject();
    else if (name == "UseSyringe") UseSyringe();
    else if (name == "SelectAsGun") SelectAsGun();
    else if (name == "CloseSyringeSelector") CloseSyringeSelector();
    else return Component::ReceiveMessage(name, arg);
    return true;
}
