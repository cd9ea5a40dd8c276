/*
 * Connects keys, buttons and tab visuals to the spawner in ObjectSpawner::Instance, which holds
 * the open state and the category. Tick turns key presses into open and close calls, and
 * ReceiveMessage does the same for button messages. LateTick then reads the resulting state, fills
 * the slots when the menu has just opened, and has Highlight restyle the tabs while it stays open.
 * The only state kept here is the tabs' starting colours and whether the menu was open at the last
 * late tick.
 */
#include "SpawnMenu.h"

#include "ObjectSpawner.h"
#include "SlotGrid.h"
#include "SpawnerItem.h"
#include "platform/input/Input.h"
#include "player/WheelUse.h"
#include "platform/scene/Types.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "services/SoundManager.h"

void SpawnMenu::VisitFields(FieldVisitor& v) {
    v("npcTab", npcTab);
    v("propsTab", propsTab);
    v("weaponsTab", weaponsTab);
    v("syringesTab", syringesTab);
    v("toolsTab", toolsTab);
    v("emptyNote", emptyNote);
    v("menuKey", menuKey);
    v("menuPadButton", menuPadButton);
    v("closedTabWash", closedTabWash, Between(0, 1));
    v("tabHeight", tabHeight, AtLeast(1));
    v("openTabRise", openTabRise, AtLeast(0));
}

void SpawnMenu::OnCreate() {
    // Highlight overwrites the tabs' colours, so the originals are kept here first; a tab that is
    // not set gets white as a placeholder.
    Ref<Image>* tabs[] = {&npcTab, &propsTab, &weaponsTab, &syringesTab, &toolsTab};
    for (int i = 0; i < 5; ++i) authored_[i] = tabs[i]->Get() ? tabs[i]->Get()->color : Color::white();
}

void SpawnMenu::Tick() {
    ObjectSpawner* s = ObjectSpawner::Instance;
    // While game time stands still (the pause menu) the menu key waits.
    if (!s || WheelRoute::GameStopped()) return;
    // An empty name means no binding and is tested before Input is asked. Escape sits in the else
    // branch, so a frame that toggles the menu does not also close it.
    if ((!menuKey.empty() && Input::GetKeyDown(menuKey)) || (!menuPadButton.empty() && Input::GetKeyDown(menuPadButton)))
        s->OpenObjectSpawner();
    else if (Input::GetKeyDown("escape") && s->IsMenuOpen())
        // The pause menu reads whether the spawn menu was open at the end of
        // the last frame, so this press closes the menu and pauses nothing.
        s->SetObjectSpawnerGroupState(false);
}

void SpawnMenu::LateTick() {
    ObjectSpawner* s = ObjectSpawner::Instance;
    if (!s) return;
    bool open = s->IsMenuOpen();
    // Compares with the last late tick instead of watching the key, so an opening by button
    // message or by other code fills the slots too.
    if (open && !wasOpen_) {
        if (s->OpenCategory() == ObjectSpawner::MenuCategory::none) s->OpenPropsCategory();
        else s->UpdateObjectInMenu();
    }
    wasOpen_ = open;
    if (open) Highlight();
}

// Called only from LateTick, which has already checked the spawner; it is used here without a null
// test.
void SpawnMenu::Highlight() {
    ObjectSpawner* s = ObjectSpawner::Instance;
    Ref<Image>* tabs[] = {&npcTab, &propsTab, &weaponsTab, &syringesTab, &toolsTab};
    // The tab array must keep the order of the MenuCategory values, since the category less one is
    // the index into it. With none open, -1 matches no tab and all are washed.
    int open = static_cast<int>(s->OpenCategory()) - 1;  // none is -1
    for (int i = 0; i < 5; ++i) {
        Image* tab = tabs[i]->Get();
        if (!tab) continue;
        Color c = authored_[i];
        // Starts from the stored colour each frame, so the wash never builds up: at 0.55 a channel
        // of 0.2 becomes 0.2 + 0.8 * 0.55 = 0.64. Alpha is kept.
        tab->color = i == open ? c : Color::Lerp(c, Color(1, 1, 1, c.a), closedTabWash);
        // The open tab also stands a little taller than the rest.
        if (UiRect* r = tab->GetComponent<UiRect>()) r->sizeDelta.y = tabHeight + (i == open ? openTabRise : 0.0f);
    }
    if (SceneObject* note = emptyNote.Get()) {
        bool any = false;
        for (auto& slot : s->itemsSlots) any = any || slot;
        // The note needs the slot list itself to be showing, so it stays hidden when that list is
        // missing or inactive.
        bool slotsShown = s->propList && s->propList->ActiveSelf();
        note->SetActive(slotsShown && !any);
    }
}

bool SpawnMenu::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    ObjectSpawner* s = ObjectSpawner::Instance;
    using Category = void (ObjectSpawner::*)();
    struct Route {
        std::string_view name;
        Category call;
    };
    static const Route routes[] = {
        {"OpenObjectSpawner", &ObjectSpawner::OpenObjectSpawner},
        {"OpenNPCCategory", &ObjectSpawner::OpenNPCCategory},
        {"OpenPropsCategory", &ObjectSpawner::OpenPropsCategory},
        {"OpenWeaponsCategory", &ObjectSpawner::OpenWeaponsCategory},
        {"OpenSyringeCategory", &ObjectSpawner::OpenSyringeCategory},
        {"OpenToolsCategory", &ObjectSpawner::OpenToolsCategory},
    };
    // The position in this array is passed to SelectToolType as the tool number, so the order must
    // match ObjectSpawner::toolType.
    static const std::string_view tools[] = {"SelectSpawnerTool", "SelectRemoverTool", "SelectFreezeTool",
                                             "SelectDragTool"};
    auto click = [] {
        if (SoundManager::Instance) SoundManager::Instance->PlaySound(SoundManager::SoundType::Button);
    };
    for (const Route& r : routes)
        if (name == r.name) {
            click();
            // The message counts as handled, and clicks, even when there is no spawner to act on
            // it.
            if (s) (s->*r.call)();
            return true;
        }
    for (int i = 0; i < 4; ++i)
        if (name == tools[i]) {
            click();
            if (s) {
                s->SelectToolType(i);
                s->SetObjectSpawnerGroupState(false);
            }
            return true;
        }
    if (name == "CloseObjectSpawner") {
        click();
        if (s) s->SetObjectSpawnerGroupState(false);
        return true;
    }
    if (name == "UnfreezeAll") {
        click();
        if (s) s->Owner().SendMessage("UnfreezeAll");
        return true;
    }
    return Component::ReceiveMessage(name, arg);
}

void RegisterSpawnMenuTypes() {
    Types::RegisterComponent<SpawnMenu>("SpawnMenu");
    Types::RegisterComponent<SpawnerItem>("SpawnerItem");
    Types::RegisterComponent<SlotGrid>("SlotGrid");
}
