// The spawn menu in the played level, through real pointer events (mouse,
// fingers, wheel) and keys, at a laptop's and a phone's screen size.
#include "platform/render/Screen.h"
#include "platform/scene/Time.h"
#include "platform/ui/GroupOpacity.h"
#include "platform/ui/Image.h"
#include "spawner/SpawnerItem.h"
#include "support/PlayedLevel.h"

namespace {
// Plays the whole level and drives the spawn menu only as a player could, then reads the outcome
// from the spawner, the layout and the number of live copies. One long test walks the same route
// at two screen sizes: tabs, slots, wheel, tools and the ways to close. Its steps depend on each
// other, since each starts from the open or closed menu the step before left behind. A second test
// drags one finger over the shelf to tell scrolling from choosing.
struct ScreenSize {
    int w, h;
};

class MenuTaps : public PlayedLevel {
protected:
    // The size is set before the level starts, so the level starts at that size. The HUD is looked
    // up again on each call because the loop over sizes starts the level anew. A fatal failure
    // here ends only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE as well.
    void PlayAt(ScreenSize s) {
        Screen::Set(s.w, s.h);
        ASSERT_NO_FATAL_FAILURE(Play());
        hud = engine->Find("ScreenHUD");
        ASSERT_NE(hud, nullptr);
    }
    SceneObject* Tab(const char* name) { return engine->Find(std::string("SpawnMenu/Menu/Frame/Panel/Header/Tabs/") + name); }
    SceneObject* Viewport() { return engine->Find("SpawnMenu/Menu/Frame/Panel/Body/PropList/Viewport"); }
    // Press and release fall in different frames, as with a real finger, and two more frames let
    // the result settle before the caller looks.
    void Tap(Vector2 p, int finger = 3) {
        input->Inject(InputEvent::FingerDown(finger, p));
        Frames(1);
        input->Inject(InputEvent::FingerUp(finger, p));
        Frames(2);
    }
    void Tap(const SceneObject& o) { Tap(Centre(o)); }
    // Whole inside the shelf's visible part.
    bool OnShelf(const SpawnerItem& s) {
        // All four edges must lie inside the viewport, touching allowed. A slot cut off by
        // scrolling does not count, because its centre may be hidden and a tap there would miss
        // it.
        Rect r = s.GetComponent<UiRect>()->ScreenRect(), v = Viewport()->GetComponent<UiRect>()->ScreenRect();
        return r.x >= v.x && r.y >= v.y && r.xMax() <= v.xMax() && r.yMax() <= v.yMax();
    }
    SpawnerItem* SlotNamed(const std::string& n) {
        for (auto& s : spawner->itemsSlots)
            if (s && s->currentObject->Name == n) return s.Get();
        return nullptr;
    }
    SceneObject* hud = nullptr;
};

// A 16:9 and a wider 20:9 screen, so a layout that fits only one shape fails in the other.
const ScreenSize kSizes[] = {{1280, 720}, {2400, 1080}};

TEST_F(MenuTaps, EveryTabSlotAndToolIsReachableByTapsAtBothScreenSizes) {
    for (ScreenSize size : kSizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        ASSERT_NO_FATAL_FAILURE(PlayAt(size));
        const int copies = LiveCopies();
        // The HUD's menu button, with the mouse: the menu opens on the props.
        SceneObject* menuButton = hud->FindChild("MenuButton");
        ASSERT_NE(menuButton, nullptr);
        Click(Centre(*menuButton));
        Frames(1);
        ASSERT_TRUE(spawner->IsMenuOpen());
        EXPECT_EQ(spawner->OpenCategory(), ObjectSpawner::MenuCategory::props);

        struct TabCase {
            const char* tab;
            ObjectSpawner::MenuCategory category;
            size_t slots;
        };
        // Props come last on purpose: the checks after this loop need the props on the shelf,
        // Plank among them. The 0 for the tools is a filler that is not compared.
        const TabCase tabs[] = {
            {"NPC", ObjectSpawner::MenuCategory::npc, spawner->npcObjects.size()},
            {"Weapons", ObjectSpawner::MenuCategory::weapons, spawner->weaponsObjects.size()},
            {"Syringes", ObjectSpawner::MenuCategory::syringes, spawner->syringeObjects.size()},
            {"Tools", ObjectSpawner::MenuCategory::tools, 0},
            {"Props", ObjectSpawner::MenuCategory::props, spawner->propsObjects.size()},
        };
        for (const TabCase& t : tabs) {
            SCOPED_TRACE(t.tab);
            SceneObject* tab = Tab(t.tab);
            ASSERT_NE(tab, nullptr);
            Tap(*tab);
            EXPECT_EQ(spawner->OpenCategory(), t.category);
            // The tools panel only hides the shelf, so the spawner still holds the slots of the
            // tab before it and their number says nothing here.
            if (t.category != ObjectSpawner::MenuCategory::tools) {
                EXPECT_EQ(spawner->itemsSlots.size(), t.slots);
            }
            // The open tab is the tallest one.
            for (const char* other : {"NPC", "Props", "Weapons", "Syringes", "Tools"}) {
                if (std::string(other) == t.tab) continue;
                EXPECT_GT(tab->GetComponent<UiRect>()->Height(), Tab(other)->GetComponent<UiRect>()->Height());
            }
        }
        EXPECT_EQ(LiveCopies(), copies) << "taps on the menu never spawn";

        // Every slot on the shelf is big enough for a finger and takes a tap.
        int onShelf = 0;
        for (auto& s : spawner->itemsSlots) {
            if (!OnShelf(*s)) continue;
            ++onShelf;
            Rect r = s->GetComponent<UiRect>()->ScreenRect();
            // A tenth of the screen height: 72 pixels at 720, 108 at 1080. The shorter side is
            // measured, so a long thin slot fails too.
            EXPECT_GE(std::min(r.width, r.height), 0.1f * size.h) << s->currentObject->Name;
            // Layout rectangles count y from the bottom and pointer positions from the top, hence
            // the flip: at height 720 a slot with y 100 and height 100 has its centre at 150,
            // which is pointer y 570. The hit may be a picture or label inside the slot, so the
            // search goes up through the parents.
            EXPECT_EQ(UiSystem::Get()->Raycast({r.x + r.width / 2, size.h - (r.y + r.height / 2)})->GetComponentInParent<SpawnerItem>(),
                      s.Get())
                << s->currentObject->Name << " is under its own centre";
        }
        // Keeps the loop above from passing with few or no slots checked.
        EXPECT_GE(onShelf, 6);
        SpawnerItem* plank = SlotNamed("Plank");
        ASSERT_TRUE(plank && OnShelf(*plank));
        Tap(plank->Owner());
        EXPECT_EQ(spawner->selectedObject, plank->currentObject);
        EXPECT_FALSE(spawner->IsMenuOpen()) << "choosing closes the menu";

        // The key opens it again; the wheel over the shelf brings the last slot into view.
        Key("m");
        ASSERT_TRUE(spawner->IsMenuOpen());
        SpawnerItem* last = spawner->itemsSlots.back().Get();
        Vector2 shelf = Centre(*Viewport());
        // The pointer has to rest on the shelf before the wheel turns, since the wheel acts on
        // what lies under it.
        input->Inject(InputEvent::MouseMove(shelf));
        // One notch per frame, stopping as soon as the slot is whole in view. The limit of 30 ends
        // the loop if nothing scrolls, and the assertion after it then reports that.
        for (int i = 0; i < 30 && !OnShelf(*last); ++i) {
            input->Inject(InputEvent::MouseWheel(-1));
            Frames(1);
        }
        ASSERT_TRUE(OnShelf(*last)) << "scrolled into view";
        EXPECT_EQ(spawner->selectedObject, plank->currentObject) << "the wheel scrolls, it does not step the catalogue";
        Tap(last->Owner());
        EXPECT_EQ(spawner->selectedObject, last->currentObject);
        EXPECT_FALSE(spawner->IsMenuOpen());

        // The tools panel's buttons choose the tool and close the menu.
        Key("m");
        Tap(*Tab("Tools"));
        SceneObject* remover = engine->Find("SpawnMenu/Menu/Frame/Panel/Body/ToolsList/RemoverTool");
        ASSERT_NE(remover, nullptr);
        Tap(*remover);
        EXPECT_EQ(spawner->currentTool, ObjectSpawner::toolType::objectRemover);
        EXPECT_FALSE(spawner->IsMenuOpen());
        EXPECT_EQ(remover->GetComponent<Image>()->color, Color(0, 1, 0, 1)) << "the current tool is tinted";

        // Escape and the menu key close it too.
        Key("m");
        ASSERT_TRUE(spawner->IsMenuOpen());
        // Each pass starts with the menu open and opens it again at its end, so the second pass
        // and the Escape after the loop have something to close.
        for (bool quick : {false, true}) {
            SCOPED_TRACE(quick ? "escape pressed and released in one frame" : "escape over two frames");
            Frames(20);
            if (quick) {
                input->Inject(InputEvent::Key("escape", true));
                input->Inject(InputEvent::Key("escape", false));
                Frames(2);
            } else {
                Key("escape");
            }
            EXPECT_FALSE(spawner->IsMenuOpen());
            EXPECT_EQ(Time::TimeScale(), 1.0f) << "the Escape that closes the menu pauses nothing";
            Key("m");
        }
        Key("escape");
        EXPECT_FALSE(spawner->IsMenuOpen());
        Key("m");
        Key("m");
        EXPECT_FALSE(spawner->IsMenuOpen());
        Key("m");
        Tap(*engine->Find("SpawnMenu/Menu/Frame/Panel/Header/Close"));
        EXPECT_FALSE(spawner->IsMenuOpen());
        EXPECT_EQ(LiveCopies(), copies);
    }
}

TEST_F(MenuTaps, AFingerDraggedAcrossTheShelfScrollsItAndChoosesNothing) {
    ASSERT_NO_FATAL_FAILURE(PlayAt({1280, 720}));
    spawner->SetObjectSpawnerGroupState(true);
    Frames(1);
    ObjectData* before = spawner->selectedObject;
    UiRect* content = spawner->obectSpawnerUIContent->GetComponent<UiRect>();
    ASSERT_NE(content, nullptr);
    // Needs at least nine props on the shelf.
    SpawnerItem* slot = spawner->itemsSlots[8].Get();  // second row
    Vector2 p = Centre(slot->Owner());
    input->Inject(InputEvent::FingerDown(1, p));
    Frames(1);
    // Six steps of 30 pixels, 180 in all. The finger is then lifted exactly where the last step
    // left it, so the release adds no movement of its own.
    for (int i = 1; i <= 6; ++i) {
        input->Inject(InputEvent::FingerMove(1, {p.x, p.y - 30.0f * i}));  // up the screen
        Frames(1);
    }
    input->Inject(InputEvent::FingerUp(1, {p.x, p.y - 180}));
    Frames(2);
    EXPECT_GT(content->anchoredPosition.y, 50.0f) << "the shelf moved up with the finger";
    // The press began on a slot, so a drag mistaken for a tap would have changed the selection and
    // closed the menu.
    EXPECT_EQ(spawner->selectedObject, before);
    EXPECT_TRUE(spawner->IsMenuOpen());
}
}  // namespace
