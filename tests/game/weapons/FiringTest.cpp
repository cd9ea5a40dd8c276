// Firing: the pull and the aim, each mode's rule and pace, hit-scan hits and
// misses with their effects, the bullet-hole pool, blocked aim, rockets.
#include <cmath>

#include "WeaponWorld.h"
#include "ai/actions/ShotTracer.h"
#include "health/RedBarrel.h"
#include "platform/anim/AnimationController.h"
#include "player/AimBehaviour.h"

namespace {
// Hold returns with the control still pressed, so a test that wants a second pull must call
// Release first. Each test reads the results from shoot's counters, the weapon's magazine and the
// recorded alerts.
class Firing : public WeaponWorld {
protected:
    // Hold the fire control for `seconds`, noting the shots' times.
    std::vector<float> Hold(float seconds) {
        shoot->SetShooting(true);
        return ShotTimes(seconds);
    }
    void Release(float settle = 0.5f) {
        shoot->SetShooting(false);
        Run(settle);  // the aim is fully off again
    }
    // One gap fewer than there are times: shots at 1.0, 1.2 and 1.5 give 0.2 and 0.3. No shot or a
    // single one gives an empty list.
    static std::vector<float> Gaps(const std::vector<float>& t) {
        std::vector<float> g;
        for (size_t i = 1; i < t.size(); ++i) g.push_back(t[i] - t[i - 1]);
        return g;
    }
    // The follow-up pace of the default timer: 0.1 s of it and two frames.
    static constexpr float kCycle = 0.1f + 2 * kFrame;
};

TEST_F(Firing, EmptyHandsAimButNeverFire) {
    // No weapon is handed out here, so the pull has only the aim to act on for its 60 frames.
    std::vector<float> shots = Hold(1.0f);
    EXPECT_TRUE(shoot->GetComponent<AimBehaviour>()->aim) << "holding fire aims";
    EXPECT_TRUE(shots.empty());
    EXPECT_TRUE(alerts->alerts.empty());
}

TEST_F(Firing, TheFirstShotWaitsForTheAim) {
    InteractiveWeapon* w = Held("pistol");
    shoot->SetShooting(true);
    // A single frame after the pull: the shot is pending in waitShot and the magazine is still
    // full.
    engine->Frame(kFrame);
    EXPECT_TRUE(shoot->waitShot);
    EXPECT_EQ(w->mag, 12) << "not before the aim is up";
    auto* anim = player->GetComponent<AnimationController>();
    std::vector<float> shots;
    bool aimSeen = false;
    // The loop stops at the first shot, so the size check below really asks whether a shot came
    // within 30 frames, half a second.
    for (int i = 0; i < 30 && shots.empty(); ++i) {
        const int before = shoot->shotsFired;
        engine->Frame(kFrame);
        aimSeen = aimSeen || anim->GetBool("Aim");
        if (shoot->shotsFired > before) {
            shots.push_back(Time::GameTime());
            EXPECT_TRUE(anim->GetBool("Aim")) << "fired in a frame whose aim reads true";
        }
    }
    EXPECT_TRUE(aimSeen);
    EXPECT_EQ(shots.size(), 1u);
    EXPECT_EQ(w->mag, 11);
}

TEST_F(Firing, SemiFiresOncePerPull) {
    InteractiveWeapon* w = Held("pistol");
    auto* aimB = player->GetComponent<AimBehaviour>();
    shoot->SetShooting(true);
    // Stepping frame by frame stops in the very frame of the shot, while the crosshair still shows
    // the flash. A fixed run could overshoot it.
    for (int i = 0; i < 60 && shoot->shotsFired == 0; ++i) engine->Frame(kFrame);
    ASSERT_EQ(shoot->shotsFired, 1);
    // The crosshair flashes to the shot's one and comes back as the timer falls below 0.4.
    EXPECT_EQ(aimB->crosshair.Get(), shoot->shootCrosshair.Get());
    Run(0.15f);
    EXPECT_EQ(aimB->crosshair.Get(), shoot->aimCrosshair.Get());
    EXPECT_EQ(ShotTimes(1.2f).size(), 0u) << "still the same pull";
    // Without this release the next Hold would continue the old pull, and a semi weapon would not
    // fire.
    Release();
    EXPECT_EQ(Hold(0.5f).size(), 1u) << "a new pull after a release fires again";
    Release();
    // 12 less one bullet for each of the two pulls; the long hold in between cost nothing.
    EXPECT_EQ(w->mag, 10);
}

// The fire button (the left mouse button, the touch FIRE button): a click
// shorter than the aim's wait fires once and lowers the aim again, so the
// next press aims and fires afresh.
TEST_F(Firing, AQuickClickFiresOnceAndTheNextPressFiresToo) {
    InteractiveWeapon* w = Held("pistol");
    auto* aimB = player->GetComponent<AimBehaviour>();
    Run(0.2f);
    In().Inject(InputEvent::MouseButton(0, true, {640, 360}));
    // Only one frame lies between press and release, so the button is up again before the aim is.
    // The shot has to come out during the run that follows.
    engine->Frame(kFrame);
    In().Inject(InputEvent::MouseButton(0, false, {640, 360}));
    Run(0.6f);
    EXPECT_EQ(w->mag, 11);
    EXPECT_FALSE(aimB->aim) << "the aim goes down once the click's shot is out";
    Run(0.5f);
    In().Inject(InputEvent::MouseButton(0, true, {640, 360}));
    Run(0.5f);
    // Half a second of holding takes the magazine from 11 to 10 and no further, as the pistol
    // fires once per pull.
    EXPECT_EQ(w->mag, 10) << "a held press after a click fires";
    In().Inject(InputEvent::MouseButton(0, false, {640, 360}));
    Run(0.5f);
    EXPECT_FALSE(aimB->aim);
}

TEST_F(Firing, AutoFiresEveryCycleUntilTheMagazineRunsOutWithoutAClick) {
    InteractiveWeapon* w = Held("smg");
    // A cycle is about 8 frames, so the 60 frames below have room for more than three shots; the
    // magazine is what ends the firing.
    w->mag = 3;
    // With the shot and pick-up sounds cleared, and half a second for playing ones to end, a voice
    // heard during the pull would be the empty magazine's click.
    w->shotSound = {};
    w->pickSound = {};
    Run(0.5f);
    int loudest = 0;
    shoot->SetShooting(true);
    std::vector<float> shots;
    // ShotTimes is written out here because the voices must be read after each frame; a short
    // click could be over by the end of the hold. loudest is the highest number of voices at once,
    // not a volume.
    for (int i = 0; i < 60; ++i) {
        const int before = shoot->shotsFired;
        engine->Frame(kFrame);
        if (shoot->shotsFired > before) shots.push_back(Time::GameTime());
        loudest = std::max(loudest, Voices());
    }
    ASSERT_EQ(shots.size(), 3u);
    // kCycle is 0.1 + 2/60, about 0.133 s or 8 frames. The tolerance of just over one frame
    // accepts 7 to 9.
    for (float g : Gaps(shots)) EXPECT_NEAR(g, kCycle, kFrame * 1.01f);
    EXPECT_EQ(loudest, 0) << "the empty magazine stays silent after the first shot of the pull";
    EXPECT_FALSE(shoot->isShotAlive) << "the timer stops after its cycle";
    Release();
}

TEST_F(Firing, BurstFiresItsSizeThenPausesBeforeTheNextBurst) {
    InteractiveWeapon* w = Held("burst_rifle");
    ASSERT_EQ(w->burstSize, 3);
    std::vector<float> shots = Hold(1.2f);
    // Four shots give three gaps, the number indexed below: two inside the burst of three, then
    // the one leading to the next burst.
    ASSERT_GE(shots.size(), 4u);
    std::vector<float> gaps = Gaps(shots);
    EXPECT_NEAR(gaps[0], kCycle, kFrame * 1.01f);
    EXPECT_NEAR(gaps[1], kCycle, kFrame * 1.01f);
    // 0.4 + 2/60 is about 0.433 s, or 26 frames, with two frames of leeway either way.
    EXPECT_NEAR(gaps[2], 0.4f + 2 * kFrame, kFrame * 2.01f) << "the pause after a burst";
    Release();
}

TEST_F(Firing, ReleasingStopsABurst) {
    Held("burst_rifle");
    // About 0.183 s, or 11 frames: time for a follow-up shot but not for the whole burst.
    Hold(0.05f + kCycle);
    const int fired = shoot->shotsFired;
    shoot->SetShooting(false);
    Run(1.0f);
    // Fewer than three shows that the release did cut the burst short; the equality below shows
    // that nothing followed it.
    EXPECT_LT(shoot->shotsFired, 3);
    EXPECT_EQ(shoot->shotsFired, fired) << "no follow-up shot once the aim dropped";
}

TEST_F(Firing, AHitOnSceneryMarksItAndAHitOnSomethingAliveDoesNot) {
    // Which target, whether the shot leaves sparks and a hole.
    struct Case {
        const char* what;
        bool organicLayer, hurtable, marks;
    };
    const Case cases[] = {
        {"scenery", false, false, true},
        {"a body on an organic layer", true, false, false},
        {"something that can be hurt", false, true, false},
    };
    const int organic = 12;
    // The mask holds this one layer, so only the case that moves its target there counts as
    // organic.
    shoot->organicMask = LayerMask::Only(organic);
    InteractiveWeapon* w = Held("pistol");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w->mag = 12;
        SceneObject* target = Box("Target", {0, 1.5f, 8}, {6, 3, 1});
        if (c.organicLayer) target->SetLayer(organic);
        auto* listener = target->AddComponent<HitListener>();
        DamageRecorder* health = c.hurtable ? target->AddComponent<DamageRecorder>() : nullptr;
        // Holes, sparks and alerts from earlier cases may still be around, so each is counted
        // before the shot and only the difference is checked.
        const size_t holes = shoot->bulletHoles.size();
        const int sparks = Sparks();
        const size_t alerted = alerts->alerts.size();
        EXPECT_EQ(Hold(0.3f).size(), 1u);
        EXPECT_EQ(shoot->bulletHoles.size(), holes + (c.marks ? 1 : 0));
        EXPECT_EQ(Sparks() > sparks, c.marks);
        ASSERT_EQ(listener->hits.size(), 1u) << "the hit is sent either way";
        EXPECT_FLOAT_EQ(listener->hits[0].damage, w->bulletDamage);
        // The box is 1 deep and centred at z = 8, so its near face is at 8 - 0.5 = 7.5.
        EXPECT_NEAR(listener->hits[0].location.z, 7.5f, 1e-3f) << "on the target's face";
        EXPECT_EQ(listener->hits[0].origin.Get(), player) << "a shot names the player as its origin";
        if (health) {
            EXPECT_FLOAT_EQ(health->taken, w->bulletDamage);
        }
        // An assert, since back() below needs at least one alert.
        ASSERT_EQ(alerts->alerts.size(), alerted + 1);
        EXPECT_EQ(alerts->alerts.back(), shoot->lastShotOrigin) << "the alert goes out from the ray's origin";
        // The next case needs a fresh pull, and its target stands in the same place, so this one
        // must be gone first.
        Release();
        DestroyNow(target);
    }
}

TEST_F(Firing, AMissDrawsTheTracerTowardsThePointFiveHundredUnitsOut) {
    Held("pistol");
    EXPECT_EQ(Hold(0.3f).size(), 1u);
    // The expected end is worked out from the camera ray. The tracer may start elsewhere, so only
    // its far end is compared, not its start or direction.
    const Vector3 end = shoot->lastShotOrigin + shoot->lastShotDirection * 500.0f;
    std::vector<ShotTracer*> tracers = engine->FindObjectsOfType<ShotTracer>();
    ASSERT_EQ(tracers.size(), 1u);
    const ShotTracer& t = *tracers[0];
    EXPECT_NEAR(Vector3::Distance(t.Start() + t.Direction() * t.Length(), end), 0, 0.05f);
    EXPECT_TRUE(shoot->bulletHoles.empty());
    EXPECT_EQ(Sparks(), 0);
    EXPECT_EQ(alerts->alerts.size(), 1u) << "a miss is heard too";
    Release();
}

TEST_F(Firing, TheBulletHolePoolReusesTheOldestHoleOnceFull) {
    Held("pistol");
    const int max = shoot->maxBulletHoles;
    ASSERT_EQ(max, 50);
    const Vector3 normal{0, 0, -1};
    // DrawShoot is called directly, which places fifty holes one unit apart along x without firing
    // or reloading.
    for (int i = 0; i < max; ++i) shoot->DrawShoot({static_cast<float>(i), 1, 8}, normal, false, true);
    ASSERT_EQ(shoot->bulletHoles.size(), 50u);
    // Kept to show below that the 51st mark moves this same object instead of creating another in
    // its slot.
    SceneObject* oldest = shoot->bulletHoles[0].Get();
    ASSERT_TRUE(oldest);
    EXPECT_EQ(oldest->name, "BulletHole");
    shoot->DrawShoot({0, 3, 8}, normal, false, true);
    EXPECT_EQ(shoot->bulletHoles.size(), 50u) << "no 51st hole";
    EXPECT_EQ(shoot->bulletHoles[0].Get(), oldest);
    // The hole sits 0.01 off the surface along the normal: a hit at (0, 3, 8) puts it at (0, 3,
    // 7.99).
    EXPECT_NEAR(Vector3::Distance(oldest->GetTransform().Position(), Vector3{0, 3, 8} + normal * 0.01f), 0, 1e-4f);
    // The 51st hole went into slot 0, so slot 1, now the oldest, is next.
    EXPECT_EQ(shoot->bulletHoleSlot, 1);
    // The decal's back (-z) lies along the surface normal.
    EXPECT_NEAR(Vector3::Distance(oldest->GetTransform().Rotation() * Vector3(0, 0, -1), normal), 0, 1e-4f);
    int holes = 0;
    // Each reference is tested before its name is read, so a destroyed hole would lower the count
    // instead of being dereferenced.
    for (auto& h : shoot->bulletHoles) holes += h && h->name == "BulletHole";
    EXPECT_EQ(holes, 50);
}

TEST_F(Firing, AWallRightInFrontOfTheChestBlocksTheAimAndRefusesShots) {
    InteractiveWeapon* w = Held("burst_rifle");
    // 0.2 deep around z = 0.55, so the near face is 0.45 in front of the player, who stands at the
    // origin.
    Box("Wall", {0, 1.5f, 0.55f}, {4, 3, 0.2f});
    std::vector<float> shots = Hold(0.8f);
    EXPECT_TRUE(shoot->isAimBlocked) << shoot->castRelativeOrigin.y << " " << shoot->castRelativeOrigin.z << " " << shoot->distToHand << " aiming " << shoot->isAiming;
    EXPECT_TRUE(player->GetComponent<AnimationController>()->GetBool("BlockedAim"));
    EXPECT_TRUE(shots.empty());
    EXPECT_EQ(w->mag, 30);
    Release();
}

TEST_F(Firing, ARocketBlowsUpABarrel) {
    InteractiveWeapon* launcher = Held("rocket_launcher");
    ASSERT_TRUE(launcher);
    // Its top is at y = 0.5 + 0.5 = 1, which holds the barrel up in the line of fire.
    Box("Pedestal", {0, 0.5f, 10}, {2, 1, 2});
    auto* barrelT = engine->Assets().Load<Template>("templates/props/red_barrel");
    ASSERT_TRUE(barrelT);
    SceneObject* barrel = Instantiate(barrelT, Vector3{0, 1.65f, 10}, Quaternion::identity());
    // The barrel may be destroyed while the test runs. The reference then reads false, whereas the
    // plain pointer would dangle.
    Ref<SceneObject> barrelRef(barrel);
    auto* health = barrel->GetComponent<RedBarrel>();
    ASSERT_TRUE(health);
    Run(0.3f);
    std::vector<float> shots = Hold(0.4f);
    EXPECT_EQ(shots.size(), 1u) << "one rocket in the tube";
    EXPECT_EQ(launcher->mag, 0);
    EXPECT_TRUE(alerts->alerts.empty()) << "a projectile sends no alert of its own";
    Release(1.5f);
    // The order matters: explode is read only if the barrel still exists, and a barrel already
    // gone counts as blown up.
    EXPECT_TRUE(!barrelRef || barrelRef->GetComponent<RedBarrel>()->explode) << "the barrel went off";
    Run(3);
    EXPECT_FALSE(barrelRef);
}
}  // namespace
