// The slot widget's gauge, count and tap; the pick-up prompt; the on/off button.
#include <algorithm>
#include <cmath>

#include "HudRig.h"
#include "hud/PickUpHUD.h"
#include "hud/ToggleButton.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "services/SoundManager.h"
#include "spawner/Freeze.h"
#include "spawner/ObjectForSpawn.h"

namespace {
// Checks the slot widgets, the pick-up prompt and the on/off button on a small world built by
// HudRig, reading back what each widget holds after a call, a click or a frame. BuildHud leaves
// the HUD object inactive, so a test either calls a widget directly or sets the slots with Hold,
// calls StartHud and steps frames to let the HUD feed the widgets. Clicks go in through the input
// module and reach the handlers wired to each button by method name. Cases that need a fresh world
// tear the rig down and set it up again inside the loop.
class HudWidgets : public HudRig {
protected:
    void SetUp() override {
        HudRig::SetUp();
        BuildHud();
    }
};

TEST_F(HudWidgets, TheGaugeIsTheLoadedShareOfTheMagazineAndTheCountItsRounds) {
    struct Case {
        int mag, fullMag;
        float fill;
        const char* text;
    };
    // The gauge is mag / fullMag: 7 of 30 gives 0.2333 and 1 of 3 gives 0.3333. The 0 of 0 case
    // holds the rule for a weapon without a magazine: the gauge must read 0, where a plain float
    // division would give NaN and fail the comparison.
    for (Case c : {Case{7, 30, 0.2333f, "7"}, Case{0, 30, 0, "0"}, Case{30, 30, 1, "30"}, Case{1, 3, 0.3333f, "1"},
                   Case{0, 0, 0, "0"}}) {
        SCOPED_TRACE(std::to_string(c.mag) + " of " + std::to_string(c.fullMag));
        rifle->mag = c.mag;
        rifle->fullMag = c.fullMag;
        // The HUD stays off in this test, so the weapon is loaded and the ammo refreshed by hand,
        // and no frame runs between the calls and the checks.
        items[2]->LoadItem(rifle, shoot);
        items[2]->UpdateAmmo();
        EXPECT_NEAR(items[2]->image->FillAmount(), c.fill, 0.0001f);
        EXPECT_EQ(items[2]->bulletCount->Text(), c.text);
    }
}

TEST_F(HudWidgets, TheEmptyHandKeepsItsOwnPictureAFullGaugeAndNoCount) {
    auto own = std::make_unique<Texture>(2, 2);
    items[0]->image->texture = own.get();
    // A half-full gauge and a "9" stand in for leftovers, so the checks below can pass only if the
    // HUD's first frame really resets both.
    items[0]->image->SetFillAmount(0.5f);
    items[0]->bulletCount->SetText("9");
    // Hold writes slots 1 and 2 only; slot 0 keeps the null entry it got when the rig sized the
    // list, and that null is what the widget shows as the empty hand.
    Hold(pistol, rifle, 1);
    StartHud();
    Frames(1);
    EXPECT_EQ(items[0]->image->texture.Get(), own.get());
    EXPECT_EQ(items[0]->image->FillAmount(), 1.0f);
    EXPECT_EQ(items[0]->bulletCount->Text(), "");
    EXPECT_EQ(items[0]->shootBehaviour.Get(), shoot) << "so a tap on it empties the hands";
}

TEST_F(HudWidgets, AShotShowsOnTheGaugeInTheNextFrame) {
    Hold(nullptr, rifle, 2);
    StartHud();
    Frames(1);
    ASSERT_EQ(items[2]->bulletCount->Text(), "30");
    // Only the magazine changes, not the slot or the weapon, so a HUD that refreshed its widgets
    // on a switch alone would still show 30 here.
    rifle->mag = 7;
    Frames(1);
    EXPECT_NEAR(items[2]->image->FillAmount(), 0.2333f, 0.0001f);
    EXPECT_EQ(items[2]->bulletCount->Text(), "7");
}

TEST_F(HudWidgets, ATapOnASlotPlaysTheWeaponSelectSoundAndSelectsThatSlot) {
    // One clip, at one sound type's index: the tap is heard only when it is the weapon-select one.
    struct Case {
        SoundManager::SoundType clipAt;
        bool heard;
    };
    for (Case c : {Case{SoundManager::SoundType::SelectWeapon, true}, Case{SoundManager::SoundType::Button, false}}) {
        SCOPED_TRACE(static_cast<int>(c.clipAt));
        // The framework has already run SetUp once and will run TearDown once more at the end, so
        // tearing down first keeps the pairs balanced. Each case then has a world without the
        // previous case's sound manager.
        TearDown();
        SetUp();
        SceneObject* soundsObj = engine->CreateObject("Sounds");
        // The object stays inactive until its source and clips are in place, so whatever runs on
        // activation finds them set.
        soundsObj->SetActive(false);
        auto* sounds = soundsObj->AddComponent<SoundManager>();
        sounds->m_AudioSource = soundsObj->AddComponent<AudioSource>();
        // The list must be long enough for the index of either sound type used here; the entries
        // other than the filled one stay empty and therefore silent.
        sounds->clipList.resize(4);
        sounds->clipList[static_cast<int>(c.clipAt)] = engine->Assets().Load<AudioClip>("builtin/sound/select_weapon");
        soundsObj->SetActive(true);
        Hold(pistol, rifle, 0);
        StartHud();
        Frames(1);

        AudioSystem* audio = engine->Module<AudioSystem>();
        // Capturing starts before the click so that the start of the sound is not missed; Click
        // runs two frames and four more follow before the samples are taken.
        audio->StartCapture();
        Click(items[2]->Owner());
        Frames(4);
        float peak = 0;
        // Samples swing to both sides of zero, so the peak is taken over absolute values; one
        // non-zero sample is enough to count as heard.
        for (float s : audio->TakeCapture()) peak = std::max(peak, std::fabs(s));
        EXPECT_EQ(peak > 0, c.heard);
        // The slot is selected in both cases, whether or not the sound has a clip.
        EXPECT_EQ(shoot->activeWeapon, 2);
        Click(items[0]->Owner());
        EXPECT_EQ(shoot->activeWeapon, 0) << "the empty hand's slot";
    }
}

TEST_F(HudWidgets, ASlotIsTheWidgetsPlaceAmongItsSiblings) {
    EXPECT_EQ(items[0]->Slot(), 0);
    EXPECT_EQ(items[2]->Slot(), 2);
    // Other root objects exist by now, so the 0 comes from having no parent and not from being the
    // first among siblings.
    SceneObject* loose = Widget("Loose", nullptr);
    EXPECT_EQ(loose->AddComponent<WeaponHUDItem>()->Slot(), 0) << "no parent: the empty hand";
}

class PickUpPromptTest : public HudRig {
protected:
    void SetUp() override {
        HudRig::SetUp();
        BuildHud();
        SceneObject* root = engine->CreateObject("PickUPHUD", canvas);
        root->AddComponent<UiRect>();
        prompt = root->AddComponent<PickUpHUD>();
        button = Widget("Button", root, {0, 100}, {300, 70});
        // The click lands on the button, but the method to call belongs to the prompt on its
        // parent, so the call names root as its target.
        button->AddComponent<Button>()->onClick.push_back(UiCall{root, "PickUpWeapon", {}});
        SceneObject* text = engine->CreateObject("Text", button);
        text->AddComponent<UiRect>();
        prompt->label = text->AddComponent<Label>();
        prompt->button = button;
    }
    PickUpHUD* prompt = nullptr;
    SceneObject* button = nullptr;
};

TEST_F(PickUpPromptTest, ShowButtonShowsOrHidesTheButtonWithItsText) {
    struct Case {
        bool shown;
        const char* text;
    };
    // The text is written even when the button is being hidden, and an empty text replaces the old
    // one.
    for (Case c : {Case{true, "Pick Pistol"}, Case{false, "Pick Pistol"}, Case{true, "Pick Rifle"}, Case{false, ""}}) {
        prompt->ShowButton(c.shown, c.text);
        EXPECT_EQ(Shown(button), c.shown) << c.text;
        EXPECT_EQ(prompt->label->Text(), c.text);
    }
}

// Zones can overlap: HideItem clears the weapon only when it is the current one. Leaving the
// pistol's zone after the rifle reported keeps the rifle, and a hide with nothing current changes
// nothing.
TEST_F(PickUpPromptTest, TheWeaponThatReportedLastStaysTheOneToTake) {
    prompt->ShowItem(pistol);
    prompt->ShowItem(rifle);
    prompt->HideItem(pistol);
    EXPECT_EQ(prompt->currentWeapon.Get(), rifle) << "leaving the first one's zone";
    prompt->HideItem(rifle);
    EXPECT_EQ(prompt->currentWeapon.Get(), nullptr);
    prompt->HideItem(pistol);
    EXPECT_EQ(prompt->currentWeapon.Get(), nullptr);
}

TEST_F(PickUpPromptTest, TheButtonTakesTheWeaponInReachAndNothingWithoutOne) {
    // ShowButton makes the button clickable without putting a weapon in reach, which is how the
    // empty case can be clicked at all.
    prompt->ShowButton(true, "Pick Pistol");
    Frames(1);
    Click(*button);  // none in reach
    EXPECT_EQ(prompt->currentWeapon.Get(), nullptr);
    EXPECT_EQ(shoot->activeWeapon, 0);

    prompt->ShowItem(pistol);
    Click(*button);
    EXPECT_EQ(prompt->currentWeapon.Get(), nullptr) << "taken once";
}

class ToggleButtonTest : public HudRig {
protected:
    // Builds the toggle on an inactive object so that its graphic and starting state are set
    // before activation, then runs a frame so that the caller sees it already coloured.
    ToggleButton* Make(bool toggled) {
        SceneObject* o = Widget("Toggle", canvas, {0, 0}, {180, 60});
        o->SetActive(false);
        auto* t = o->AddComponent<ToggleButton>();
        t->graphic = o->GetComponent<Image>();
        t->isToggled = toggled;
        o->SetActive(true);
        Frames(1);
        return t;
    }
    void SetUp() override {
        HudRig::SetUp();
        BuildHud();
    }
    // Collects spawned copies among the scene's roots. Roots on another layer are left out, and so
    // are those being destroyed, which can still be listed.
    std::vector<SceneObject*> LiveRoots() {
        std::vector<SceneObject*> out;
        for (int i = 0; i < engine->ActiveScene().RootCount(); ++i)
            if (SceneObject* r = engine->ActiveScene().Root(i);
                r->GetComponent<ObjectForSpawn>() && r->Layer() == ObjectForSpawn::kLiveLayer && !r->IsDestroying())
                out.push_back(r);
        return out;
    }
};

TEST_F(ToggleButtonTest, AClickFlipsItAndRecoloursItsGraphic) {
    const Color green{0, 0.5f, 0, 0.5f}, red{0.5f, 0, 0, 0.5f};
    // Starting off, the colours go red, green, red; starting on, green, red, green. The listener
    // must count one change per click, so 2 either way.
    for (bool start : {false, true}) {
        SCOPED_TRACE(start);
        ToggleButton* t = Make(start);
        Image* g = t->graphic.Get();
        EXPECT_EQ(t->IsToggled(), start);
        EXPECT_EQ(g->color, start ? green : red) << "coloured from the start";
        int changes = 0;
        t->AddListener([&](bool) { ++changes; });
        Click(t->Owner());
        EXPECT_EQ(t->IsToggled(), !start);
        EXPECT_EQ(t->IsOn(), !start) << "what a holder of the toggle reads";
        EXPECT_EQ(g->color, start ? red : green);
        Click(t->Owner());
        EXPECT_EQ(t->IsToggled(), start);
        EXPECT_EQ(g->color, start ? green : red);
        EXPECT_EQ(changes, 2);
        // Both passes put their toggle at the same place on the canvas, so the first is hidden
        // before the second is clicked.
        t->Owner().SetActive(false);
    }
}

// SetIsOn and SetToggled are two ways to the same state: each must change what both getters report
// and recolour the graphic.
TEST_F(ToggleButtonTest, SetByCodeItRecoloursAsAClickWould) {
    ToggleButton* t = Make(false);
    t->SetIsOn(true);
    EXPECT_TRUE(t->IsToggled());
    EXPECT_EQ(t->graphic->color, ToggleButton::kOnColor);
    t->SetToggled(false);
    EXPECT_FALSE(t->IsOn());
    EXPECT_EQ(t->graphic->color, ToggleButton::kOffColor);
}

TEST_F(ToggleButtonTest, NotInteractableItIgnoresClicks) {
    ToggleButton* t = Make(false);
    t->interactable = false;
    Click(t->Owner());
    EXPECT_FALSE(t->IsToggled());
}

TEST_F(ToggleButtonTest, AsTheSpawnersSwitchItSpawnsCopiesFrozen) {
    ToggleButton* t = Make(false);
    spawner->freezeToggle = t;
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        // Clicks only when the state differs: the first pass needs no click, the second needs one.
        if (t->IsToggled() != on) Click(t->Owner());
        Aim({0, 0, 4});
        Frames(2);
        ASSERT_TRUE(spawner->isPreviewing);
        // The roots are listed just before spawning, so the one root missing from this list
        // afterwards is the new copy.
        const std::vector<SceneObject*> before = LiveRoots();
        spawner->SpawnObject();
        Frames(1);
        SceneObject* copy = nullptr;
        for (SceneObject* r : LiveRoots())
            if (std::find(before.begin(), before.end(), r) == before.end()) copy = r;
        ASSERT_NE(copy, nullptr);
        Freeze* f = copy->GetComponent<Freeze>();
        // A copy without a Freeze component counts as not frozen.
        EXPECT_EQ(f && f->isFreeze, on);
    }
}
}  // namespace
