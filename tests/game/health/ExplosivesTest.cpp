/*
 * Runs explosive, hazardous and breakable props through short simulated spells and checks when
 * they go off, whom they hurt and how often. Place creates a prop from its template, and Target
 * builds a static object whose HitLog keeps every damage call, so a blast is read back as a list
 * of hits. Some tests call a component's handler directly, others leave it to physics. Time moves
 * only through Frames and Advance, and many checks depend on delays and cooldowns, so the length
 * and order of those steps matter.
 */
#include "health/BreakableHealth.h"
#include "health/CollideDamage.h"
#include "health/CollideExplode.h"
#include "health/Fan.h"
#include "health/Mine.h"
#include "health/RedBarrel.h"
#include "health/SyringeBomb.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "spawner/ObjectForSpawn.h"
#include "support/SpawnerRig.h"

namespace {
// Records every hit it takes.
class HitLog : public HealthManager {
public:
    // Both lists grow together, so the same index in each belongs to the same hit.
    std::vector<float> hits;
    std::vector<Vector3> directions;
    // The base method is not called, so a target loses no health and can be hit any number of
    // times.
    void TakeDamage(Vector3, Vector3 direction, float damage, Collider*, SceneObject*) override {
        hits.push_back(damage);
        directions.push_back(direction);
    }
};

class Explosives : public SpawnerRig {
protected:
    void SetUp() override {
        SpawnerRig::SetUp();
        SceneObject* ground = engine->CreateObject("Ground");
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        // The top of this box lies at y = 0, which is why props are placed slightly above zero.
        ground->GetTransform().SetLocalScale({200, 1, 200});
        ground->AddComponent<BoxCollider>();
    }
    SceneObject* Place(const std::string& id, Vector3 at) {
        auto* t = engine->Assets().Load<Template>("templates/props/" + id);
        EXPECT_NE(t, nullptr) << id;
        return Instantiate(t, at, Quaternion::identity());
    }
    // A static target with health and one collider per offset.
    HitLog* Target(Vector3 at, std::vector<Vector3> colliders = {{0, 0, 0}}) {
        SceneObject* o = engine->CreateObject("Target");
        o->GetTransform().SetPosition(at);
        for (auto c : colliders) {
            // The colliders sit on child objects and the HitLog on their parent, so damage has to
            // find its way up from the collider that was reached.
            SceneObject* part = engine->CreateObject("Part", o);
            part->GetTransform().SetLocalPosition(c);
            part->AddComponent<BoxCollider>();
        }
        return o->AddComponent<HitLog>();
    }
    void Hit(SceneObject* o) {
        o->SendMessageUpwards("HitCallback", HealthManager::DamageInfo(o->GetTransform().Position(), {}, 1, nullptr, nullptr));
    }
    void Frames(int n) { engine->RunFrames(n, 1.0f / 60.0f); }
};

TEST_F(Explosives, ARowOfBarrelsGoesOffInTenthOfASecondSteps) {
    std::vector<RedBarrel*> row;
    // The barrels stand 3 apart, at x = 0 to 12. Only the first one is hit; the others have to be
    // set off by their neighbours, each adding its own delay of 0.1 s.
    for (int i = 0; i < 5; ++i) row.push_back(Place("red_barrel", {i * 3.0f, 0.6f, 0})->GetComponent<RedBarrel>());
    Frames(2);
    double start = engine->GameTime();
    Hit(&row[0]->Owner());
    // -1 marks a barrel that has not gone off, so only the first frame with explode set is
    // recorded. A barrel that never explodes keeps -1 and fails the check below: barrel 0 is due
    // at 0.1 s and barrel 4 at 0.5 s. The tolerance of 0.02 is a little more than one frame.
    std::vector<double> when(row.size(), -1);
    for (int f = 0; f < 60; ++f) {
        Frames(1);
        for (size_t i = 0; i < row.size(); ++i)
            if (when[i] < 0 && row[i]->explode) when[i] = engine->GameTime() - start;
    }
    for (size_t i = 0; i < row.size(); ++i) EXPECT_NEAR(when[i], 0.1 * (i + 1), 0.02) << "barrel " << i;
    // Each is removed 2 s after its explosion.
    Ref<SceneObject> first(&row[0]->Owner());
    // The loop above took 1 s, so this ends about 2.2 s after the hit. The first barrel exploded
    // at about 0.1 s and is due to go at 2.1 s. The Ref then reads as false.
    engine->Advance(1.2f);
    EXPECT_FALSE(first);
}

TEST_F(Explosives, ABarrelHitTwiceExplodesOnceAndGoesInert) {
    SceneObject* b = Place("red_barrel", {0, 0.6f, 0});
    HitLog* near = Target({2, 0.5f, 0});
    Frames(2);
    Hit(b);
    Frames(2);
    // Two frames are about 0.03 s, so the second hit lands while the first one's delay of 0.1 s is
    // still running.
    Hit(b);
    engine->Advance(0.5f);
    EXPECT_EQ(near->hits.size(), 1u);
    EXPECT_EQ(near->hits[0], 50.0f);
    EXPECT_NEAR(near->directions[0].x, 1.0f, 0.05f);
    auto* barrel = b->GetComponent<RedBarrel>();
    EXPECT_TRUE(barrel->explode);
    // About half a second after the hit the barrel still exists, as its removal comes later, but
    // it no longer moves and its visible part is switched off.
    EXPECT_TRUE(b->GetComponent<PhysicsBody>()->IsKinematic());
    EXPECT_FALSE(barrel->renderer->Owner().ActiveSelf());
}

TEST_F(Explosives, EachColliderInRangeTakesItsOwnHit) {
    HitLog* npc = Target({0, 1, 2}, {{0, 0, 0}, {0, 1, 0}, {0, -0.8f, 0}});
    SceneObject* b = Place("red_barrel", {0, 0.6f, 0});
    Frames(2);
    // Called directly, the explosion happens inside the call, so the hits can be counted without
    // running another frame.
    b->GetComponent<RedBarrel>()->Explode();
    EXPECT_EQ(npc->hits.size(), 3u);
    EXPECT_EQ(npc->KillReason(), "null");
}

TEST_F(Explosives, MineIgnoresBarrelsPreviewsAndFrozenMinesButNotOthers) {
    SceneObject* mine = Place("mine", {0, 0.1f, 0});
    auto* charge = mine->GetComponent<RedBarrel>();
    auto* m = mine->GetComponent<Mine>();
    Frames(2);
    SceneObject* barrel = Place("red_barrel", {5, 0.6f, 0});
    // The handler is given the collider by hand. The barrel stands 5 away, so nothing but this
    // call could set off the mine.
    m->OnTriggerBegin(*barrel->GetComponent<Collider>());
    EXPECT_FALSE(charge->explode);
    SceneObject* otherMine = Place("mine", {8, 0.1f, 0});
    m->OnTriggerBegin(*otherMine->GetComponent<Collider>());
    EXPECT_FALSE(charge->explode);

    HitLog* walker = Target({-6, 0.5f, 0});
    Collider* walkerCollider = walker->Owner().FindChild("Part")->GetComponent<Collider>();
    mine->GetComponent<ObjectForSpawn>()->SetPreview(true);  // a preview (or frozen) mine is kinematic
    m->OnTriggerBegin(*walkerCollider);
    EXPECT_FALSE(charge->explode);
    mine->GetComponent<ObjectForSpawn>()->SetPreview(false);
    // Cleared so that the line naming the struck part and its parent can only come from the next
    // trigger.
    log.Clear();
    m->OnTriggerBegin(*walkerCollider);
    EXPECT_TRUE(charge->explode);  // at once, no delay
    EXPECT_TRUE(log.Contains("Part Target", LogLevel::Info));
}

TEST_F(Explosives, MineGoesOffWhenSomethingWithHealthDropsIntoIt) {
    SceneObject* mine = Place("mine", {0, 0.1f, 0});
    engine->Advance(0.5f);
    // Here physics itself has to report the contact. A fall of about 2 units takes less than 0.7 s
    // under normal gravity, so one second is enough.
    SceneObject* crate = Place("breakable_crate", {0, 2.0f, 0});
    (void)crate;
    engine->Advance(1.0f);
    EXPECT_TRUE(mine->GetComponent<RedBarrel>()->explode);
}

TEST_F(Explosives, ImpactBombArmsExplodesAndRearms) {
    SceneObject* bomb = Place("impact_bomb", {0, 3, 0});
    auto* ce = bomb->GetComponent<CollideExplode>();
    // explode doubles as the disarmed flag: while it is true, calls to Damage are ignored.
    EXPECT_TRUE(ce->explode);  // disarmed at creation
    HitLog* near = Target({0, 0.5f, 3});
    Frames(1);
    ce->Damage();  // still disarmed: ignored
    engine->Advance(0.12f);
    EXPECT_FALSE(ce->explode);  // armed after 0.1 s
    ce->Damage();
    ce->Damage();  // bounces within the cooldown count once
    engine->Advance(0.15f);
    ASSERT_EQ(near->hits.size(), 1u);
    EXPECT_EQ(near->hits[0], 35.0f);
    EXPECT_EQ(near->directions[0], Vector3::up());
    ce->Damage();
    // Counted from the accepted Damage call, this reaches 0.65 s and the next step 1.25 s. The
    // explosion came at most 0.15 s after that call, so the first check falls inside the 1 s pause
    // and the second one after it.
    engine->Advance(0.5f);
    EXPECT_EQ(near->hits.size(), 1u);  // disarmed until 1 s after the explosion
    engine->Advance(0.6f);
    EXPECT_FALSE(ce->explode);
    ce->Damage();
    engine->Advance(0.15f);
    EXPECT_EQ(near->hits.size(), 2u);
    EXPECT_TRUE(bomb->IsAlive());  // never removed
}

TEST_F(Explosives, SyringeBombCountsHitsWithItsCooldown) {
    SceneObject* bomb = Place("syringe_bomb", {0, 0.5f, 0});
    auto* sb = bomb->GetComponent<SyringeBomb>();
    HitLog* near = Target({0, 0.5f, 3});
    Frames(2);
    // syringeUses counts down. This use brings it to 2, the one 0.05 s later is ignored, the one
    // at 0.15 s brings it to 1, and the one at 0.3 s sets off the bomb within the call.
    sb->AddSyringeUse();
    engine->Advance(0.05f);
    sb->AddSyringeUse();  // 0.05 s later: not counted
    EXPECT_EQ(sb->syringeUses, 2);
    engine->Advance(0.1f);
    sb->AddSyringeUse();
    engine->Advance(0.15f);
    EXPECT_FALSE(sb->explode);
    sb->AddSyringeUse();  // the third counted hit
    EXPECT_TRUE(sb->explode);
    EXPECT_EQ(near->hits.size(), 1u);
    engine->Advance(0.2f);
    sb->AddSyringeUse();
    EXPECT_EQ(near->hits.size(), 1u);  // never again

    SceneObject* primed = Place("syringe_bomb", {20, 0.5f, 0});
    // A counter already at zero does not set off the bomb by itself; the next use does.
    primed->GetComponent<SyringeBomb>()->syringeUses = 0;
    primed->GetComponent<SyringeBomb>()->AddSyringeUse();
    EXPECT_TRUE(primed->GetComponent<SyringeBomb>()->explode);
}

TEST_F(Explosives, ImpactHazardThresholds) {
    SceneObject* ball = Place("wrecking_ball", {0, 5, 0});
    auto* hazard = ball->GetComponent<CollideDamage>();
    auto* body = ball->GetComponent<PhysicsBody>();
    HitLog* victim = Target({0, 5, 1});
    Collider* struck = victim->Owner().FindChild("Part")->GetComponent<Collider>();
    auto collide = [&](float speed) {
        // The speed is set anew before each call because the damage depends on it. The collision
        // is built by hand, with its contact on the target's near face at z = 0.5.
        body->SetKinematic(false);
        body->SetVelocity({0, 0, speed});
        Collision c(*struck, nullptr, struck->Owner());
        c.contacts.push_back({{0, 5, 0.5f}, {0, 0, -1}, 0, ball->GetComponent<Collider>(), struck});
        hazard->OnCollisionBegin(c);
    };
    Frames(1);
    collide(12);  // within the first 0.1 s: harmless
    EXPECT_TRUE(victim->hits.empty());
    engine->Advance(0.15f);
    struct Case {
        float speed;
        size_t hits;
        float damage;
    } cases[] = {{1.9f, 0, 0}, {12.0f, 1, 6.0f}, {2.0f, 2, 1.0f}};
    // Below a speed of 2 nothing happens; from 2 on, the damage is half the speed, so 12 gives 6
    // and 2 gives 1. The hits column is a running total over the cases, not a count for each.
    for (auto& c : cases) {
        collide(c.speed);
        ASSERT_EQ(victim->hits.size(), c.hits) << c.speed;
        if (c.hits) {
            EXPECT_NEAR(victim->hits.back(), c.damage, 1e-4f) << c.speed;
        }
    }
    EXPECT_EQ(victim->KillReason(), "Spiked Wrecking Ball");
    // From the hazard towards the contact point, unit length.
    Vector3 expected = (Vector3{0, 5, 0.5f} - ball->GetTransform().Position()).Normalized();
    EXPECT_NEAR(Vector3::Dot(victim->directions.back(), expected), 1.0f, 1e-4f);

    // Without a body the damage is always 10.
    hazard->rgb = nullptr;
    collide(0.5f);
    EXPECT_EQ(victim->hits.back(), 10.0f);
}

TEST_F(Explosives, ABreakableBreaksOnceAndItsEffectSurvives) {
    SceneObject* crate = Place("breakable_crate", {0, 0.5f, 0});
    auto* health = crate->GetComponent<BreakableHealth>();
    // Both references are taken while the crate is whole, so they can show afterwards which object
    // is gone and which remains.
    Ref<ParticleEffect> effect(health->particle.Get());
    Ref<SceneObject> ref(crate);
    Frames(2);
    health->TakeDamage({}, {}, -15, nullptr, nullptr);  // negative damage heals it
    EXPECT_EQ(health->health, 75.0f);
    health->Heal(50);  // props cannot be healed
    EXPECT_EQ(health->health, 75.0f);
    // 80 is more than the 75 left, so this call breaks the crate. The crate stays alive until the
    // frame ends, so the next call still reaches it and must not break it again.
    health->TakeDamage({}, {1, 0, 0}, 80, nullptr, nullptr);
    health->TakeDamage({}, {1, 0, 0}, 10, nullptr, nullptr);  // again in the same frame
    EXPECT_TRUE(ref);
    Frames(1);
    EXPECT_FALSE(ref);
    ASSERT_TRUE(effect);
    // The effect has been detached from the crate; as its child it would have been removed along
    // with it.
    EXPECT_EQ(effect->Owner().Parent(), nullptr);
    EXPECT_TRUE(effect->IsAlive());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(Explosives, HealDoesNothingOnBarrels) {
    SceneObject* b = Place("red_barrel", {0, 0.6f, 0});
    auto* barrel = b->GetComponent<RedBarrel>();
    barrel->Heal(100);
    EXPECT_FALSE(barrel->explode);
    EXPECT_FALSE(barrel->dead);
}

TEST_F(Explosives, FanTurnsByItsStepEveryFrame) {
    SceneObject* fan = Place("industrial_fan", {0, 1, 0});
    Transform& rotor = fan->FindChild("Rotor")->GetTransform();
    Frames(1);
    float before = rotor.LocalEulerAngles().z;
    Frames(3);
    // Three frames at 14 degrees each make 42. DeltaAngle takes the short way round, so a turn
    // from 350 to 32 also counts as 42.
    EXPECT_NEAR(Mathf::DeltaAngle(before, rotor.LocalEulerAngles().z), 42.0f, 0.5f);
}
}  // namespace
