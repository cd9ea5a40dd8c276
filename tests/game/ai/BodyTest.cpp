// The NPC body: the template readied at load, hits, head shots, the flinch,
// the health bar, death as a ragdoll, and step sounds.
#include "ai/BodyRigging.h"
#include "ai/optimizer/BotOptimizer.h"
#include "ai/EnemyAnimation.h"
#include "ai/EnemyFootsteps.h"
#include "ai/EnemyHealth.h"
#include "ai/GroupManager.h"
#include "ai/HealthBillboardManager.h"
#include "ai/StateController.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/HumanoidRig.h"
#include "platform/audio/AudioSystem.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavTypes.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderTypes.h"
#include "game/ContentTextures.h"
#include "support/NpcWorld.h"

#include <cmath>

using namespace EnemyAI;

namespace {
// Counts the head-shot notices that reach the game controller.
class HeadShotCounter : public Component {
public:
    int count = 0;
    // Only the head-shot notice is counted; any other name goes on to the base class, so the
    // component still answers messages as a plain one would.
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override {
        if (name == "HeadShotCallback") {
            ++count;
            return true;
        }
        return Component::ReceiveMessage(name, arg);
    }
};

// Fixture for tests on NPCs built from the real templates. Each test gets a fresh world with a
// camera, a tagged game controller and the counter hanging on it, then spawns what it needs.
class Body : public NpcWorld {
protected:
    // The world, the camera and the tagged controller are all in place before a test spawns its
    // first NPC, so whatever the NPC looks up while it is created can be found.
    void SetUp() override {
        GameFixture::SetUp();
        SetUpWorld(40);
        SceneObject* cam = engine->CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->GetTransform().SetPosition({0, 1.6f, -6});
        cam->AddComponent<Camera>();
        gameController = engine->CreateObject("GameController");
        gameController->SetTag("GameController");
        gameController->AddComponent<GroupManager>();
        headShots = gameController->AddComponent<HeadShotCounter>();
    }
    // EXPECT_NE does not leave the function, so a template that fails to load records a failure
    // and then gives null instead of reaching Instantiate.
    SceneObject* Spawn(const std::string& kind, Vector3 at = {}) {
        auto* t = engine->Assets().Load<Template>("templates/npc/" + kind);
        EXPECT_NE(t, nullptr) << kind;
        return t ? Instantiate(t, at, Quaternion::identity()) : nullptr;
    }
    // Gives null when the rig, the bone or the collider is missing, so a test can assert on the
    // result before it uses it.
    Collider* BoneCollider(SceneObject* npc, HumanBone b) {
        auto* rig = npc->GetComponent<HumanoidRig>();
        SceneObject* bone = rig ? rig->Bone(b) : nullptr;
        return bone ? bone->GetComponent<Collider>() : nullptr;
    }
    // Fixed steps of a sixtieth of a second: 6 frames are 0.1 s and 30 are half a second, whatever
    // the speed of the machine.
    void Frames(int n) { engine->RunFrames(n, 1.0f / 60.0f); }
    SceneObject* gameController = nullptr;
    HeadShotCounter* headShots = nullptr;
};

TEST_F(Body, ASpawnedNpcHasItsRagdollGunAndBarReady) {
    SceneObject* npc = Spawn("rifleman");
    ASSERT_NE(npc, nullptr);
    auto* rig = npc->GetComponent<HumanoidRig>();
    // An ASSERT, because the rig is dereferenced further down; the pointer is tested before
    // HasBones is called on it.
    ASSERT_TRUE(rig && rig->HasBones());
    auto bodies = npc->GetComponentsInChildren<PhysicsBody>(true);
    EXPECT_GE(bodies.size(), 11u);
    for (PhysicsBody* b : bodies) EXPECT_TRUE(b->IsKinematic()) << b->Owner().name << " is inert while alive";
    EXPECT_NE(BoneCollider(npc, HumanBone::Head), nullptr);
    auto* anim = npc->GetComponent<EnemyAnimation>();
    ASSERT_NE(anim, nullptr);
    ASSERT_NE(anim->gunMuzzle.Get(), nullptr) << "the muzzle is found under the right hand";
    // Two levels up: the muzzle's parent is the gun, and the gun's parent is the hand bone.
    EXPECT_EQ(anim->gunMuzzle->Parent()->Parent(), rig->Bone(HumanBone::RightHand));
    // The controller adds an EnemyAnimation when it finds none, so the count shows that the NPC
    // did not end up with two.
    EXPECT_EQ(npc->GetComponents<EnemyAnimation>().size(), 1u);
    auto* controller = npc->GetComponent<StateController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->MagazineSize(), 30);
    EXPECT_EQ(npc->GetComponent<AnimationController>()->GetInteger("Weapon"), 2) << "a rifle is a long weapon";
    auto* health = npc->GetComponent<EnemyHealth>();
    ASSERT_NE(health->HealthBarObject(), nullptr);
    // The bar already exists at spawn but is checked for being hidden only after one frame has
    // run.
    Frames(1);
    EXPECT_FALSE(health->HealthBarObject()->ActiveSelf()) << "the bar hides until the first hit";
    SceneObject* brawler = Spawn("brawler", {3, 0, 0});
    EXPECT_EQ(brawler->GetComponent<EnemyAnimation>()->gunMuzzle.Get(), nullptr) << "a brawler holds no gun";
}

TEST_F(Body, AHeadShotCountsTenfoldAndSendsOneNotice) {
    SceneObject* npc = Spawn("rifleman");
    auto* health = npc->GetComponent<EnemyHealth>();
    // Raised so that the NPC survives: the head shot takes 20 x 10 = 200 and leaves 100, enough
    // for the two plain hits of 20 that follow.
    health->health = 300;
    Frames(1);
    Collider* head = BoneCollider(npc, HumanBone::Head);
    ASSERT_NE(head, nullptr);
    health->TakeDamage(head->GetTransform().Position(), {0, 0, 1}, 20, head, nullptr);
    EXPECT_FLOAT_EQ(health->health, 100);
    EXPECT_EQ(headShots->count, 1);
    Collider* chest = BoneCollider(npc, HumanBone::Chest);
    health->TakeDamage(chest->GetTransform().Position(), {0, 0, 1}, 20, chest, nullptr);
    EXPECT_FLOAT_EQ(health->health, 80) << "a body hit counts once";
    // The null collider must be accepted and must not be taken for the head: 80 - 20 = 60, and the
    // notice count stays at 1.
    health->TakeDamage({}, {0, 0, 1}, 20, nullptr, nullptr);
    EXPECT_FLOAT_EQ(health->health, 60) << "a hit without a body part (an explosion) is never a head shot";
    EXPECT_EQ(headShots->count, 1);
}

TEST_F(Body, AHitFlinchesOnlyFromRest) {
    SceneObject* npc = Spawn("pistol_fighter");
    auto* health = npc->GetComponent<EnemyHealth>();
    auto* anim = npc->GetComponent<AnimationController>();
    Frames(2);
    health->TakeDamage({}, {0, 0, 1}, 5, nullptr, nullptr);
    EXPECT_TRUE(anim->GetBool("Hit"));
    // A tenth of a second, in which the animator enters the flinch and clears the flag that asked
    // for it.
    Frames(6);
    // Both asserts are preconditions. If the flinch had not begun, or the flag were still set from
    // the first hit, the last check would say nothing about the second hit.
    ASSERT_TRUE(anim->GetCurrentState(3).IsName("Hit"));
    ASSERT_FALSE(anim->GetBool("Hit"));
    health->TakeDamage({}, {0, 0, 1}, 5, nullptr, nullptr);
    EXPECT_FALSE(anim->GetBool("Hit")) << "a hit during a flinch does not start another";
}

TEST_F(Body, AHitTurnsTheNpcOnItsCurrentEnemyAndAlertsIt) {
    SceneObject* npc = Spawn("rifleman");
    auto* controller = npc->GetComponent<StateController>();
    SceneObject* enemy = engine->CreateObject("Enemy");
    enemy->GetTransform().SetPosition({5, 0, 5});
    controller->aimTarget = enemy;
    npc->GetComponent<EnemyHealth>()->TakeDamage({}, {0, 0, 1}, 5, nullptr, nullptr);
    EXPECT_TRUE(controller->variables.feelAlert);
    // The hit was given at the origin, yet the target is (5, 0, 5): it is read from the current
    // enemy's position, not worked out from the hit.
    EXPECT_EQ(controller->personalTarget, Vector3(5, 0, 5));
}

TEST_F(Body, DeathComesOnceAsARagdollAndTheBodyGoesFiveSecondsLater) {
    SceneObject* npc = Spawn("rifleman");
    // A Ref reads as null once its object is destroyed, which a raw pointer cannot show; the body,
    // the gun and the bar are all followed this way.
    Ref<SceneObject> ref = npc;
    auto* health = npc->GetComponent<EnemyHealth>();
    // Taken before the killing hit, since the EnemyAnimation that leads to the gun is itself
    // removed by death.
    Ref<SceneObject> gun = npc->GetComponent<EnemyAnimation>()->gunMuzzle->Parent();
    Ref<SceneObject> bar = health->HealthBarObject();
    Frames(1);
    Collider* chest = BoneCollider(npc, HumanBone::Chest);
    health->TakeDamage(chest->GetTransform().Position(), {0, 0, 1}, 150, chest, nullptr);
    EXPECT_TRUE(health->dead);
    // The components are looked for after a frame has passed, while the dead flag is already set
    // when TakeDamage returns.
    Frames(1);
    EXPECT_EQ(npc->GetComponent<StateController>(), nullptr);
    EXPECT_EQ(npc->GetComponent<EnemyAnimation>(), nullptr);
    EXPECT_EQ(npc->GetComponent<NavAgent>(), nullptr);
    EXPECT_EQ(npc->GetComponent<BotOptimizer>(), nullptr);
    // The health component has to outlive the others, because the corpse still takes hits through
    // it below.
    EXPECT_NE(npc->GetComponent<EnemyHealth>(), nullptr);
    EXPECT_FALSE(npc->GetComponent<AnimationController>()->Enabled());
    EXPECT_EQ(gun.Get(), nullptr);
    EXPECT_EQ(bar.Get(), nullptr);
    // No longer kinematic, so the physics now moves the limbs; while the NPC lived, the same
    // bodies were inert.
    for (PhysicsBody* b : npc->GetComponentsInChildren<PhysicsBody>(true)) EXPECT_FALSE(b->IsKinematic());
    // A later hit on the corpse pushes the limb and kills nothing again.
    PhysicsBody* limb = chest->AttachedBody();
    ASSERT_NE(limb, nullptr);
    // The ragdoll is already moving from its death, so the push is measured as a change in
    // velocity and not as the velocity itself.
    Vector3 before = limb->Velocity();
    health->TakeDamage(chest->GetTransform().Position(), {1, 0, 0}, 10, chest, nullptr);
    Frames(1);
    EXPECT_GT(limb->Velocity().x - before.x, 0.5f);
    // Two frames have passed since death, so this reaches about 4.83 s, just short of five; the
    // next 0.3 s goes past it to about 5.13 s.
    engine->Advance(4.8f);
    EXPECT_NE(ref.Get(), nullptr);
    engine->Advance(0.3f);
    EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(Body, TheHealthBarHoldsFadesAndHides) {
    SceneObject* npc = Spawn("rifleman");
    auto* health = npc->GetComponent<EnemyHealth>();
    Frames(1);
    SceneObject* barObj = health->HealthBarObject();
    // Looks the material up again on each call, so every check reads the alpha of that moment.
    auto alpha = [&] { return barObj->FindChild("HUD")->GetComponent<MeshRenderer>()->Material()->MainColor().a; };
    health->TakeDamage({}, {0, 0, 1}, 10, nullptr, nullptr);
    ASSERT_TRUE(barObj->ActiveSelf());
    engine->Advance(0.9f);
    EXPECT_FLOAT_EQ(alpha(), 1.0f) << "full for the first half";
    // Now 1.5 s after the hit. The bar is full for one second and fades over the next, so about
    // half the alpha is left.
    engine->Advance(0.6f);
    EXPECT_NEAR(alpha(), 0.5f, 0.1f) << "halfway through the fade";
    health->TakeDamage({}, {0, 0, 1}, 10, nullptr, nullptr);
    EXPECT_FLOAT_EQ(alpha(), 1.0f) << "a second hit restores it";
    // Counted from the second hit, which restarted the two seconds; the bar must be hidden again
    // after them.
    engine->Advance(2.05f);
    EXPECT_FALSE(barObj->ActiveSelf());
    // The bar shows what is left.
    SceneObject* level = barObj->FindChild("Bar");
    // Two hits of 10 leave 80 of 100, and a full bar is 0.8 wide, so the scale is 0.64. The
    // product starts with a float, so 80 / 100 is never an integer division.
    EXPECT_NEAR(level->GetTransform().LocalScale().x, 0.8f * 80 / 100, 1e-4f);
}

TEST_F(Body, HealingStopsAtTheMaximum) {
    SceneObject* npc = Spawn("brawler");
    auto* health = npc->GetComponent<EnemyHealth>();
    // Read from the spawned NPC, so the test holds whatever health the template gives.
    const float full = health->health;
    health->TakeDamage({}, {0, 0, 1}, 20, nullptr, nullptr);
    // More than the 20 just lost: without the cap the health would end 30 above the maximum.
    health->Heal(50);
    EXPECT_FLOAT_EQ(health->health, full);
}

TEST_F(Body, ARequestedAimStartsOnlyOnceTheNpcFacesItsTargetWithinTheDeadZone) {
    struct Case {
        float degreesOff;
        bool aims;
    };
    // The pairs lie on either side of the dead zone's edge, which must fall between 4 and 6
    // degrees, and the signs check that it is the same to the left and the right.
    const Case cases[] = {{4, true}, {6, false}, {-4, true}, {-6, false}};
    float x = -6;
    for (const Case& c : cases) {
        SceneObject* npc = Spawn("rifleman", {x, 0, 0});
        // The NPCs stay in the scene from case to case, so each is spawned 4 further along x, at
        // -6, -2, 2 and 6.
        x += 4;
        auto* controller = npc->GetComponent<StateController>();
        auto* anim = npc->GetComponent<EnemyAnimation>();
        Frames(1);
        const float r = c.degreesOff * Mathf::Deg2Rad;
        // An NPC spawned without rotation faces +z, so this is a point 10 away turned by r from
        // its forward direction; at 4 degrees the offset is about (0.70, 0, 9.98).
        controller->personalTarget = npc->GetTransform().Position() + Vector3(std::sin(r), 0, std::cos(r)) * 10;
        controller->focusSight = true;
        anim->ActivatePendingAim();
        // Just one frame, because focusSight turns the body towards the target: given longer, the
        // 6 degree cases could come inside the dead zone and aim as well.
        Frames(1);
        EXPECT_EQ(controller->Aiming(), c.aims) << c.degreesOff << " degrees off";
        // A request is either used up by the aim or still waiting, so this is the exact opposite
        // of the line above.
        EXPECT_EQ(anim->PendingAim(), !c.aims) << c.degreesOff << " degrees off";
        // Must work in both situations: it ends an aim that has started and drops a request that
        // has not.
        anim->AbortPendingAim();
        EXPECT_FALSE(controller->Aiming());
        EXPECT_FALSE(anim->PendingAim());
    }
}

TEST_F(Body, TheSpineKeepsItsLastAimWhenTheTargetSwingsMoreThanSixtyDegreesAway) {
    SceneObject* npc = Spawn("rifleman");
    auto* controller = npc->GetComponent<StateController>();
    auto* rig = npc->GetComponent<HumanoidRig>();
    Frames(1);
    controller->personalTarget = {0, 1.4f, 10};
    controller->focusSight = true;
    controller->SetAiming(true);
    engine->Advance(1.2f);  // the aim settles over a second
    // A reference to the live bone, so each later Rotation() gives the pose of that frame, while
    // the settled rotation below is a copy that stays put.
    Transform& spine = rig->Bone(HumanBone::Spine)->GetTransform();
    const Quaternion settled = spine.Rotation();
    // The target jumps behind the NPC: too far round for the spine.
    controller->personalTarget = {0, 1.4f, -10};
    controller->focusSight = false;  // no turning of the body towards it
    Frames(1);
    EXPECT_LT(Quaternion::Angle(spine.Rotation(), settled), 5.0f) << "the last applied aim is kept";
    // The blend starts again from there and never takes the spine round
    // past what the hips allow.
    Transform& hips = rig->Bone(HumanBone::Hips)->GetTransform();
    // Checked on each frame for a second rather than once at the end, as a blend could swing too
    // far midway and still finish well.
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        EXPECT_LT(Quaternion::Angle(spine.Rotation(), hips.Rotation()), 75.0f) << "frame " << i;
    }
}

TEST_F(Body, StepSoundsNeverRepeatAClipInARow) {
    SceneObject* npc = Spawn("rifleman");
    auto* steps = npc->GetComponent<EnemyFootsteps>();
    // The tally below has four slots indexed by clip, so the test cannot go on with another number
    // of clips.
    ASSERT_EQ(steps->stepClips.size(), 4u);
    int last = steps->index;
    std::vector<int> seen(4, 0);
    for (int i = 0; i < 200; ++i) {
        steps->PlayFootStep();
        EXPECT_NE(steps->index, last);
        last = steps->index;
        ++seen[last];
    }
    // An even spread would be 50 plays each out of 200; the bound of 20 leaves wide room for
    // chance.
    for (int n : seen) EXPECT_GT(n, 20) << "every clip gets its turn";
    // With a single clip there is no other one to pick, so the rule against repeats has to give
    // way and clip 0 plays again.
    steps->stepClips.resize(1);
    steps->PlayFootStep();
    EXPECT_EQ(steps->index, 0);
}

TEST_F(Body, AWalkingNpcStepsWithAlternateFeetAndAStandingOneIsSilent) {
    SceneObject* npc = Spawn("rifleman");
    // The brain stays out of it: its patrol would take the agent to a route of its own.
    npc->GetComponent<StateController>()->SetEnabled(false);
    auto* steps = npc->GetComponent<EnemyFootsteps>();
    Frames(30);
    EXPECT_FALSE(steps->playedLeftFoot || steps->playedRightFoot) << "standing still makes no sound";
    auto* agent = npc->GetComponent<NavAgent>();
    agent->speed = 4;
    ASSERT_TRUE(agent->SetDestination({0, 0, 15}));
    int changes = 0;
    bool lastLeft = steps->playedLeftFoot;
    // Four seconds at speed 4 cover at most 16 units, about the 15 to the destination, so the NPC
    // walks for most of the loop.
    for (int i = 0; i < 240; ++i) {
        Frames(1);
        // Following the left flag alone is enough to see the feet alternate, because the check
        // below rules out both flags being set together.
        if (steps->playedLeftFoot != lastLeft) ++changes;
        lastLeft = steps->playedLeftFoot;
        EXPECT_FALSE(steps->playedLeftFoot && steps->playedRightFoot);
    }
    EXPECT_GE(changes, 4) << "the feet take turns";
}
}  // namespace
