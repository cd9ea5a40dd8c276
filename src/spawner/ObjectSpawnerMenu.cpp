// The spawn menu side of the spawner: showing and hiding the menu, the
// category openers, and building and refreshing the slots.
#include <algorithm>

#include "ObjectSpawner.h"
#include "SlotGrid.h"
#include "SpawnerItem.h"
#include "platform/ui/UiRect.h"
#include "player/InteractiveWeapon.h"
#include "player/ShootBehaviour.h"

void ObjectSpawner::OpenObjectSpawner() { SetObjectSpawnerGroupState(!IsMenuOpen()); }

void ObjectSpawner::SetObjectSpawnerGroupState(bool state) {
    if (SceneObject* menu = objectSpawnerUIGroup.Get()) menu->SetActive(state);
}

bool ObjectSpawner::IsMenuOpen() const {
    SceneObject* menu = objectSpawnerUIGroup.Get();
    return menu && menu->ActiveSelf();
}

namespace {
void ShowLists(Ref<SceneObject>& show, Ref<SceneObject>& hide) {
    if (SceneObject* s = show.Get()) s->SetActive(true);
    if (SceneObject* h = hide.Get()) h->SetActive(false);
}
}  // namespace

void ObjectSpawner::OpenNPCCategory() {
    ShowLists(propList, toolsList);
    openCategory_ = MenuCategory::npc;
    LoadObjectsInMenu(npcObjects);
}

void ObjectSpawner::OpenPropsCategory() {
    ShowLists(propList, toolsList);
    openCategory_ = MenuCategory::props;
    LoadObjectsInMenu(propsObjects);
}

void ObjectSpawner::OpenWeaponsCategory() {
    ShowLists(propList, toolsList);
    openCategory_ = MenuCategory::weapons;
    LoadObjectsInMenu(weaponsObjects);
}

void ObjectSpawner::OpenSyringeCategory() {
    ShowLists(propList, toolsList);
    openCategory_ = MenuCategory::syringes;
    LoadObjectsInMenu(syringeObjects);
}

void ObjectSpawner::OpenToolsCategory() {
    // The slots stay as they are behind the hidden panel.
    ShowLists(toolsList, propList);
    openCategory_ = MenuCategory::tools;
}

void ObjectSpawner::LoadObjectsInMenu(const std::vector<AssetRef<ObjectData>>& data) {
    for (auto& slot : itemsSlots)
        if (SpawnerItem* item = slot.Get()) {
            // Gone at the end of the frame; hidden now so this frame's
            // picture and taps already belong to the new slots.
            item->Owner().SetActive(false);
            Destroy(&item->Owner());
        }
    itemsSlots.clear();
    SceneObject* content = obectSpawnerUIContent.Get();
    Template* slotTemplate = obectSpawnerUISlot.Get();
    if (content && slotTemplate)
        for (auto& e : data) {
            if (!e) continue;
            SceneObject* copy = Instantiate(slotTemplate, &content->GetTransform());
            SpawnerItem* item = copy ? copy->GetComponent<SpawnerItem>() : nullptr;
            if (!item) {
                if (copy) Destroy(copy);
                continue;
            }
            copy->name = e->Name;  // a slot is found by its entry's name
            item->currentObject = e.Get();
            itemsSlots.push_back(item);
        }
    UpdateObjectInMenu();
    if (content) {
        // A new category starts at its first row.
        if (UiRect* r = content->GetComponent<UiRect>()) r->anchoredPosition = {0, 0};
        if (SlotGrid* grid = content->GetComponent<SlotGrid>()) grid->Arrange();
    }
}

void ObjectSpawner::UpdateObjectInMenu() {
    for (auto& slot : itemsSlots) {
        SpawnerItem* s = slot.Get();
        if (!s || !s->currentObject) continue;
        ObjectData* e = s->currentObject;
        SaveObjectJSON r = currentSave.GetPurchaseByName(e->Name);
        bool present = !r.name.empty();
        bool isSyringe = std::any_of(syringeObjects.begin(), syringeObjects.end(),
                                     [&](const AssetRef<ObjectData>& x) { return x.Get() == e; });
        s->LoadData(e, this, isSyringe, present && r.count > 0, present ? r.count : -1);
    }
}

