// The NPC's combat actions: the shot cycle and its pacing, where shots go and
// what they leave behind, damage through the health contract, the punch and
// its shared cooldown, reloads ended by the reload clip, bursts, standing
// watch and the debug aim.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ai/ClassStats.h"
#include "ai/EnemyAnimation.h"
#include "ai/EnemyHealth.h"
#include "ai/GeneralStats.h"
#include "ai/State.h"
#include "ai/StateController.h"
#include "ai/actions/AttackAction.h"
#include "ai/actions/BulletHole.h"
#include "ai/actions/DebugAimAction.h"
#include "ai/actions/ReloadAction.h"
#include "ai/actions/ShotTracer.h"
#include "ai/actions/SpotFocusAction.h"
#include "ai/actions/TankAction.h"
#include "health/HealthManager.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavTypes.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/LineStrip.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderTypes.h"
#include "platform/scene/Random.h"
#include "platform/scene/Template.h"
#include "platform/scene/Time.h"
#include "game/ContentTextures.h"
#include "support/NpcWorld.h"

using namespace EnemyAI;

namespace {
// One frame of simulated time. Frame-count limits follow from it: 7 frames are 0.117 s, 8 are
// 0.133 s and 9 are 0.150 s.
constexpr float kDt = 1.0f / 60.0f;
// Listed in both masks below, so boxes on this layer stop bullets and count as cover. Box uses
// layer 0 unless told otherwise, which is in the shot mask alone.
constexpr int kCoverLayer = 8;

// Keeps every hit it takes, with the kill reason in force at the time.
class RecordingHealth : public HealthManager {
public:
    // Holds the reason as a copied string, so a later change of killReason does not alter hits
    // already recorded.
    struct Hit {
        Vector3 location, direction;
        float damage;
        Collider* bodyPart;
        SceneObject* origin;
        std::string reason;
    };
    std::vector<Hit> hits;
    void TakeDamage(Vector3 location, Vector3 direction, float damage, Collider* bodyPart,
                    SceneObject* origin) override {
        // The hit is recorded and nothing more: the base TakeDamage is not called, so no health is
        // taken off here and a target can be struck repeatedly in one test.
        hits.push_back({location, direction, damage, bodyPart, origin, killReason});
    }
};

class Combat : public NpcWorld {
protected:
    void SetUp() override {
        // The fixture's engine has to be up first, because the world, the Add calls and the asset
        // loads below all go through it.
        GameFixture::SetUp();
        SetUpWorld(60);
        // Handed to NPCs as their remainState in Npc. It gets no actions here.
        remain = Add<State>("remain");
        general = Add<GeneralStats>("general");
        // Bits 0 and 8 are set, so a shot stops at ordinary boxes and at cover alike, while the
        // cover mask has bit 8 alone.
        general->shotMask = LayerMask((1u << 0) | (1u << kCoverLayer));
        general->coverMask = LayerMask(1u << kCoverLayer);
        // The real effects, so their templates are tested too.
        gun = Add<ClassStats>("gun");
        // These are the defaults for a test: a firing weapon, 12 damage a shot, normal pacing and
        // no spread. NPCs built by Npc point at this one object, so a test that changes a field
        // changes it for the NPCs it has already made too.
        gun->weaponType = ClassStats::WeaponType::LONG;
        gun->bulletDamage = 12;
        gun->shotRateFactor = 1;
        gun->shotErrorRate = 0;
        gun->shotSound = engine->Assets().Load<AudioClip>("builtin/sound/rifle");
        gun->reloadSound = engine->Assets().Load<AudioClip>("builtin/sound/reload");
        gun->muzzleFlash = engine->Assets().Load<Template>("templates/npc/effects/muzzle_flash");
        gun->shot = engine->Assets().Load<Template>("templates/npc/effects/tracer");
        gun->sparks = engine->Assets().Load<Template>("templates/npc/effects/sparks");
        gun->bulletHole = engine->Assets().Load<Template>("templates/npc/effects/bullet_hole");
        // A fatal failure in SetUp skips the test body, so a template that fails to load is
        // reported here and not as a puzzling wrong count of holes or tracers later.
        ASSERT_TRUE(gun->muzzleFlash && gun->shot && gun->sparks && gun->bulletHole);
    }
    void TearDown() override {
        // The time scale is global and some tests set it to 0. A failed ASSERT leaves a test
        // before its own reset, so it is put back here, or the next test would start paused.
        Time::SetTimeScale(1);
        GameFixture::TearDown();
    }
    // Builds a state that has the given actions and nothing else added, so no transition set up
    // here can take the NPC out of it. Callers in loops add a number to the id to keep the assets
    // apart.
    State* StateWith(const std::string& id, std::vector<Action*> actions) {
        State* s = Add<State>("states/" + id);
        for (Action* a : actions) s->actions.push_back(a);
        return s;
    }
    // A fighter at `at` facing +z with a muzzle 1.4 up and 0.5 ahead, its
    // fields set before its creation hook runs.
    StateController* Npc(State* state, Vector3 at = {}, bool withAgent = false) {
        SceneObject* o = engine->CreateObject("Shooter");
        // Inactive while it is being built: the creation hooks wait for SetActive(true) at the
        // end, when muzzle, state, stats and bullets are in place. A field that a hook reads must
        // therefore be set between these two calls.
        o->SetActive(false);
        o->GetTransform().SetPosition(at);
        SceneObject* muzzle = engine->CreateObject("muzzle", o);
        muzzle->GetTransform().SetLocalPosition({0, 1.4f, 0.5f});
        // Added before the controller and only on request. The chase, punch and watch tests need
        // an agent to read its destination, while the shooting tests do without one.
        if (withAgent) o->AddComponent<NavAgent>();
        auto* body = o->AddComponent<EnemyAnimation>();
        body->gunMuzzle = muzzle;
        auto* c = o->AddComponent<StateController>();
        c->enemyAnimation = body;
        c->currentState = state;
        c->remainState = remain;
        c->generalStats = general;
        c->classStats = gun;
        c->viewRadius = 40;
        // Also the full magazine that the reload test expects to get back, since it is set before
        // activation.
        c->bullets = 30;
        o->SetActive(true);
        return c;
    }
    // A box standing on the ground, 1 x 2 x 1 unless given.
    SceneObject* Box(const std::string& name, Vector3 centre, int layer = 0, Vector3 size = {1, 2, 1}) {
        SceneObject* o = engine->CreateObject(name);
        o->SetLayer(layer);
        o->GetTransform().SetPosition(centre);
        // The scale gives the collider its size, so a face lies half a size from the centre: a
        // wall centred at z = 10 and 1 deep has its near face at z = 9.5.
        o->GetTransform().SetLocalScale(size);
        o->AddComponent<BoxCollider>();
        return o;
    }
    // Counts live components of one type in the whole scene. Tests use it on tracers to notice a
    // shot, since hits and misses both leave one.
    template <class T>
    size_t Count() {
        return engine->FindObjectsOfType<T>().size();
    }
    // Looks at the direct children of the muzzle, where the flash is attached. One already marked
    // for destruction may still be a child, so it is left out, or a finished flash would be
    // counted.
    size_t MuzzleFlashes(StateController* c) {
        SceneObject* m = c->enemyAnimation->gunMuzzle.Get();
        size_t n = 0;
        for (int i = 0; i < m->ChildCount(); ++i) n += m->Child(i)->name == "Muzzle Flash" && !m->Child(i)->IsDestroying();
        return n;
    }
    // Voices playing now, whatever started them. Tests compare it with a value taken before the
    // action and do not rely on the absolute number.
    int Voices() { return AudioSystem::Active()->GetMixer().ActiveVoices(); }
    void Frame() { engine->Frame(kDt); }

    State* remain = nullptr;
    GeneralStats* general = nullptr;
    ClassStats* gun = nullptr;
};

// ---- the shot cycle -------------------------------------------------------

TEST_F(Combat, AShotIsCountedAbout013SecondsAfterFiringAndTheNextFollowsOnTheNextTick) {
    // Trace over the 30 frames: the shots come on frames 0, 9, 18 and 27 and the counts on frames
    // 8, 17 and 26. The ASSERTs on the sizes must come before the indexing further down.
    auto* attack = Add<AttackAction>("attack");
    StateController* npc = Npc(StateWith("s", {attack}));
    npc->personalTarget = {0, 1.4f, 20};
    npc->SetAiming(true);
    // Frames on which a shot was cast (a tracer appeared) and on which one was counted.
    std::vector<int> fired, counted;
    size_t tracers = 0;
    float shots = 0;
    for (int f = 0; f < 30; ++f) {
        Frame();
        size_t now = Count<ShotTracer>();
        if (now > tracers) fired.push_back(f);
        tracers = now;
        // currentShots is a running total for the burst, so a rise since the last frame marks the
        // frame on which the count was made.
        if (npc->variables.currentShots > shots) counted.push_back(f);
        shots = npc->variables.currentShots;
    }
    ASSERT_GE(fired.size(), 3u);
    ASSERT_GE(counted.size(), 2u);
    EXPECT_EQ(fired[0], 0) << "the first tick fires";
    const float countedAfter = (counted[0] - fired[0]) * kDt;
    // In whole frames these limits admit 8 (0.133 s) and 9 (0.150 s). Seven frames (0.117 s) are
    // too few and ten (0.167 s) too many.
    EXPECT_GE(countedAfter, 0.13f);
    EXPECT_LE(countedAfter, 0.16f);
    EXPECT_EQ(fired[1], counted[0] + 1) << "the tick after the count fires again";
    EXPECT_EQ(fired[2] - fired[1], fired[1] - fired[0]) << "a steady rhythm";
    // Bullets go down with the count and not with the cast, so a shot still waiting to be counted
    // has not been paid for. Three counts leave 27.
    EXPECT_EQ(npc->bullets, 30 - static_cast<int>(counted.size())) << "each counted shot spends one bullet";
}

// Runs one table of weapon, pacing, aim, clock and magazine settings through the same 20 ticks. A
// fresh NPC is made for each row, and the shared gun is changed before it is built.
TEST_F(Combat, TheShotCycleFiresOnlyWhenItShould) {
    struct Case {
        const char* label;
        ClassStats::WeaponType weapon;
        float rate;
        bool aiming;
        float timeScale;
        int bullets;
        size_t expectFired;  // shots cast over 20 ticks
        float expectCounted;
        int expectBullets;
    };
    // The row with 3 shots and 2 counts fixes the rhythm to the frame: shots on 0, 9 and 18,
    // counts on 8 and 17. One frame slower would give shots on 0 and 10 alone. Its magazine must
    // stay at 0 and not go to -2.
    const Case cases[] = {
        {"rate 0 fires every tick and never counts", ClassStats::WeaponType::SHORT, 0, true, 1, 5, 20, 0, 5},
        {"an empty magazine stays at 0 and still fires", ClassStats::WeaponType::LONG, 1, true, 1, 0, 3, 2, 0},
        {"no weapon never fires", ClassStats::WeaponType::NONE, 1, true, 1, 5, 0, 0, 5},
        {"not aiming never fires", ClassStats::WeaponType::LONG, 1, false, 1, 5, 0, 0, 5},
        {"paused never fires", ClassStats::WeaponType::LONG, 1, true, 0, 5, 0, 0, 5},
    };
    int n = 0;
    for (const Case& c : cases) {
        auto* attack = Add<AttackAction>("attack" + std::to_string(n));
        gun->weaponType = c.weapon;
        gun->shotRateFactor = c.rate;
        StateController* npc = Npc(StateWith("s" + std::to_string(n++), {attack}));
        npc->bullets = c.bullets;
        npc->personalTarget = {0, 1.4f, 20};
        npc->SetAiming(c.aiming);
        Time::SetTimeScale(c.timeScale);
        size_t fired = 0;
        for (int f = 0; f < 20; ++f) {
            size_t before = Count<ShotTracer>();
            Frame();
            // Adds the net rise in tracers during the frame. The min matters when old tracers
            // vanish: the sizes are unsigned, so a plain difference such as 2 - 3 would wrap to a
            // huge number.
            fired += Count<ShotTracer>() - std::min(before, Count<ShotTracer>());
        }
        Time::SetTimeScale(1);
        EXPECT_EQ(fired, c.expectFired) << c.label;
        EXPECT_EQ(npc->variables.currentShots, c.expectCounted) << c.label;
        EXPECT_EQ(npc->bullets, c.expectBullets) << c.label;
        EXPECT_TRUE(npc->focusSight) << c.label << ": an attacker keeps its eyes on the target";
        // The timer runs in every row, even when nothing is fired, and follows scaled time: 20
        // ticks give 0.333 s, and a paused clock gives 0.
        EXPECT_NEAR(npc->variables.blindEngageTimer, 20 * kDt * c.timeScale, 1e-4f) << c.label;
        if (c.rate == 0) {
            // With rate 0 the cycle never leaves its starting point, which is why a shot goes out
            // every tick and none gets counted.
            EXPECT_EQ(npc->variables.shotTimer, 0) << c.label;
        }
        // The NPC goes first, so it fires nothing more during the wait. Tracers left from this row
        // would otherwise expire during the next one and hide new shots from the net count.
        Destroy(&npc->Owner());
        engine->Advance(1.5f);  // the effects go
    }
}

TEST_F(Combat, AShotAlreadyFiredIsStillCountedWhilePaused) {
    auto* attack = Add<AttackAction>("attack");
    StateController* npc = Npc(StateWith("s", {attack}));
    npc->personalTarget = {0, 1.4f, 20};
    npc->SetAiming(true);
    // Seven frames leave the shot fired but uncounted, one frame before the count would come with
    // the clock running.
    engine->RunFrames(7, kDt);  // fired, timer at 7/60
    ASSERT_EQ(npc->variables.currentShots, 0);
    ASSERT_GE(npc->variables.shotTimer, 0.1f);
    Time::SetTimeScale(0);
    // The clock adds nothing on this frame, yet the pending shot is counted and the timer returns
    // to 0, the value from which a new shot may go out. The five frames below show that the pause
    // holds that shot back.
    Frame();
    EXPECT_EQ(npc->variables.currentShots, 1);
    EXPECT_EQ(npc->variables.shotTimer, 0);
    size_t tracers = Count<ShotTracer>();
    engine->RunFrames(5, kDt);
    EXPECT_EQ(Count<ShotTracer>(), tracers) << "no new shot while paused";
}

// ---- where shots go and what they leave ---------------------------------------

TEST_F(Combat, AShotWithoutSpreadStrikesThePersonalTargetAndMarksTheWall) {
    SceneObject* wall = Box("Wall", {0, 1, 10}, 0, {6, 2, 1});
    // The wall spans x from -3 to 3 and y from 0 to 2. The point is off its centre, so a shot that
    // merely went straight ahead would land elsewhere and fail.
    const Vector3 aimed{1, 1.2f, 9.5f};  // on the wall's near face
    auto* attack = Add<AttackAction>("attack");
    StateController* npc = Npc(StateWith("s", {attack}));
    npc->personalTarget = aimed;
    npc->SetAiming(true);
    int voices = Voices();
    // One frame is one shot at this pacing, so exactly one hole is expected.
    Frame();
    auto holes = engine->FindObjectsOfType<BulletHole>();
    ASSERT_EQ(holes.size(), 1u);
    Transform& hole = holes[0]->GetTransform();
    // The tolerance is half the hundredth being tested: a hole lying exactly on the surface would
    // be 0.01 away and fail. The sparks below are held to the unshifted point just as tightly.
    EXPECT_NEAR(Vector3::Distance(hole.Position(), aimed + Vector3(0, 0, -0.01f)), 0, 5e-3f)
        << "a hundredth off the surface, at the aimed point";
    EXPECT_NEAR(Vector3::Dot(hole.Up(), Vector3(0, 0, -1)), 1, 1e-4f) << "the decal faces out of the wall";
    ASSERT_NE(engine->Find("Sparks"), nullptr);
    EXPECT_NEAR(Vector3::Distance(engine->Find("Sparks")->GetTransform().Position(), aimed), 0, 5e-3f);
    EXPECT_EQ(MuzzleFlashes(npc), 1u);
    EXPECT_GT(Voices(), voices) << "the shot is heard";
    (void)wall;
}

TEST_F(Combat, SpreadScattersShotsWithinTheErrorRate) {
    // The near face is 9 units from the muzzle and spans x from -6 to 6 and y from 0 to 3. With a
    // scatter under 1.3 around y = 1.4 every shot still meets the wall, which the count of 30
    // holes depends on.
    Box("Wall", {0, 1.5f, 10}, 0, {12, 3, 1});
    gun->shotErrorRate = 0.1f;
    gun->shotRateFactor = 0;  // a shot every tick
    auto* attack = Add<AttackAction>("attack");
    StateController* npc = Npc(StateWith("s", {attack}));
    const Vector3 aimed{0, 1.4f, 9.5f};
    npc->personalTarget = aimed;
    npc->SetAiming(true);
    // Half a second, short enough for the first hole to be there still when the last is made.
    engine->RunFrames(30, kDt);
    auto holes = engine->FindObjectsOfType<BulletHole>();
    ASSERT_EQ(holes.size(), 30u);
    std::set<std::pair<int, int>> spots;
    // The widest error is the diagonal of both axes: 9 x 0.1 x 1.414 is about 1.27, plus the small
    // lift of the decal off the wall.
    float farthest = 0;
    for (BulletHole* h : holes) {
        Vector3 p = h->GetTransform().Position();
        farthest = std::max(farthest, Vector3::Distance(p, aimed));
        // Rounds the position to centimetre cells, so tiny float differences between shots on one
        // spot do not pass for spread.
        spots.insert({static_cast<int>(p.x * 100), static_cast<int>(p.y * 100)});
    }
    // Off by at most 0.1 along each of two axes, over 9 units: under 1.3 units.
    EXPECT_LT(farthest, 1.3f);
    EXPECT_GT(spots.size(), 10u) << "shots do not all land on one spot";
}

TEST_F(Combat, AMissLeavesNoMarkButFlashesAndIsHeard) {
    auto* attack = Add<AttackAction>("attack");
    StateController* npc = Npc(StateWith("s", {attack}));
    npc->personalTarget = {0, 5, 20};  // up into the empty sky
    npc->SetAiming(true);
    int voices = Voices();
    Frame();
    EXPECT_EQ(Count<BulletHole>(), 0u);
    EXPECT_EQ(engine->Find("Sparks"), nullptr);
    EXPECT_EQ(Count<ShotTracer>(), 1u);
    // The tolerance leaves room for the tracer starting half a unit out of the barrel.
    EXPECT_NEAR(engine->FindObjectOfType<ShotTracer>()->Length(), 500, 1.0f) << "a miss flies 500 units";
    EXPECT_GT(Voices(), voices);
}

TEST_F(Combat, TheShotEffectsRemoveThemselves) {
    Box("Wall", {0, 1, 10}, 0, {6, 2, 1});
    auto* attack = Add<AttackAction>("attack");
    StateController* npc = Npc(StateWith("s", {attack}));
    npc->personalTarget = {0, 1.4f, 9.5f};
    npc->SetAiming(true);
    Frame();
    // Swapping in a state without actions stops the shot cycle at once. Otherwise a second shot
    // nine frames later would add its own flash and tracer to the counts timed below.
    npc->currentState = StateWith("quiet", {});  // one shot only
    ASSERT_EQ(MuzzleFlashes(npc), 1u);
    ASSERT_EQ(Count<ShotTracer>(), 1u);
    // Time since the shot: 0.08 s here, 0.13 s after the next step, 1.13 s after the third and
    // 9.13 s at the end. Each effect is checked before and after its life ends, or just after it.
    engine->Advance(0.08f);
    EXPECT_EQ(MuzzleFlashes(npc), 1u) << "the flash lasts a tenth of a second";
    engine->Advance(0.05f);
    EXPECT_EQ(MuzzleFlashes(npc), 0u);
    engine->Advance(1.0f);
    EXPECT_EQ(Count<ShotTracer>(), 0u) << "the tracer is gone once it has flown";
    EXPECT_EQ(engine->Find("Sparks"), nullptr) << "sparks go when burnt out";
    EXPECT_EQ(Count<BulletHole>(), 1u) << "the hole stays a while";
    engine->Advance(8.0f);
    EXPECT_EQ(Count<BulletHole>(), 0u);
}

TEST_F(Combat, ATracerStaysOnItsPathWhenTheGunMoves) {
    auto* attack = Add<AttackAction>("attack");
    StateController* npc = Npc(StateWith("s", {attack}));
    npc->personalTarget = {0, 1.4f, 20};
    npc->SetAiming(true);
    Frame();
    npc->currentState = StateWith("quiet", {});
    ShotTracer* tracer = engine->FindObjectOfType<ShotTracer>();
    ASSERT_NE(tracer, nullptr);
    auto* line = tracer->GetComponent<LineStrip>();
    ASSERT_NE(line, nullptr);
    const Vector3 start = tracer->Start();
    // Five units to the side is far more than the tolerance, so a tracer parented to the muzzle,
    // or redrawn from it each frame, would show up in x.
    npc->GetTransform().SetPosition({5, 0, 0});
    Frame();
    ASSERT_EQ(line->points.size(), 2u);
    for (Vector3 p : line->WorldPoints()) EXPECT_NEAR(p.x, start.x, 1e-4f) << "the streak is where the shot went";
    EXPECT_GT(line->points[1].z, line->points[0].z) << "and flies away from the gun";
    // At most two frames have passed since the shot, so more than 2 units of travel means a speed
    // above 60 units per second. The second point is the leading end.
    EXPECT_GT(line->points[1].z, start.z + 2) << "fast";
}

// ---- damage -------------------------------------------------------------------

TEST_F(Combat, AShotHurtsWhatItStrikesThroughTheNearestHealthManager) {
    // A fighter whose health sits on its root and whose collider is a child.
    SceneObject* enemy = engine->CreateObject("Enemy");
    enemy->GetTransform().SetPosition({0, 0, 10});
    // The health and the struck collider are on different objects, so the hit arrives only if the
    // search climbs from the collider to its parents. The body part reported must still be the
    // child's collider.
    auto* health = enemy->AddComponent<RecordingHealth>();
    SceneObject* chest = engine->CreateObject("Chest", enemy);
    chest->GetTransform().SetLocalPosition({0, 1.2f, 0});
    chest->GetTransform().SetLocalScale({0.6f, 0.8f, 0.4f});
    auto* chestCollider = chest->AddComponent<BoxCollider>();
    auto* attack = Add<AttackAction>("attack");
    StateController* npc = Npc(StateWith("s", {attack}));
    // The kill reason is taken from the owner's name, so the name has to be set before the shot.
    npc->Owner().name = "Rifleman";
    npc->personalTarget = {0, 1.2f, 10};
    npc->SetAiming(true);
    Frame();
    ASSERT_EQ(health->hits.size(), 1u);
    const RecordingHealth::Hit& hit = health->hits[0];
    EXPECT_EQ(hit.origin, &npc->Owner()) << "the NPC is the origin";
    EXPECT_EQ(hit.reason, "Rifleman") << "named before the damage";
    EXPECT_EQ(hit.bodyPart, chestCollider);
    EXPECT_FLOAT_EQ(hit.damage, 12);
    // The chest is centred at z = 10 and 0.4 deep, so its near face is at 9.8.
    EXPECT_NEAR(hit.location.z, 9.8f, 1e-3f) << "where the bullet struck";
    const Vector3 expectedDir = (Vector3(0, 1.2f, 10) - Vector3(0, 1.4f, 0.5f)).Normalized();
    EXPECT_NEAR(Vector3::Distance(hit.direction, expectedDir), 0, 1e-4f);
    EXPECT_EQ(Count<BulletHole>(), 0u) << "flesh takes no bullet hole";
    EXPECT_EQ(engine->Find("Sparks"), nullptr);
}

TEST_F(Combat, CoverStopsTheBullet) {
    SceneObject* enemy = Box("Enemy", {0, 1, 10});
    auto* health = enemy->AddComponent<RecordingHealth>();
    // The top of the cover is at y = 1.5 and its near face at z = 5.8. The line from the muzzle at
    // y = 1.4 down to y = 1 passes there at about y = 1.18, so the cover is in the way.
    SceneObject* cover = Box("Cover", {0, 0.75f, 6}, kCoverLayer, {2, 1.5f, 0.4f});
    auto* attack = Add<AttackAction>("attack");
    StateController* npc = Npc(StateWith("s", {attack}));
    npc->personalTarget = {0, 1, 10};
    npc->SetAiming(true);
    Frame();
    EXPECT_TRUE(health->hits.empty()) << "the bullet ends in the cover";
    auto holes = engine->FindObjectsOfType<BulletHole>();
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_NEAR(holes[0]->GetTransform().Position().z, 5.8f - 0.01f, 1e-3f) << "on the cover's face";
    // Lower the cover out of the line and the same shot gets through.
    cover->GetTransform().SetPosition({0, -5, 6});
    // The cover was moved by hand between frames. Physics has to take over the new position before
    // the next ray, or the old one could still block it.
    Physics::SyncTransforms();
    // Makes the attack ready to fire at once. Without it the cycle would first wait for the
    // earlier shot to be counted, which takes longer than the two frames run here. Two frames are
    // also too few for a second shot.
    npc->variables.shotTimer = 0;
    engine->RunFrames(2, kDt);
    EXPECT_EQ(health->hits.size(), 1u);
}

// ---- the punch ------------------------------------------------------------------

TEST_F(Combat, AnEnemyWithinTwoUnitsIsPunchedAndOneFartherIsChased) {
    struct Case {
        float distance;
        bool punched;
    };
    // The limit is inclusive: exactly 2 units is a punch, a hundredth more is a chase.
    const Case cases[] = {{2.0f, true}, {2.01f, false}};
    int n = 0;
    for (const Case& c : cases) {
        // A new asset for each case, because the cooldown is kept on the action itself. Reused, it
        // would still hold 2 from the punch when the second case expects 0.
        auto* tank = Add<TankAction>("tank" + std::to_string(n));
        StateController* npc = Npc(StateWith("s" + std::to_string(n++), {tank}), {0, 0, 0}, true);
        npc->Owner().name = "Brawler";
        // Centred at ground level and 4 high, so its position is exactly the given distance from
        // the NPC's, with no height difference, while the box still reaches y = 2 and meets the
        // level ray at 1.4.
        SceneObject* enemy = Box("Enemy", {0, 0, c.distance}, 0, {0.6f, 4, 0.6f});
        auto* health = enemy->AddComponent<RecordingHealth>();
        npc->aimTarget = enemy;
        npc->personalTarget = {0, 1.4f, c.distance};
        Frame();
        NavAgent* nav = npc->nav.Get();
        ASSERT_NE(nav, nullptr);
        if (c.punched) {
            ASSERT_EQ(health->hits.size(), 1u) << c.distance;
            const auto& hit = health->hits[0];
            EXPECT_FLOAT_EQ(hit.damage, 50);
            EXPECT_EQ(hit.direction, Vector3::zero());
            EXPECT_EQ(hit.location, Vector3(0, 2, c.distance)) << "the enemy's position raised by 2";
            EXPECT_EQ(hit.bodyPart, enemy->GetComponent<Collider>());
            EXPECT_EQ(hit.origin, &npc->Owner());
            EXPECT_EQ(hit.reason, "Brawler");
            EXPECT_FLOAT_EQ(tank->punchCooldown, 2);
            // A standing puncher has its destination on its own position, a chaser on the enemy's.
            // The slack of 0.2 allows for the point being fitted to the navigation surface.
            EXPECT_LT(Vector3::Distance(nav->Destination(), Vector3(0, 0, 0)), 0.2f) << "a puncher stands";
        } else {
            EXPECT_TRUE(health->hits.empty()) << c.distance;
            EXPECT_FLOAT_EQ(tank->punchCooldown, 0);
            EXPECT_LT(Vector3::Distance(nav->Destination(), Vector3(0, 0, c.distance)), 0.2f) << "a chaser runs";
        }
        Destroy(&npc->Owner());
        Destroy(enemy);
        // Lets the destroyed NPC and enemy leave the scene, so the next case's ray cannot strike
        // them.
        Frame();
    }
}

TEST_F(Combat, APuncherAttendingToNoPointSwingsAtTheEnemyBesideIt) {
    // A brawler that passed through its patrol (which forgets the attended
    // point) and went straight back to the chase on its still-set hurt flag.
    auto* tank = Add<TankAction>("tank");
    StateController* npc = Npc(StateWith("s", {tank}), {0, 0, 0}, true);
    SceneObject* enemy = Box("Enemy", {0, 0, 1.5f}, 0, {0.6f, 4, 0.6f});
    auto* health = enemy->AddComponent<RecordingHealth>();
    npc->aimTarget = enemy;
    // Infinity stands for "no point". A ray cannot be aimed there, so a landed punch shows that
    // the enemy's own position was used instead.
    npc->personalTarget = Vector3::positiveInfinity();
    Frame();
    ASSERT_EQ(health->hits.size(), 1u);
    EXPECT_EQ(health->hits[0].bodyPart, enemy->GetComponent<Collider>());
}

TEST_F(Combat, TheCooldownIsSharedByEveryNpcUsingTheAsset) {
    // Punches landed in 2.5 s: alone every 2 s; two users count the shared
    // cooldown down twice per tick, so they land one every second between them.
    struct Case {
        int npcs;
        size_t expectPunches;
    };
    // Alone, punches land at about 0 s and 2 s, which makes 2. With two users the 2 s run out in
    // one, so they land at about 0, 1 and 2 s, which makes 3 over both enemies together.
    const Case cases[] = {{1, 2}, {2, 3}};
    int n = 0;
    for (const Case& c : cases) {
        auto* tank = Add<TankAction>("tank" + std::to_string(n));
        State* s = StateWith("s" + std::to_string(n++), {tank});
        std::vector<RecordingHealth*> healths;
        std::vector<SceneObject*> made;
        for (int i = 0; i < c.npcs; ++i) {
            // Pairs stand 6 units apart, well beyond the punch's reach of 2, so neither NPC
            // meddles with the other's enemy.
            const float x = i * 6.0f;
            // Both NPCs get the same state and with it the same action object, which is what makes
            // the cooldown shared.
            StateController* npc = Npc(s, {x, 0, 0}, true);
            SceneObject* enemy = Box("Enemy", {x, 0, 1.5f}, 0, {0.6f, 4, 0.6f});
            healths.push_back(enemy->AddComponent<RecordingHealth>());
            npc->aimTarget = enemy;
            npc->personalTarget = {x, 1.4f, 1.5f};
            made.push_back(&npc->Owner());
            made.push_back(enemy);
        }
        engine->Advance(2.5f);
        size_t punches = 0;
        for (auto* h : healths) punches += h->hits.size();
        EXPECT_EQ(punches, c.expectPunches) << c.npcs << " NPCs";
        for (SceneObject* o : made) Destroy(o);
        Frame();
    }
}

// Unlike a bullet, a punch does not look for health further up the hierarchy. The two rows each
// take away one condition and leave the other in place.
TEST_F(Combat, APunchNeedsARayHitAndAHealthManagerOnTheEnemyItself) {
    struct Case {
        const char* label;
        bool healthOnParent;  // the health sits on a parent, not on the enemy
        bool rayBlockedOut;   // the ray is aimed at empty sky
    };
    const Case cases[] = {{"health on a parent", true, false}, {"ray hits nothing", false, true}};
    int n = 0;
    for (const Case& c : cases) {
        auto* tank = Add<TankAction>("tank" + std::to_string(n));
        StateController* npc = Npc(StateWith("s" + std::to_string(n++), {tank}), {0, 0, 0}, true);
        SceneObject* holder = engine->CreateObject("Holder");
        SceneObject* enemy = Box("Enemy", {0, 0, 1.5f}, 0, {0.6f, 4, 0.6f});
        RecordingHealth* health = nullptr;
        if (c.healthOnParent) {
            enemy->GetTransform().SetParent(&holder->GetTransform());
            health = holder->AddComponent<RecordingHealth>();
        } else {
            health = enemy->AddComponent<RecordingHealth>();
        }
        npc->aimTarget = enemy;
        // Aiming 60 units up sends the ray over the enemy although it stands within reach, so
        // distance alone does not land the punch.
        npc->personalTarget = c.rayBlockedOut ? Vector3(0, 60, 1.5f) : Vector3(0, 1.4f, 1.5f);
        Frame();
        EXPECT_TRUE(health->hits.empty()) << c.label;
        // The cooldown starts when the punch is thrown, whatever comes of it, so a failed punch is
        // not tried again on the next tick.
        EXPECT_FLOAT_EQ(tank->punchCooldown, 2) << c.label << ": the cooldown is spent all the same";
        Destroy(&npc->Owner());
        Destroy(holder);
        Destroy(enemy);
        Frame();
    }
}

// ---- bursts ------------------------------------------------------------------------

TEST_F(Combat, ABurstHasHalfTheMaximumToOneLessShots) {
    struct Case {
        int maximumBurst;
        int low, high;
    };
    // Halves are whole numbers: 7 gives 3 to 6 and 2 gives just 1. For 1 and 0 there is no valid
    // range, and the burst is 0 shots, not a negative number.
    const Case cases[] = {{7, 3, 6}, {2, 1, 1}, {1, 0, 0}, {0, 0, 0}};
    auto* attack = Add<AttackAction>("attack");
    auto* tank = Add<TankAction>("tank");
    StateController* npc = Npc(StateWith("s", {}));
    for (const Case& c : cases) {
        npc->maximumBurst = c.maximumBurst;
        std::set<int> seen;
        // Odd turns use the punch action and even ones the attack, so both set-ups are tested.
        // With at most 4 sizes and 200 draws, the chance that one never comes up is negligible.
        for (int i = 0; i < 200; ++i) {
            // Both start from values other than 0, so the checks below prove a reset and not an
            // untouched default.
            npc->variables.currentShots = 4;
            npc->variables.waitInCoverTimer = 3;
            (i % 2 ? static_cast<Action*>(tank) : attack)->OnEnableAction(*npc);
            seen.insert(static_cast<int>(npc->variables.shotsInRound));
            ASSERT_EQ(npc->variables.currentShots, 0);
            ASSERT_EQ(npc->variables.waitInCoverTimer, 0);
        }
        EXPECT_EQ(*seen.begin(), c.low) << c.maximumBurst;
        EXPECT_EQ(*seen.rbegin(), c.high) << c.maximumBurst;
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.high - c.low + 1)) << "every size comes up";
    }
    EXPECT_TRUE(npc->enemyAnimation->PendingAim()) << "a burst asks for an aim";
}

TEST_F(Combat, ABurstSetUpResetsTheShotTriggerAndStandsUp) {
    // A real body, so the animation parameters exist.
    auto* t = engine->Assets().Load<Template>("templates/npc/rifleman");
    ASSERT_NE(t, nullptr);
    SceneObject* npc = Instantiate(t, Vector3::zero(), Quaternion::identity());
    auto* c = npc->GetComponent<StateController>();
    auto* anim = npc->GetComponent<AnimationController>();
    anim->SetTrigger("Shooting");
    anim->SetBool("Crouch", true);
    // No frame runs between setting the parameters and checking them, so the animation has no
    // chance to use up the trigger: it is the set-up call that clears both. The trigger is read
    // back through GetBool.
    Add<AttackAction>("attack")->OnEnableAction(*c);
    EXPECT_FALSE(anim->GetBool("Shooting"));
    EXPECT_FALSE(anim->GetBool("Crouch"));
}

// ---- reload -------------------------------------------------------------------------

TEST_F(Combat, AnEmptyMagazineStartsOneReloadUntilItEnds) {
    auto* reload = Add<ReloadAction>("reload");
    StateController* npc = Npc(StateWith("s", {reload}));
    npc->bullets = 3;
    Frame();
    EXPECT_FALSE(npc->reloading) << "rounds left: no reload";
    npc->bullets = 0;
    int voices = Voices();
    Frame();
    EXPECT_TRUE(npc->reloading);
    // An exact count, since a reload that started again each tick would add a voice every time.
    // The ten frames that follow check the same thing.
    EXPECT_EQ(Voices(), voices + 1) << "the reload is heard once";
    engine->RunFrames(10, kDt);
    EXPECT_EQ(Voices(), voices + 1) << "no second reload while one runs";
    // Called by hand here to end the reload. In the next test the clip's event does it.
    npc->EndReloadWeapon();
    EXPECT_FALSE(npc->reloading);
    // The refill goes back to the 30 from before activation, not to the 3 set during the test.
    EXPECT_EQ(npc->bullets, 30);
}

TEST_F(Combat, TheReloadClipEndsTheReloadOfARealNpc) {
    auto* t = engine->Assets().Load<Template>("templates/npc/rifleman");
    ASSERT_NE(t, nullptr);
    SceneObject* npc = Instantiate(t, Vector3::zero(), Quaternion::identity());
    auto* c = npc->GetComponent<StateController>();
    c->currentState = StateWith("reloading", {Add<ReloadAction>("reload")});
    c->bullets = 0;
    auto* anim = npc->GetComponent<AnimationController>();
    const int upper = anim->GetLayerIndex("UpperBody");
    Frame();
    ASSERT_TRUE(c->reloading);
    bool sawClip = false;
    float took = 0;
    // The 5 s limit turns a reload that never ends into a failed check and not an endless loop.
    while (c->reloading && took < 5) {
        Frame();
        took += kDt;
        // While blending in, the clip is the next state and not yet the current one, so both are
        // looked at. The result is kept across frames because the clip is over by the time it is
        // checked.
        sawClip |= anim->GetCurrentState(upper).IsName("Reload") || anim->GetNextState(upper).IsName("Reload");
    }
    EXPECT_TRUE(sawClip) << "the trigger plays the reload clip";
    EXPECT_FALSE(c->reloading) << "the clip's event ended the reload";
    EXPECT_EQ(c->bullets, c->MagazineSize());
    EXPECT_GT(took, 0.3f) << "not before the clip has played";
}

// ---- watching and the debug aim ----------------------------------------------------

TEST_F(Combat, SpotFocusStandsAndWatchesThePoint) {
    auto* watch = Add<SpotFocusAction>("watch");
    StateController* npc = Npc(StateWith("s", {watch}), {0, 0, 0}, true);
    npc->personalTarget = {4, 0, 4};
    Frame();
    // The agent is given the point as its destination but no speed, so it has somewhere to attend
    // to and stays where it is. The second of simulated time below confirms it.
    EXPECT_EQ(npc->nav->speed, 0);
    EXPECT_LT(Vector3::Distance(npc->nav->Destination(), npc->personalTarget), 0.2f);
    const Vector3 standing = npc->GetTransform().Position();
    engine->Advance(1.0f);
    EXPECT_LT(Vector3::Distance(npc->GetTransform().Position(), standing), 1e-3f) << "it does not walk there";
}

TEST_F(Combat, DebugAimLooksAheadThenFollowsAHeardEnemy) {
    auto* debugAim = Add<DebugAimAction>("debug_aim");
    // Nothing in this test assigns the decision, so the action has to bring its own.
    ASSERT_NE(debugAim->hearDecision, nullptr);
    StateController* npc = Npc(StateWith("s", {debugAim}), {1, 0, 2});
    npc->perceptionRadius = 8;
    SceneObject* enemy = engine->CreateObject("Enemy");
    enemy->GetTransform().SetPosition({-3, 0, 7});
    enemy->AddComponent<HealthManager>();
    npc->aimTarget = enemy;
    debugAim->OnEnableAction(*npc);
    // The NPC is at z = 2 facing +z, and its radius of 8 puts the point at z = 10.
    EXPECT_EQ(npc->personalTarget, Vector3(1, 0, 10)) << "a perception radius ahead";
    EXPECT_TRUE(npc->enemyAnimation->PendingAim());
    Frame();
    EXPECT_FALSE(npc->targetInSight) << "nothing heard yet";
    // The alert comes from a place unlike the enemy's position, so the target checked below shows
    // which of the two was used. The enemy is about 6.4 units away, inside the radius of 8.
    npc->AlertCallback({9, 9, 9});
    ASSERT_TRUE(npc->variables.hearAlert);
    Frame();
    EXPECT_TRUE(npc->targetInSight);
    EXPECT_TRUE(npc->focusSight);
    EXPECT_EQ(npc->personalTarget, Vector3(-3, 0, 7)) << "the enemy, not where the alert came from";
    EXPECT_FALSE(npc->variables.hearAlert) << "the alert is consumed";
    auto lines = DebugAimAction::AimLines(*npc);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].to, Vector3(-3, 0, 7));
}

// ---- a real fight ----------------------------------------------------------------------

TEST_F(Combat, ARiflemanAimsAndShootsAnotherNpc) {
    auto* t = engine->Assets().Load<Template>("templates/npc/rifleman");
    auto* target = engine->Assets().Load<Template>("templates/npc/pistol_fighter");
    ASSERT_TRUE(t && target);
    SceneObject* shooter = Instantiate(t, Vector3::zero(), Quaternion::identity());
    SceneObject* enemy = Instantiate(target, Vector3(0, 0, 8), Quaternion::identity());
    auto* c = shooter->GetComponent<StateController>();
    auto* enemyHealth = enemy->GetComponent<EnemyHealth>();
    // Replaces the state the template came with, so the attack is the only action deciding what
    // the NPC does.
    c->currentState = StateWith("attack", {Add<AttackAction>("attack")});
    c->aimTarget = enemy;
    c->personalTarget = enemy->GetTransform().Position();  // as the senses leave it
    // Setting currentState directly does not run the enable step, so it is called here. Without
    // its request the body would not raise the aim, and an NPC that is not aiming does not fire.
    c->currentState->OnEnableActions(*c);  // the burst set-up asks for the aim
    const float before = enemyHealth->health;
    engine->Advance(1.5f);
    EXPECT_TRUE(c->Aiming()) << "the body raised the aim";
    // At least four shots must have been counted, so this proves a running cycle and not one lucky
    // shot. The time includes raising the aim.
    EXPECT_LT(c->bullets, c->MagazineSize() - 3) << "it fired and counted shots";
    EXPECT_LT(enemyHealth->health, before) << "the bullets reached the enemy";
    EXPECT_EQ(enemyHealth->KillReason(), "Rifleman");
    // Shot effects are placed along minus the muzzle's right axis (the
    // tracer starts half a unit out of the barrel): that axis points back
    // along the barrel, whatever the pose.
    SceneObject* muzzle = shooter->GetComponent<EnemyAnimation>()->gunMuzzle.Get();
    ASSERT_NE(muzzle, nullptr);
    const Vector3 barrel = muzzle->Parent()->GetTransform().Forward();
    // The limit of 0.999 allows an error of about 2.6 degrees.
    EXPECT_GT(Vector3::Dot(-muzzle->GetTransform().Right(), barrel), 0.999f);
    // The flash bursts out of the barrel.
    SceneObject* flash = nullptr;
    // A flash lasts a tenth of a second, so there may be none at this moment. The loop waits up to
    // 20 frames for the next shot.
    for (int f = 0; f < 20 && !flash; ++f) {
        Frame();
        flash = muzzle->FindChild("Muzzle Flash");
    }
    ASSERT_NE(flash, nullptr);
    auto* burst = flash->GetComponentInChildren<ParticleEffect>();
    ASSERT_NE(burst, nullptr);
    // The particles' forward axis must follow the barrel although the muzzle itself points its
    // right axis backwards, so the flash has to be turned when it is placed.
    EXPECT_GT(Vector3::Dot(burst->GetTransform().Forward(), barrel), 0.999f);
}

}  // namespace
