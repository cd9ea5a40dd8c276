// The interface helpers: fades paced by physics steps, the group colours of
// the group dropdown, stepping a dropdown by key, and the sensitivity slider.
#include <vector>

#include "menus/DropDownByKey.h"
#include "menus/DropdownColor.h"
#include "menus/FadeUI.h"
#include "menus/SliderHandler.h"
#include "platform/scene/Time.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/GroupOpacity.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "player/camera/ThirdPersonOrbitCam.h"
#include "game/ui/UiRig.h"

namespace {
class UiHelpers : public UiRig {
protected:
    // The opacity component has to be on the panel before the step, or the fade would start
    // without one and refuse to run. The group field refers to the latest panel made here.
    FadeUI* FadePanel(float alpha) {
        SceneObject* p = Widget("Fade");
        group = p->AddComponent<GroupOpacity>();
        group->alpha = alpha;
        FadeUI* f = p->AddComponent<FadeUI>();
        Step();  // its start hook finds the group
        return f;
    }
    GroupOpacity* group = nullptr;
};

TEST_F(UiHelpers, AFadeSetsOneValuePerPhysicsStepAndTheTargetAtItsTime) {
    FadeUI* fade = FadePanel(0);
    fade->StartAlphaAnim(1, 1);
    EXPECT_EQ(group->alpha, 0.0f) << "the first value is applied at once";
    // A fade from 0 to 1 over 1 s takes 50 steps of 0.02 s, so each adds 0.02 and step 25 stands
    // at 0.5. Values on the way are compared with a tolerance, but the last must be exactly the
    // target.
    for (int step = 1; step < 50; ++step) {
        Step();
        ASSERT_NEAR(group->alpha, 0.02f * step, 1e-5f) << "step " << step;
    }
    Step();  // the fiftieth step: 1 s of game time
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_FALSE(engine->IsRoutineRunning(fade->fadeRoutine));
}

TEST_F(UiHelpers, AFadeStandsStillWhileGameTimeIsStopped) {
    FadeUI* fade = FadePanel(0);
    fade->StartAlphaAnim(1, 1);
    Step(10);
    const float reached = group->alpha;
    Time::SetTimeScale(0);
    // Ten steps have brought the alpha to about 0.2. These frames advance half a second of real
    // time, but with the time scale at 0 no physics step runs, and so the fade gets no turn.
    for (int i = 0; i < 30; ++i) engine->Frame(1.0f / 60);
    EXPECT_EQ(group->alpha, reached);
    Time::SetTimeScale(1);
    Step();
    EXPECT_GT(group->alpha, reached);
}

TEST_F(UiHelpers, ANewFadeStartsFromTheOpacityNowAndTheEarlierOneStops) {
    FadeUI* fade = FadePanel(0);
    fade->StartAlphaAnim(1, 1);
    Step(25);
    ASSERT_NEAR(group->alpha, 0.5f, 1e-5f);
    // The new fade covers the remaining 0.5 in 0.5 s, which is 25 steps of 0.02: the first gives
    // 0.48 and the other 24 reach 0. Starting from the present value avoids a visible jump.
    fade->StartAlphaAnim(0, 0.5f);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-5f);
    Step();
    EXPECT_NEAR(group->alpha, 0.48f, 1e-5f);
    Step(24);
    EXPECT_EQ(group->alpha, 0.0f);
    Step(40);  // the first fade would have pushed it back up by now
    EXPECT_EQ(group->alpha, 0.0f);
}

TEST_F(UiHelpers, AFadeOfNoTimeSetsTheTargetAtOnce) {
    for (float time : {0.0f, -1.0f}) {
        SCOPED_TRACE(time);
        FadeUI* fade = FadePanel(0.3f);
        fade->StartAlphaAnim(0.8f, time);
        // No step runs after the call, so the target has to be set inside StartAlphaAnim itself,
        // for a negative time as well as for zero.
        EXPECT_EQ(group->alpha, 0.8f);
    }
}

TEST_F(UiHelpers, AFadeOnAPanelWithoutAGroupOpacityIsRefusedWithAWarning) {
    // Widget adds a rectangle and an image but no GroupOpacity. The step still runs the start
    // hook, so the refusal comes from a search that found nothing, not from one that has not
    // happened yet.
    FadeUI* fade = Widget("Bare")->AddComponent<FadeUI>();
    Step();
    fade->StartAlphaAnim(1, 1);
    EXPECT_FALSE(fade->fadeRoutine);
    EXPECT_TRUE(log.Contains("has no GroupOpacity", LogLevel::Warning));
}

// ---- group colours -----------------------------------------------------------------

class GroupSwatches : public UiRig {
protected:
    void SetUp() override {
        UiRig::SetUp();
        SceneObject* o = Widget("GroupSelector", nullptr, {-400, 300}, {180, 44});
        swatch = Widget("Swatch", o, {0, 0}, {22, 22})->GetComponent<Image>();
        dropdown = o->AddComponent<Dropdown>();
        // Five options, although only the first three have a colour, so that the tests also cover
        // groups without one.
        dropdown->AddOptions({"Red", "Green", "Blue", "Yellow", "Purple"});
        colour = o->AddComponent<DropdownColor>();
        // The reference is set before the first step, so it is in place when the component starts.
        colour->dropdown = dropdown;
        Step();
    }
    // Returns null while no list is open. Row 0 of the content is the item template, so option n
    // is found at row n + 1, and the marker is the row's second child.
    Image* Marker(int row) {
        SceneObject* content = colour->dropdownList.Get();
        return content ? content->Child(row)->Child(1)->GetComponent<Image>() : nullptr;
    }
    Image* swatch = nullptr;
    Dropdown* dropdown = nullptr;
    DropdownColor* colour = nullptr;
};

TEST_F(GroupSwatches, TheSwatchShowsTheSelectedGroupsColour) {
    struct Case {
        int option;
        Color expected;
    };
    // Option 4 lies past the coloured groups and must turn the swatch fully transparent, not leave
    // it in the blue of the case before.
    for (Case c : {Case{0, {1, 0, 0, 1}}, Case{1, {0, 1, 0, 1}}, Case{2, {0, 0, 1, 1}}, Case{4, {0, 0, 0, 0}}}) {
        SCOPED_TRACE(c.option);
        dropdown->SetValueWithoutNotify(c.option);
        // The value was set without telling any listener, so the update is called by hand.
        colour->OnDropDown();
        EXPECT_EQ(swatch->color, c.expected);
    }
    EXPECT_EQ(colour->dropdownList.Get(), nullptr) << "a closed list is left alone";
}

TEST_F(GroupSwatches, AClickThatOpensTheListColoursEachRowsMarker) {
    dropdown->SetValueWithoutNotify(1);
    Click(dropdown->Owner());  // the dropdown opens its list, then the colours follow
    ASSERT_TRUE(dropdown->IsExpanded());
    ASSERT_NE(colour->dropdownList.Get(), nullptr);
    EXPECT_EQ(swatch->color, Color(0, 1, 0, 1));
    // Each marker takes the colour of its own row, whichever option is selected; the last two have
    // none and are transparent.
    const Color expected[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    for (int option = 0; option < 5; ++option) {
        Image* marker = Marker(option + 1);  // row 0 is the item template
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->color, expected[option]) << "option " << option;
    }
}

// ---- stepping by key ---------------------------------------------------------------

TEST_F(UiHelpers, TheKeyStepsToTheNextOptionAndWrapsFromTheLast) {
    struct Case {
        const char* name;
        int options, start, presses, expected;
    };
    // The expected value is (start + presses) modulo the number of options: 2 + 1 = 3 gives 0, and
    // 1 + 4 = 5 gives 2. A single option always wraps to itself.
    for (Case c : {Case{"one step", 3, 0, 1, 1}, Case{"the last wraps to the first", 3, 2, 1, 0},
                   Case{"round and on", 3, 1, 4, 2}, Case{"a single option stays", 1, 0, 2, 0}}) {
        SCOPED_TRACE(c.name);
        SceneObject* o = Widget(std::string("Dropdown ") + c.name);
        auto* d = o->AddComponent<Dropdown>();
        for (int i = 0; i < c.options; ++i) d->AddOptions({"Option " + std::to_string(i)});
        // The start value is set silently and before the listener is added, so the count below
        // holds key steps only.
        d->SetValueWithoutNotify(c.start);
        int changes = 0;
        d->AddListener([&](int) { ++changes; });
        auto* byKey = o->AddComponent<DropDownByKey>();
        byKey->key = "t";
        byKey->dropdown = d;
        Step();
        for (int i = 0; i < c.presses; ++i) Press("t");
        EXPECT_EQ(d->Value(), c.expected);
        // With a single option the value never changes, so the listener must not be called at all.
        EXPECT_EQ(changes, c.options > 1 ? c.presses : 0) << "each step is a choice, as by the user";
        Press("y");
        EXPECT_EQ(d->Value(), c.expected) << "another key does nothing";
        // This dropdown listens to the same key as the next one, and its listener holds a
        // reference to this round's counter. It must be gone before the next case presses the key.
        Destroy(o);
        Step();
    }
}

// ---- the sensitivity slider --------------------------------------------------------

class Sensitivity : public UiRig {
protected:
    // The camera has to exist before the slider's handler starts, because the slider takes its
    // first value from it.
    ThirdPersonOrbitCam* Camera(float speed) {
        SceneObject* c = engine->CreateObject("Main Camera");
        c->SetTag("MainCamera");
        auto* cam = c->AddComponent<ThirdPersonOrbitCam>();
        cam->horizontalAimingSpeed = cam->verticalAimingSpeed = speed;
        return cam;
    }
    // The range and the label are in place before the handler is added, and the step then runs its
    // start hook. Nothing hands the label to the handler, so it has to find that child by itself.
    Slider* SliderWithHandler() {
        SceneObject* o = Widget("Slider", nullptr, {0, 0}, {400, 30});
        auto* s = o->AddComponent<Slider>();
        s->SetMinValue(1);
        s->SetMaxValue(100);
        value = Widget("value", o)->AddComponent<Label>();
        o->AddComponent<SliderHandler>();
        Step();
        return s;
    }
    Label* value = nullptr;
};

TEST_F(Sensitivity, TheSliderStartsFromTheCamerasSpeedAndStoresNothing) {
    Camera(6);
    Slider* s = SliderWithHandler();
    // The slider shows ten times the camera's speed, so 6 becomes 60. This first setting must not
    // count as a choice by the player, which is why no key may appear in the store.
    EXPECT_EQ(s->Value(), 60);
    EXPECT_EQ(value->text, "60");
    EXPECT_FALSE(Prefs::HasKey("aimingSpeed"));
}

TEST_F(Sensitivity, MovingTheSliderSetsBothAimingSpeedsAndStoresTheValue) {
    ThirdPersonOrbitCam* cam = Camera(6);
    Slider* s = SliderWithHandler();
    s->SetValue(6);
    EXPECT_FLOAT_EQ(cam->horizontalAimingSpeed, 0.6f);
    EXPECT_FLOAT_EQ(cam->verticalAimingSpeed, 0.6f);
    EXPECT_EQ(Prefs::GetFloat("aimingSpeed", -1), 6.0f);
    EXPECT_EQ(value->text, "6");
}

TEST_F(Sensitivity, TheValueShowsUpToSevenSignificantDigitsWithoutTrailingZeros) {
    struct Case {
        float v;
        const char* shown;
    };
    // One third shows the limit of seven digits. Zeros are dropped only after the decimal point,
    // so 100 keeps both of its own.
    for (Case c : {Case{6, "6"}, Case{12.5f, "12.5"}, Case{100, "100"}, Case{1.0f / 3, "0.3333333"},
                   Case{0.05f, "0.05"}})
        EXPECT_EQ(SliderHandler::FormatValue(c.v), c.shown) << c.v;
}

TEST_F(Sensitivity, WithoutACameraTheSliderStillStoresItsValue) {
    // The handler starts without a camera here, so both its start and the later change must cope
    // with having none; the store and the label are still updated.
    Slider* s = SliderWithHandler();
    s->SetValue(42);
    EXPECT_EQ(Prefs::GetFloat("aimingSpeed", -1), 42.0f);
    EXPECT_EQ(value->text, "42");
}
}  // namespace
