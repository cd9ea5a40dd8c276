// While the level is paused no game key acts: each key is pressed through
// the input module with the pause menu open and changes nothing, and after
// RESUME the same press does what it does in play.
#include <functional>

#include "game/FreeCamera.h"
#include "menus/DemoSceneManagement.h"
#include "platform/scene/Template.h"
#include "platform/ui/Dropdown.h"
#include "player/camera/ThirdPersonOrbitCam.h"
#include "player/InteractiveWeapon.h"
#include "player/ShootBehaviour.h"
#include "sandboxtools/UndoHistory.h"
#include "support/PlayedLevel.h"

namespace {
class PauseKeys : public PlayedLevel {
protected:
    void SetUp() override {
        PlayedLevel::SetUp();
        Fresh();
    }
    // The level as it starts.
    void Fresh() {
        Play();
        player = engine->FindWithTag("Player");
        ASSERT_NE(player, nullptr);
        shoot = player->GetComponent<ShootBehaviour>();
        ASSERT_NE(shoot, nullptr);
        menus = engine->FindObjectOfType<DemoSceneManagement>();
        ASSERT_NE(menus, nullptr);
        UndoHistory::Get().Clear();
    }
    // A pistol lying where the player stands: E would take it.
    InteractiveWeapon* PistolAtFeet() {
        Template* pistol = engine->Assets().Load<Template>("templates/weapons/pistol");
        EXPECT_NE(pistol, nullptr);
        SceneObject* w = Instantiate(pistol, player->GetTransform().Position() + Vector3{0, 0.5f, 0.4f},
                                     Quaternion::identity());
        Frames(20);
        return w->GetComponent<InteractiveWeapon>();
    }
    // Two filled slots with the pistol in hand and a shot fired (R has a round to put back).
    void PistolInHand() {
        InteractiveWeapon* w = PistolAtFeet();
        ASSERT_NE(w, nullptr);
        w->PickUp(true);
        Frames(2);
        ASSERT_EQ(shoot->activeWeapon, 1);
        w->mag = w->fullMag - 1;
    }
    int ItemIndex() {
        const auto& props = spawner->propsObjects;
        for (size_t i = 0; i < props.size(); ++i)
            if (props[i].Get() == spawner->selectedObject) return static_cast<int>(i);
        return -1;
    }
    int Group() { return engine->Find("ScreenHUD/GroupSelector")->GetComponent<Dropdown>()->Value(); }
    bool Spectating() {
        auto* f = engine->FindObjectOfType<FreeCamera>();
        return f && f->Spectating();
    }

    SceneObject* player = nullptr;
    ShootBehaviour* shoot = nullptr;
    DemoSceneManagement* menus = nullptr;
};

TEST_F(PauseKeys, NoGameKeyActsWhileThePauseMenuIsOpen) {
    struct Case {
        const char* key;
        std::function<void()> arrange;
        // Reads what the key changes; the key must leave it as it was while paused.
        std::function<int()> read;
    };
    const Case cases[] = {
        {"t", nullptr, [this] { return Group(); }},
        {"m", nullptr, [this] { return int(spawner->IsMenuOpen()); }},
        {"f", nullptr, [this] { return int(Spectating()); }},
        {"e", [this] { PistolAtFeet(); }, [this] { return shoot->activeWeapon; }},
        {"g", [this] { PistolInHand(); },
         [this] { return int(shoot->weapons[1].Get() != nullptr); }},
        {"r", [this] { PistolInHand(); }, [this] { return int(shoot->IsReloading()); }},
        {"1", [this] { PistolInHand(); }, [this] { return shoot->activeWeapon; }},
        {"]", nullptr, [this] { return ItemIndex(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        if (c.arrange) c.arrange();
        const int before = c.read();
        menus->Pause();
        Frames(1);
        Key(c.key);
        Frames(2);
        EXPECT_EQ(c.read(), before) << "pressed while paused";
        menus->Resume();
        Frames(2);
        EXPECT_EQ(c.read(), before) << "nothing waited for the resume";
        Key(c.key);
        Frames(2);
        EXPECT_NE(c.read(), before) << "the same press in play acts (the case tests something)";
        Fresh();
    }
}

TEST_F(PauseKeys, TheMouseDoesNotTurnTheViewWhilePaused) {
    auto* cam = ThirdPersonOrbitCam::instance;
    ASSERT_NE(cam, nullptr);
    cam->isPC = true;  // keyboard and mouse, as after a W press
    auto drag = [this](float dx) {
        Vector2 at{640, 360};
        input->Inject(InputEvent::MouseMove(at));
        Frames(1);
        for (int i = 0; i < 5; ++i) {
            at.x += dx;
            input->Inject(InputEvent::MouseMove(at));
            Frames(1);
        }
    };
    const float yaw = cam->angleH;
    menus->Pause();
    Frames(1);
    drag(10);
    EXPECT_EQ(cam->angleH, yaw) << "paused";
    menus->Resume();
    Frames(1);
    drag(10);
    EXPECT_NE(cam->angleH, yaw) << "in play the same drag turns the view";
}

TEST_F(PauseKeys, UndoAndTheClickWaitWhilePaused) {
    spawner->SpawnObject();
    Frames(2);
    ASSERT_EQ(UndoHistory::Get().UndoCount(), 1u);
    const int copies = LiveCopies();
    menus->Pause();
    Frames(1);
    input->Inject(InputEvent::Key("left ctrl", true));
    Key("z");
    input->Inject(InputEvent::Key("left ctrl", false));
    Frames(1);
    EXPECT_EQ(UndoHistory::Get().UndoCount(), 1u) << "ctrl+z while paused";
    // A click beside the pause menu's panel spawns nothing.
    Click({20, 700});
    Frames(2);
    EXPECT_EQ(LiveCopies(), copies);
    menus->Resume();
    Frames(2);
    input->Inject(InputEvent::Key("left ctrl", true));
    Key("z");
    input->Inject(InputEvent::Key("left ctrl", false));
    Frames(1);
    EXPECT_EQ(UndoHistory::Get().UndoCount(), 0u) << "ctrl+z in play";
}
}  // namespace
