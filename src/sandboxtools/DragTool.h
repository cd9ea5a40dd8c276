#pragma once
// The drag tool (tool 3 of the spawner): while the hold control is down it
// carries the spawned body under the aim, held by its centre at the distance
// it was picked up, by a damped spring (a SpringJoint, so the body collides and
// keeps a real velocity on the way), and lets go of it when the control is
// released, throwing it with the velocity of the aim point.
//
// Controls while holding: the mouse wheel or a two-finger pinch pulls it
// nearer or pushes it away (between minDistance and maxDistance); R (shift+R
// the other way) or a two-finger twist turns it about the vertical. The hold
// control is the left mouse button (`holdButton`, a press that starts on a
// widget is the widget's), `padButton` (the gamepad's use button and the
// on-screen USE button, which hold it while a finger stays on them), or a
// finger kept still on the look area (off every widget) for `touchHoldDelay`
// seconds: it holds until that finger lifts, and the finger's drag turns the
// camera, so the body follows it.
//
// What can be held: a body of a spawned object (one with an ObjectForSpawn
// above it), met by a ray from the camera's screen centre within `reach`,
// or else the object the tools' aim outlines. A live NPC goes limp when it
// is picked up (brain, path following and animation off, its bodies fall as
// a ragdoll) and stays a ragdoll, alive, when it is let go. A frozen object
// is carried by its root body and stays frozen (kinematic, where it was let
// go, not thrown). The held body floats while carried (no gravity); its
// gravity comes back when it is let go.
//
// Each carry is one step of the undo history: undo puts the object back
// where it was picked up.
#include <string>
#include <vector>

#include "UndoHistory.h"
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class Camera;
class PhysicsBody;
class SceneObject;
class SpringJoint;

class DragTool : public Component {
public:
    static DragTool* Instance;

    std::string holdButton = "Fire";
    std::string padButton = "Use";
    Ref<Camera> camera;  // the main camera while unset
    LayerMask mask = LayerMask::DefaultQuery();
    float reach = 10.0f;  // metres along the aim
    float minDistance = 1.0f, maxDistance = 25.0f;
    float wheelStep = 0.5f;      // metres per wheel notch
    float pinchMetres = 0.02f;   // metres per pixel the fingers spread
    float turnSpeed = 90.0f;     // degrees per second with R held
    float touchHoldDelay = 0.3f;   // seconds a finger rests on the look area before it picks up
    float touchHoldSlop = 12.0f;   // pixels it may move meanwhile
    float frequency = 2.0f;      // Hz of the holding spring (about the most a 0.02 s step holds)
    float dampingRatio = 1.0f;   // 1: no overshoot

    // The hold control: true picks up what the aim meets (nothing when it
    // meets nothing that can be held, or when already holding), false lets
    // go. Returns whether something is held afterwards. A hold started here
    // lasts until Hold(false) (or the tool is put away); one started by the
    // hold control lasts while the control is down.
    bool Hold(bool down);
    bool IsHolding() const;
    SceneObject* HeldObject() const;  // the spawned object's root
    PhysicsBody* HeldBody() const;    // the body the spring pulls
    SpringJoint* Spring() const { return spring_.Get(); }
    float Distance() const { return distance_; }
    // Pulls the held body nearer (negative) or pushes it away (positive), in metres.
    void ChangeDistance(float metres);
    // Turns the held body about the vertical, degrees.
    void Turn(float degrees);
    // The smoothed velocity of the aim point (where the spring pulls), m/s.
    Vector3 AimVelocity() const { return aimVelocity_; }

    void OnCreate() override;
    void OnDestroy() override;
    void OnDisable() override;
    void Tick() override;
    void VisitFields(FieldVisitor& v) override;

private:
    bool ToolInHand() const;
    Camera* Cam() const;
    bool Pick(PhysicsBody*& body, SceneObject*& root) const;
    void GoLimp(SceneObject& root);
    void UpdateTarget(float dt);
    void ReadInput();

    Ref<SceneObject> held_;
    Ref<PhysicsBody> body_;
    Ref<SpringJoint> spring_;
    bool frozen_ = false;
    bool hadGravity_ = true;
    float distance_ = 0;
    float turn_ = 0;
    Quaternion heldRelative_ = Quaternion::identity();  // the body's rotation against the camera's heading
    Vector3 lastTarget_;
    bool haveLastTarget_ = false;
    Vector3 aimVelocity_;
    std::vector<UndoHistory::Pose> before_;
    Vector2 lastPinch_;
    float lastTwist_ = 0;
    bool pinching_ = false;
    bool inputHold_ = false;  // the hold control started it, so letting the control go ends it
    void ReadTouchHold();
    void ReadPinch(int extraFingers);
    int touchFinger_ = -1;      // the look-area finger being timed, or holding
    bool touchHolding_ = false; // that finger started the hold
    float touchTime_ = 0;
    Vector2 touchStart_;
};
