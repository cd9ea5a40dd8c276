// A press that begins on a widget belongs to the UI until it is released:
// whatever acts on the world (here a stand-in that counts the presses and
// releases it would act on) sees neither, even when the widget closes, hides
// or destroys itself on the way.
#include <string>

#include "UiFixture.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/PointerEvent.h"

namespace {
// What a world consumer (click-to-spawn, say) does: acts on a left press or
// release unless the UI holds the pointer. It also notes, per frame, whether
// the pointer read as captured.
class WorldClicks : public Component {
public:
    int presses = 0, releases = 0;
    std::string captured;  // one letter per frame: C captured, - free
    void Tick() override {
        const bool held = Input::IsPointerCapturedByUi();
        captured += held ? 'C' : '-';
        if (held) return;
        if (Input::GetMouseButtonDown(0)) ++presses;
        if (Input::GetMouseButtonUp(0)) ++releases;
    }
};

// Hides its own object as soon as it is pressed.
class HideOnPress : public Component, public IPointerHandler {
public:
    void OnPointerDown(const PointerEvent&) override { Owner().SetActive(false); }
};

class Capture : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        world = engine->CreateObject("World")->AddComponent<WorldClicks>();
    }

    Dropdown* MakeDropdown() {
        SceneObject* o = Widget("Dropdown", Rect(100, 100, 200, 30));
        o->AddComponent<Image>();
        auto* d = o->AddComponent<Dropdown>();
        d->AddOptions({"Red", "Green", "Blue"});
        return d;
    }
    Vector2 RowCentre(Dropdown* d, int option) {
        SceneObject* content = d->Owner().FindChild("Dropdown List")->Child(0)->Child(0);
        return Centre(*content->Child(option + 1));
    }
    // Press and release inside one frame, as a quick click on a slow frame lands.
    void ClickInOneFrame(Vector2 p) {
        input->Inject(InputEvent::MouseButton(0, true, p));
        input->Inject(InputEvent::MouseButton(0, false, p));
        Frame();
    }
    void ExpectWorldSawNothing() {
        EXPECT_EQ(world->presses, 0);
        EXPECT_EQ(world->releases, 0);
    }

    WorldClicks* world = nullptr;
};

TEST_F(Capture, APressOnEmptyScreenReachesTheWorld) {
    AddButton("Button", Rect(0, 0, 100, 100), nullptr);
    Click({400, 400});
    EXPECT_EQ(world->presses, 1);
    EXPECT_EQ(world->releases, 1);
    EXPECT_EQ(world->captured.find('C'), std::string::npos);
}

TEST_F(Capture, ChoosingADropdownOptionStaysWithTheUi) {
    struct Case {
        const char* name;
        bool oneFrame;
    };
    for (Case c : {Case{"press and release in two frames", false}, Case{"both in one frame", true}}) {
        SCOPED_TRACE(c.name);
        Dropdown* d = MakeDropdown();
        ClickOn(d->Owner());
        ASSERT_NE(d->Owner().FindChild("Dropdown List"), nullptr);
        Vector2 row = RowCentre(d, 2);
        world->presses = world->releases = 0;
        if (c.oneFrame) ClickInOneFrame(row);
        else Click(row);
        EXPECT_EQ(d->Value(), 2);
        EXPECT_EQ(d->Owner().FindChild("Dropdown List"), nullptr) << "the list closed on the choice";
        ExpectWorldSawNothing();
        // Nothing of the choice lingers: the next press on open ground is the world's.
        Click({700, 500});
        EXPECT_EQ(world->presses, 1);
        EXPECT_EQ(world->releases, 1);
        DestroyNow(&d->Owner());
    }
}

TEST_F(Capture, AButtonThatDestroysItselfOnClickKeepsThePressToTheEnd) {
    Button* b = AddButton("Close", Rect(300, 200, 100, 40), nullptr);
    Ref<SceneObject> obj(&b->Owner());
    b->AddListener([obj] { Destroy(obj.Get()); });
    Vector2 at = Centre(*obj);
    MouseDown(at);
    MouseUp(at);
    EXPECT_EQ(obj.Get(), nullptr) << "the button went away";
    ExpectWorldSawNothing();
    EXPECT_EQ(world->captured, "CC") << "captured in the press frame and in the release frame";
    Frame();
    EXPECT_EQ(world->captured, "CC-") << "free again the frame after";
}

TEST_F(Capture, AWidgetHiddenOnPressStillOwnsThePressAndItsRelease) {
    Image* panel = Panel("Popup", Rect(200, 200, 200, 200));
    panel->Owner().AddComponent<HideOnPress>();
    Vector2 at = Centre(panel->Owner());
    MouseDown(at);
    ASSERT_FALSE(panel->Owner().ActiveSelf());
    EXPECT_FALSE(ui->IsPointerOverUi()) << "nothing is under the pointer any more";
    MouseTo(at + Vector2{5, 5});  // held: still the UI's
    MouseUp(at);
    ExpectWorldSawNothing();
    EXPECT_EQ(world->captured, "CCC");
}

TEST_F(Capture, APressThatLeavesTheWidgetIsStillTheUisUntilReleased) {
    AddButton("Button", Rect(0, 0, 100, 100), nullptr);
    MouseDown({50, 50});
    MouseTo({500, 500});
    MouseUp({500, 500});
    ExpectWorldSawNothing();
}

TEST_F(Capture, AFingerOnAWidgetIsCapturedAndAnotherFingerIsNot) {
    AddButton("Button", Rect(0, 0, 100, 100), nullptr);
    input->Inject(InputEvent::Finger(InputEvent::Kind::FingerDown, 3, {50, 50}));
    input->Inject(InputEvent::Finger(InputEvent::Kind::FingerDown, 4, {500, 500}));
    Frame();
    EXPECT_TRUE(Input::IsPointerCapturedByUi(3));
    EXPECT_FALSE(Input::IsPointerCapturedByUi(4));
    EXPECT_FALSE(Input::IsPointerCapturedByUi()) << "the mouse did not press";
    input->Inject(InputEvent::Finger(InputEvent::Kind::FingerUp, 3, {50, 50}));
    Frame();
    EXPECT_TRUE(Input::IsPointerCapturedByUi(3)) << "the lift frame is the UI's too";
    Frame();
    EXPECT_FALSE(Input::IsPointerCapturedByUi(3));
}

TEST_F(Capture, TheMouseActingAsAFingerAnswersForTheMouse) {
    Input::SetMouseActsAsFinger(true);
    AddButton("Button", Rect(0, 0, 100, 100), nullptr);
    MouseDown({50, 50});
    MouseUp({50, 50});
    ExpectWorldSawNothing();
    EXPECT_EQ(world->captured, "CC");
    Click({500, 500});
    EXPECT_EQ(world->presses, 1);
}
}  // namespace
