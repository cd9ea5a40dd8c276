// Carrying bodies with the drag tool: the spring holds them still at their
// distance, the wheel moves them nearer or further, letting go throws them
// with the aim, frozen objects stay frozen, live NPCs go limp.
#include <algorithm>
#include <cmath>

#include "DragRig.h"
#include "ai/EnemyHealth.h"
#include "ai/StateController.h"
#include "platform/anim/AnimationController.h"

namespace {
// Picks up crates and an NPC with the drag tool and checks where the spring holds them, how they
// leave the hand and what state they are left in. A case selects tool type 3, aims the camera at a
// placed object and starts the hold, either by calling Hold directly or through injected button
// and finger events. Stepped frames then let the physics act before the tool and the body are
// read. Tests that loop over cases share one scene, so a round destroys its crate before the next
// one places another.
class Dragging : public DragRig {};

TEST_F(Dragging, HoldsACrateAtItsDistanceWithoutJitter) {
    SceneObject* crate = HoldCrate();
    ASSERT_TRUE(drag->IsHolding());
    EXPECT_EQ(drag->HeldObject(), crate);
    EXPECT_FALSE(drag->HeldBody()->UseGravity()) << "a held body floats";
    Seconds(1.0f);  // lifted and settled
    // Sampled for two seconds: the anchor sits on the aim and stays there.
    const int n = 120;
    // The target is read once, before sampling: the camera stands still from here on, so the aim
    // point must not move either.
    Vector3 sum, target = drag->Spring()->TargetPosition();
    std::vector<Vector3> samples;
    for (int i = 0; i < n; ++i) {
        Frames(1);
        samples.push_back(AnchorNow());
        sum = sum + samples.back();
    }
    Vector3 mean = sum / static_cast<float>(n);
    float variance = 0;
    // This is the mean squared distance from the average position. The limit of 1e-6 allows a
    // typical deviation of a thousandth of a unit.
    for (Vector3 p : samples) variance += (p - mean).SqrMagnitude();
    variance /= n;
    EXPECT_LT(variance, 1e-6f) << "the held crate trembles";
    // A low variance alone would also pass for a body resting steadily in the wrong place, so the
    // average is compared with the aim point too.
    EXPECT_LT(Vector3::Distance(mean, target), 0.05f) << "held away from the aim point";
    // HoldCrate leaves the camera looking level from 1.5 units up, so the aim point has the same
    // height at whatever distance.
    EXPECT_NEAR(target.y, 1.5f, 1e-3f);
    EXPECT_GT(crate->GetTransform().Position().y, 1.2f) << "lifted off the ground";
}

TEST_F(Dragging, LettingGoThrowsWithTheAimsVelocity) {
    struct Case {
        const char* what;
        Vector3 aimVelocity;
    };
    for (Case c : {Case{"still aim: it just drops", {0, 0, 0}}, Case{"swung right", {3, 0, 0}},
                   Case{"swung left fast", {-6, 0, 0}}}) {
        SCOPED_TRACE(c.what);
        SceneObject* crate = HoldCrate();
        Seconds(1.0f);
        // The camera walks sideways at a steady speed, the aim with it.
        for (int i = 0; i < 30; ++i) {
            // One frame is a sixtieth of a second, so a velocity of 3 moves the camera 0.05 units
            // a frame and 1.5 units over the 30 frames.
            camera->GetTransform().SetPosition(camera->GetTransform().Position() + c.aimVelocity / 60.0f);
            Frames(1);
        }
        // The measured aim velocity is checked before the release, so a failure shows whether the
        // measuring or the throw is wrong.
        EXPECT_LT((drag->AimVelocity() - c.aimVelocity).Magnitude(), 0.1f);
        drag->Hold(false);
        EXPECT_FALSE(drag->IsHolding());
        Frames(2);
        auto* body = crate->GetComponent<PhysicsBody>();
        EXPECT_TRUE(body->UseGravity()) << "its gravity comes back";
        // Only x and z are compared: gravity is back and has already changed y during the two
        // frames since the release.
        EXPECT_NEAR(body->Velocity().x, c.aimVelocity.x, 0.3f);
        EXPECT_NEAR(body->Velocity().z, 0.0f, 0.3f);
        Destroy(crate);
        // The fast swing has carried the camera 3 units to the left. It goes back to the start so
        // that the next crate is picked up from the same spot.
        camera->GetTransform().SetPosition({0, 1.5f, 0});
        Look(kSky);
    }
}

TEST_F(Dragging, TheWheelPullsNearerAndPushesAway) {
    struct Case {
        const char* what;
        float notches;
        float change;  // metres, before the limits
    };
    // A notch is worth half a unit, so two give 1.0. The last two cases ask for far more than the
    // limits allow and must stop at them.
    for (Case c : {Case{"two notches away", 2, 1.0f}, Case{"two notches nearer", -2, -1.0f},
                   Case{"nearer than the closest", -20, -10.0f}, Case{"further than the farthest", 200, 100.0f}}) {
        SCOPED_TRACE(c.what);
        SceneObject* crate = HoldCrate();
        float start = drag->Distance();
        // From the eye at (0, 1.5, 0) to the crate's centre at (0, 0.5, 3) is 1 down and 3 ahead:
        // the root of 1 + 9, about 3.16.
        EXPECT_NEAR(start, std::sqrt(10.0f), 0.05f) << "held at the distance of its centre";
        float expected = std::clamp(start + c.change, drag->minDistance, drag->maxDistance);
        input->Inject(InputEvent::MouseWheel(c.notches));
        Frames(1);
        // A zero wheel event follows, so the second frame reads no notches and the distance must
        // have changed by one step's worth in total.
        input->Inject(InputEvent::MouseWheel(0));
        Frames(1);
        EXPECT_NEAR(drag->Distance(), expected, 1e-3f);
        // From 10 units on, just the tool's own figure is checked; nearer than that the body gets
        // time to travel and its anchor is measured as well.
        if (expected < 10) {
            Seconds(1.5f);
            Vector3 eye = camera->GetTransform().Position();
            EXPECT_NEAR(Vector3::Distance(AnchorNow(), eye), expected, 0.08f) << "the body follows";
        }
        drag->Hold(false);
        Destroy(crate);
        Look(kSky);
    }
}

TEST_F(Dragging, ADraggedFrozenObjectStaysFrozenWhereItIsLetGo) {
    spawner->SelectToolType(3);
    SceneObject* crate = Place("templates/props/wooden_crate", {0, 0.5f, 3});
    auto* f = crate->AddComponent<Freeze>();
    // The component is added by hand here, so the test initializes it itself before freezing.
    f->Initialize();
    f->FreezeObject(true);
    Look({0, 0.5f, 3});
    ASSERT_TRUE(drag->Hold(true));
    Look({0, 1.5f, 3});
    Seconds(1.0f);
    // Swung right as it is let go: a frozen object is not thrown.
    for (int i = 0; i < 20; ++i) {
        // At 4 units a second the aim moves about 1.33 units in these 20 frames, enough to throw a
        // body that is not frozen.
        camera->GetTransform().SetPosition(camera->GetTransform().Position() + Vector3{4, 0, 0} / 60.0f);
        Frames(1);
    }
    drag->Hold(false);
    // Taken straight after the release with no frame in between, so any drift in the following
    // second shows up as a distance from it.
    Vector3 letGo = crate->GetTransform().Position();
    // Without this the check on hanging still would also pass for a crate that had never left the
    // ground.
    EXPECT_GT(letGo.y, 1.2f);
    Seconds(1.0f);
    auto* body = crate->GetComponent<PhysicsBody>();
    EXPECT_TRUE(f->isFreeze);
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_LT(Vector3::Distance(crate->GetTransform().Position(), letGo), 1e-3f) << "it hangs where it was let go";
    EXPECT_EQ(FirstMaterial(crate)->Shader(), "freeze") << "still icy";
}

TEST_F(Dragging, AFrozenObjectThawedWhileHeldFallsWhenLetGo) {
    spawner->SelectToolType(3);
    SceneObject* crate = Place("templates/props/wooden_crate", {0, 0.5f, 3});
    auto* f = crate->AddComponent<Freeze>();
    f->Initialize();
    f->FreezeObject(true);
    Look({0, 0.5f, 3});
    ASSERT_TRUE(drag->Hold(true));
    Look({0, 1.5f, 3});
    Seconds(0.5f);
    // The thaw comes while the crate is still in hand, so the release has to go by its present
    // state and not by the frozen one it was picked up in.
    Freeze::UnfreezeAll();
    drag->Hold(false);
    Seconds(1.0f);
    EXPECT_FALSE(crate->GetComponent<PhysicsBody>()->IsKinematic()) << "not stuck in the air";
    // A crate standing on the ground has its centre at 0.5, which leaves 0.2 units of margin.
    EXPECT_LT(crate->GetTransform().Position().y, 0.7f) << "it fell";
}

TEST_F(Dragging, ALiveNpcGoesLimpAndStaysARagdollAlive) {
    spawner->SelectToolType(3);
    SceneObject* npc = Place("templates/npc/rifleman", {0, 0, 3});
    ASSERT_NE(npc, nullptr);
    Seconds(0.5f);
    Look({0, 1.0f, 3});
    ASSERT_TRUE(drag->Hold(true));
    // With the controller and the animation both off, neither drives the pose, and the caught part
    // is left to the physics.
    EXPECT_FALSE(npc->GetComponent<EnemyAI::StateController>()->Enabled());
    EXPECT_FALSE(npc->GetComponent<AnimationController>()->Enabled());
    EXPECT_FALSE(drag->HeldBody()->IsKinematic());
    Look({0, 2.0f, 3});
    Seconds(1.0f);
    EXPECT_GT(drag->HeldBody()->GetTransform().Position().y, 1.5f) << "lifted by the part that was caught";
    drag->Hold(false);
    Seconds(1.0f);
    auto* health = npc->GetComponent<EnemyAI::EnemyHealth>();
    // Going limp must not count as dying: a second after the drop the NPC is neither dead nor
    // being destroyed, though its controller stays off.
    EXPECT_FALSE(health->dead);
    EXPECT_FALSE(npc->IsDestroying());
    EXPECT_FALSE(npc->GetComponent<EnemyAI::StateController>()->Enabled()) << "it stays a ragdoll";
}

TEST_F(Dragging, TheHoldControlPicksUpAndLetsGo) {
    spawner->SelectToolType(3);
    SceneObject* crate = Place("templates/props/wooden_crate", {0, 0.5f, 3});
    Look({0, 0.5f, 3});
    // Here the hold starts from an input event and not from a call to Hold, so the tool's own
    // reading of the control is tested.
    input->Inject(InputEvent::GamepadButton(6, true));
    Frames(1);
    EXPECT_EQ(drag->HeldObject(), crate);
    // No further event is sent in these ten frames: a single press has to count as held until the
    // release arrives.
    Frames(10);
    EXPECT_TRUE(drag->IsHolding()) << "held while the button is down";
    input->Inject(InputEvent::GamepadButton(6, false));
    Frames(1);
    EXPECT_FALSE(drag->IsHolding());
    // Another tool in hand: the hold control picks nothing up.
    spawner->SelectToolType(1);
    input->Inject(InputEvent::GamepadButton(6, true));
    Frames(1);
    EXPECT_FALSE(drag->IsHolding());
    input->Inject(InputEvent::GamepadButton(6, false));
    Frames(1);
}

TEST_F(Dragging, AFingerKeptStillOnTheLookAreaHoldsUntilItLifts) {
    struct Case {
        const char* what;
        float still;      // seconds the finger rests
        Vector2 drift;    // pixels it moves meanwhile
        bool holds;
    };
    for (Case c : {Case{"rests long enough", 0.5f, {0, 0}, true}, Case{"lifted too soon", 0.15f, {0, 0}, false},
                   Case{"a look, not a hold", 0.5f, {40, 0}, false}}) {
        SCOPED_TRACE(c.what);
        SceneObject* crate = Place("templates/props/wooden_crate", {0, 0.5f, 3});
        spawner->SelectToolType(3);
        Look({0, 0.5f, 3});
        Vector2 at{900, 300};
        input->Inject(InputEvent::FingerDown(7, at));
        Frames(1);
        // Half a second makes 30 frames and 0.15 seconds makes 9, so the delay before a hold
        // begins has to lie between the two.
        int frames = static_cast<int>(c.still * 60);
        for (int i = 0; i < frames; ++i) {
            // The drift is spread evenly and reaches its full length on the last frame: 40 pixels
            // over 30 frames is about 1.3 a frame. A still finger sends moves to the same point.
            input->Inject(InputEvent::FingerMove(7, at + c.drift * (static_cast<float>(i + 1) / frames)));
            Frames(1);
        }
        EXPECT_EQ(drag->IsHolding(), c.holds);
        input->Inject(InputEvent::FingerUp(7, at + c.drift));
        Frames(2);
        // For the two cases that held nothing, this also checks that lifting the finger does not
        // start a hold.
        EXPECT_FALSE(drag->IsHolding()) << "lifting the finger lets go";
        Destroy(crate);
        Frames(1);
    }
}

TEST_F(Dragging, NothingIsPickedUpFromScenery) {
    spawner->SelectToolType(3);
    Look(kGroundAhead);
    EXPECT_FALSE(drag->Hold(true));
    // The rig clears the history in its set-up, so zero here means the failed pick-up recorded no
    // step.
    EXPECT_EQ(UndoHistory::Get().UndoCount(), 0u);
}
}  // namespace
