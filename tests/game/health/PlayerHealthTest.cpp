// The player's health: the bar and its label, the blood frame at critical
// health, healing, and the death sequence through the dissolve and the
// level fader to the reload of the level.
#include <filesystem>
#include <string>

#include "health/BlinkHUD.h"
#include "health/PlayerHealth.h"
#include "health/RedBarrel.h"
#include "health/SceneFadeInOut.h"
#include "health/SpawnEffect.h"
#include "platform/analytics/AnalyticsSdk.h"
#include "platform/math/LayerMask.h"
#include "platform/render/Camera.h"
#include "platform/render/PostEffects.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Screen.h"
#include "platform/scene/Template.h"
#include "platform/ui/GroupOpacity.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiRect.h"
#include "player/GenericBehaviour.h"
#include "services/AnalyticsManager.h"
#include "support/GameFixture.h"
#include "support/PlayedLevel.h"

namespace {

// Adds nothing to its base; it stands for the player's behaviours, which death has to switch off.
class StubBehaviour : public GenericBehaviour {};

// Analytics events go to a file of the test's own.
struct EventsFile {
    // Process id and test name in the path keep tests that run side by side from sharing a file.
    // The old file and the Sdk's remembered events are both cleared, because events left by an
    // earlier test in the same process would be counted in this one.
    EventsFile() {
        path = std::filesystem::temp_directory_path() /
               ("player-health-events-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".jsonl");
        std::filesystem::remove(path);
        analytics::Sdk::SetEventsFile(path);
        analytics::Sdk::ClearEvents();
    }
    ~EventsFile() { std::filesystem::remove(path); }
    // The values of the "DeathReason" events so far.
    static std::vector<std::string> DeathReasons() {
        std::vector<std::string> out;
        for (const auto& e : analytics::Sdk::Events())
            for (const auto& p : e.parameters)
                if (p.name == "DeathReason") out.push_back(p.stringValue);
        return out;
    }
    std::filesystem::path path;
};

// The level's health panel (the real HUD template), a camera with screen
// effects, the analytics manager, and a player made of the health, a
// behaviour and the switched-off dissolve.
class PlayerHealthPanel : public GameFixture {
protected:
    // The order matters: the events file is set before the analytics manager exists, and the
    // camera and panel stand before the player is switched on, because the health looks up its
    // panel by itself.
    void SetUp() override {
        GameFixture::SetUp();
        events = std::make_unique<EventsFile>();
        Screen::Set(1280, 720);
        RegisterRenderAssets(engine->Assets());  // the blood frame's picture
        engine->CreateObject("Services")->AddComponent<AnalyticsManager>();
        SceneObject* cam = engine->CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>();
        fx = cam->AddComponent<PostEffects>();
        ui = Instantiate(engine->Assets().Load<Template>("templates/ui/health_hud"));
        ASSERT_NE(ui, nullptr);

        player = engine->CreateObject("Player");
        player->SetTag("Player");
        player->SetLayer(LayerMask::NameToLayer("Player"));
        // The player stays inactive while its parts are added, so the health comes alive with the
        // behaviour and the dissolve already beside it.
        player->SetActive(false);
        behaviour = player->AddComponent<StubBehaviour>();
        dissolve = player->AddComponent<SpawnEffect>();
        // The dissolve starts switched off, since death is what turns it on.
        dissolve->SetEnabled(false);
        health = player->AddComponent<PlayerHealth>();
        player->SetActive(true);
        Frames(1);  // start hooks: the blood frame hides itself, the manager starts
    }
    // The fixture goes down first and the events file last, so an event sent during the teardown
    // still has its file.
    void TearDown() override {
        GameFixture::TearDown();
        events.reset();
    }
    // A fixed step of 1/60 s, which the expected values for single frames are worked out from.
    void Frames(int n) { engine->RunFrames(n, 1.0f / 60.0f); }
    // Calls TakeDamage directly and so skips HitCallback; the kill reason stays whatever the test
    // set before.
    void Hit(float damage) { health->TakeDamage({}, {}, damage, nullptr, nullptr); }
    SceneObject* Panel() const { return ui->FindChild("HUD/HealthHUD"); }
    SceneObject* Frame() const { return ui->FindChild("HUD/HealthHUD/Bloodframe"); }
    float FrameAlpha() const { return Frame()->GetComponent<Image>()->color.a; }
    Image* FaderImage() const { return ui->FindChild("Fader")->GetComponent<Image>(); }

    std::unique_ptr<EventsFile> events;
    PostEffects* fx = nullptr;
    SceneObject* ui = nullptr;
    SceneObject* player = nullptr;
    StubBehaviour* behaviour = nullptr;
    SpawnEffect* dissolve = nullptr;
    PlayerHealth* health = nullptr;
};

TEST_F(PlayerHealthPanel, FindsTheLevelsPanelAndShowsFullHealth) {
    EXPECT_EQ(health->healthHUD.Get(), Panel());
    ASSERT_NE(health->HealthBar(), nullptr);
    ASSERT_NE(health->PlaceHolderBar(), nullptr);
    ASSERT_NE(health->HealthLabel(), nullptr);
    ASSERT_NE(health->CriticalHud(), nullptr);
    EXPECT_EQ(health->TotalHealth(), 100);
    EXPECT_GT(health->OriginalBarScale(), 0);
    EXPECT_EQ(health->HealthLabel()->Text(), "100");
    EXPECT_FALSE(Frame()->ActiveSelf()) << "the blood frame waits hidden";
    EXPECT_TRUE(health->IsFullLife());
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(PlayerHealthPanel, OneHitOnAFreshPlayer) {
    struct Case {
        float damage;
        const char* label;
        float barShare;
        bool blood;
        bool dead;
    };
    const Case cases[] = {
        {70, "30", 0.30f, true, false},     // exactly at the critical line: the frame starts
        {69.9f, "30", 0.301f, false, false}, // just above it: 30.1 shows 30, no frame
        {29.5f, "70", 0.705f, false, false}, // 70.5 shows 70 (truncated, not rounded)
        {100, "0", 0.0f, false, true},      // exactly 0 dies
        {100.5f, "0", -0.005f, false, true}, // -0.5 dies and shows 0, not -0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        // The framework has already run SetUp once, so each round begins by taking that level
        // down. The last round's level is left for the framework's own TearDown, which keeps the
        // calls paired.
        TearDown();  // a fresh level and player for each case
        SetUp();
        const float full = health->OriginalBarScale();
        Hit(c.damage);
        // Health is not clamped at zero: 100.5 damage leaves -0.5, and it is the label that shows
        // this as 0.
        EXPECT_FLOAT_EQ(health->health, 100 - c.damage);
        EXPECT_EQ(health->HealthLabel()->Text(), c.label);
        EXPECT_NEAR(health->HealthBar()->Width(), full * c.barShare, 0.01f);
        EXPECT_EQ(health->HealthBar()->Height(), health->PlaceHolderBar()->Height()) << "the height stays";
        EXPECT_EQ(Frame()->ActiveSelf(), c.blood);
        // Critical has a lower end too: 30 counts, but 0 and -0.5 are death and no longer
        // critical.
        EXPECT_EQ(health->Critical(), c.blood);
        EXPECT_EQ(health->dead, c.dead);
    }
}

TEST_F(PlayerHealthPanel, HealStopsAtTheStartingHealth) {
    Hit(20);
    // 80 + 50 would be 130; the health stops at 100.
    health->Heal(50);
    EXPECT_EQ(health->health, 100);
    EXPECT_TRUE(health->IsFullLife());
    EXPECT_EQ(health->HealthLabel()->Text(), "100");
    EXPECT_NEAR(health->HealthBar()->Width(), health->OriginalBarScale(), 0.01f);
}

TEST_F(PlayerHealthPanel, HealAboveTheLineStopsTheFrameForTheRestOfTheLife) {
    // Leaves 25, below the critical line at 30, so the frame starts.
    Hit(75);
    ASSERT_TRUE(Frame()->ActiveSelf());
    health->Heal(4);  // 29: still critical, the frame keeps pulsing
    EXPECT_TRUE(Frame()->ActiveSelf());
    health->Heal(10);  // 39
    EXPECT_FALSE(Frame()->ActiveSelf());
    EXPECT_FALSE(health->CriticalHud()->blink);
    Hit(20);  // 19: the frame has had its turn this life
    EXPECT_FALSE(Frame()->ActiveSelf());
    // Critical follows the health alone, so it is true at 19 although the frame stays hidden.
    EXPECT_TRUE(health->Critical());
}

TEST_F(PlayerHealthPanel, TrailingBarCatchesUpAfterAHitAndStaysOnAHeal) {
    const float full = health->OriginalBarScale();
    Hit(50);
    EXPECT_NEAR(health->PlaceHolderBar()->Width(), full, 0.01f) << "the trail starts where the bar was";
    Frames(1);
    const float afterOne = health->PlaceHolderBar()->Width();
    // One frame moves it by 2 x 1/60 of the gap.
    EXPECT_NEAR(afterOne, full - (full / 2) * (2.0f / 60.0f), 0.05f);
    // The trail covers a share of the remaining gap and never quite arrives. After 3 s at that
    // frame step about 0.2% of the gap is left, hence the wider tolerance.
    engine->Advance(3);
    EXPECT_NEAR(health->PlaceHolderBar()->Width(), full / 2, 0.5f);
    // 50 + 30 = 80: the bar jumps ahead of the trail, which must stay near half.
    health->Heal(30);
    Frames(30);
    EXPECT_NEAR(health->HealthBar()->Width(), full * 0.8f, 0.01f);
    EXPECT_LT(health->PlaceHolderBar()->Width(), full / 2 + 0.5f) << "the trail does not grow back";
}

TEST_F(PlayerHealthPanel, BloodFramePulsesAndTheScreenDarkensAndGreys) {
    // The strength is read from the stored original colour, because the picture's own alpha
    // changes while it pulses.
    const float authored = Frame()->GetComponent<BlinkHUD>()->originalColor.a;
    ASSERT_GT(authored, 0);
    Hit(70);
    ASSERT_TRUE(Frame()->ActiveSelf());
    engine->Advance(0.5f);
    EXPECT_NEAR(FrameAlpha(), authored * 0.5f, authored * 0.05f) << "half way through the first fade in";
    // Halfway through the fade the saturation is at half of its dying value of -30.
    EXPECT_NEAR(fx->saturation, -15, 1.0f);
    engine->Advance(0.6f);
    // Past one fade step the grading holds at its dying values.
    EXPECT_FLOAT_EQ(fx->saturation, -30);
    EXPECT_FLOAT_EQ(fx->brightness, -10);
    EXPECT_FLOAT_EQ(fx->bloomIntensity, Frame()->GetComponent<BlinkHUD>()->dyingBloom);
    engine->Advance(0.8f);  // 1.9 s: near the end of the fade out
    // A fade lasts about one second each way, so 1.9 s leaves roughly a tenth of the authored
    // alpha. At 2.5 s it is back near half, and the limits of 0.2 and 0.3 leave room for frame
    // steps.
    EXPECT_LT(FrameAlpha(), authored * 0.2f);
    engine->Advance(0.6f);  // 2.5 s: fading in again
    EXPECT_GT(FrameAlpha(), authored * 0.3f);
    EXPECT_TRUE(Frame()->ActiveSelf()) << "it pulses until stopped";
    health->Heal(50);
    EXPECT_FALSE(Frame()->ActiveSelf());
    // Healing hides the frame but does not undo the screen effects it set.
    EXPECT_FLOAT_EQ(fx->saturation, -30) << "stopping keeps the grading";
}

TEST_F(PlayerHealthPanel, DeathRunsOnceAndSwitchesThePlayerOff) {
    health->SendKillReason("Brawler");
    // 120 damage takes the health to -20, which the second hit below brings to -70.
    Hit(120);
    EXPECT_TRUE(health->dead);
    EXPECT_EQ(EventsFile::DeathReasons(), std::vector<std::string>{"Brawler"});
    EXPECT_EQ(player->Layer(), 0);
    // Without its tag the dead player is no longer found by a search for "Player".
    EXPECT_EQ(player->Tag(), "Untagged");
    EXPECT_FALSE(Panel()->ActiveSelf());
    EXPECT_TRUE(ui->GetComponent<GroupOpacity>()->Enabled()) << "the HUD's group takes over";
    EXPECT_FALSE(behaviour->Enabled()) << "the player's behaviours stop";
    EXPECT_TRUE(dissolve->Enabled());

    // A second lethal hit during the dissolve still costs health but sends nothing.
    health->SendKillReason("Rifleman");
    Hit(50);
    EXPECT_FLOAT_EQ(health->health, -70);
    // The count stays at one, so "Rifleman" is never reported; Kill on a dead player adds nothing
    // either.
    EXPECT_EQ(EventsFile::DeathReasons().size(), 1u);
    health->Kill();
    EXPECT_EQ(EventsFile::DeathReasons().size(), 1u);
}

TEST_F(PlayerHealthPanel, TheFadeToBlackStartsOneSecondAfterDeath) {
    // The time limits below hold for these two settings. The asserts end the test here if a
    // template changes them, instead of letting it fail later on a puzzling alpha.
    ASSERT_EQ(dissolve->spawnEffectTime, 2);
    ASSERT_EQ(SceneFadeInOut::Find()->fadeSpeed, 1.5f);
    Frames(2);  // the fader has cleared at the scene's start
    EXPECT_FALSE(FaderImage()->Enabled());
    Hit(100);
    engine->Advance(0.95f);
    EXPECT_FALSE(FaderImage()->Enabled()) << "still clear just before 1 s";
    EXPECT_GT(dissolve->timer, 0.9f);
    // Now 1.05 s after death: the fade has run for about 0.05 s, so the picture is on but still
    // nearly clear.
    engine->Advance(0.1f);
    EXPECT_TRUE(FaderImage()->Enabled());
    EXPECT_GT(FaderImage()->color.a, 0.0f);
    EXPECT_LT(FaderImage()->color.a, 0.2f);
}

TEST(SpawnEffectCurve, EvaluatesKeysLinearlyAndFlatBeyondThem) {
    // Each key is a time and a value. At 0.4, halfway between the first two keys, the result is
    // 0.5; at 0.8, halfway from 1 down to 0.5, it is 0.75. Before 0.2 and after 1 the end values
    // hold.
    const std::vector<Vector2> curve{{0.2f, 0}, {0.6f, 1}, {1, 0.5f}};
    struct Case {
        float t, value;
    };
    for (Case c : {Case{0, 0}, Case{0.2f, 0}, Case{0.4f, 0.5f}, Case{0.6f, 1}, Case{0.8f, 0.75f}, Case{1.5f, 0.5f}})
        EXPECT_NEAR(SpawnEffect::Evaluate(curve, c.t), c.value, 1e-5f) << c.t;
    EXPECT_FLOAT_EQ(SpawnEffect::Evaluate({}, 0.3f), 0.3f) << "no keys: the time itself";
}

// The played level: the player template carries the health, the level its panel and fader.
class PlayerDeathInLevel : public PlayedLevel {
protected:
    void SetUp() override {
        PlayedLevel::SetUp();
        events = std::make_unique<EventsFile>();
    }
    void TearDown() override {
        PlayedLevel::TearDown();
        events.reset();
    }
    // Looks the player up afresh on each call, because a reload replaces the object and an old
    // pointer would dangle. Gives null when nothing carries the tag.
    PlayerHealth* Health() {
        SceneObject* p = engine->FindWithTag("Player");
        return p ? p->GetComponent<PlayerHealth>() : nullptr;
    }
    std::unique_ptr<EventsFile> events;
};

TEST_F(PlayerDeathInLevel, TheLevelOpensClearWithTheBloodFrameHidden) {
    Play();
    SceneFadeInOut* fader = SceneFadeInOut::Find();
    ASSERT_NE(fader, nullptr);
    EXPECT_FALSE(fader->sceneStarting);
    EXPECT_FALSE(fader->image->Enabled()) << "nothing covers the level once it has started";
    PlayerHealth* h = Health();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->CriticalHud(), nullptr);
    EXPECT_FALSE(h->CriticalHud()->Owner().ActiveSelf());
    EXPECT_EQ(h->HealthLabel()->Text(), "100");
    EXPECT_FALSE(log.Contains("PlayerHealth")) << "the panel and its parts are all found";
}

TEST_F(PlayerDeathInLevel, AnExplosionKillsWithTheReasonNull) {
    Play();
    PlayerHealth* h = Health();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->HealthBar(), nullptr) << "the level's panel is found";
    // A punch first names its NPC; the blast that kills must replace the name.
    h->SendKillReason("Brawler");
    // Leaves 40, so the blast need not take a full life. The direct call does not touch the
    // reason, so "Brawler" still stands when the barrel goes off.
    h->TakeDamage({}, {}, 60, nullptr, nullptr);
    const Vector3 at = h->GetTransform().Position();
    SceneObject* barrel = Instantiate(engine->Assets().Load<Template>("templates/props/red_barrel"),
                                      at + Vector3(1.5f, 0.6f, 0), Quaternion::identity());
    ASSERT_NE(barrel, nullptr);
    Frames(2);
    barrel->GetComponent<RedBarrel>()->Explode();
    Frames(2);
    EXPECT_TRUE(h->dead);
    // The text "null" is what a hit without an origin writes, so the blast has gone through
    // HitCallback and replaced the name.
    EXPECT_EQ(EventsFile::DeathReasons(), std::vector<std::string>{"null"});
}

TEST_F(PlayerDeathInLevel, TheLevelReloadsAfterTheFadeWithAFreshPlayer) {
    Play();
    PlayerHealth* h = Health();
    ASSERT_NE(h, nullptr);
    // A Ref reads as empty once its object is destroyed, so it can be asked about the old player
    // after the reload, when a plain pointer could not.
    Ref<SceneObject> first(&h->Owner());
    // Taken before the death and compared as a difference, so advertisements counted earlier in
    // the same process do not matter.
    const int interstitials = ads::Service::Presented(ads::AdFormat::Interstitial);
    h->TakeDamage({}, {}, 150, nullptr, nullptr);
    engine->Advance(2.5f);
    EXPECT_TRUE(first.Get()) << "the fade is still closing";
    // Four seconds after death in all; the reload must fall between 2.5 s and here.
    engine->Advance(1.5f);
    EXPECT_FALSE(first.Get()) << "the level was reloaded";
    EXPECT_EQ(ads::Service::Presented(ads::AdFormat::Interstitial), interstitials + 1);
    PlayerHealth* again = Health();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->dead);
    EXPECT_EQ(again->health, 100);
    // Still the single event from the death: the reload neither sends another nor loses the first.
    EXPECT_EQ(EventsFile::DeathReasons().size(), 1u);
}

}  // namespace
