#include "DragTool.h"

#include <algorithm>
#include <cmath>

#include "ai/EnemyHealth.h"
#include "ai/StateController.h"
#include "ai/optimizer/BotOptimizer.h"
#include "platform/anim/AnimationController.h"
#include "platform/input/Input.h"
#include "player/WheelUse.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/SpringJoint.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/scene/Time.h"
#include "spawner/Freeze.h"
#include "spawner/ObjectForSpawn.h"
#include "spawner/ObjectSpawner.h"
#include "spawner/ObjectTool.h"

DragTool* DragTool::Instance = nullptr;

namespace {
// The aim velocity follows the aim point over about a tenth of a second, so
// one uneven frame does not decide the throw.
constexpr float kVelocitySmoothing = 0.1f;

Quaternion Heading(const Transform& t) {
    Vector3 f = t.Forward();
    f.y = 0;
    if (f.SqrMagnitude() < 1e-8f) return Quaternion::identity();
    return Quaternion::LookRotation(f.Normalized(), Vector3::up());
}
}  // namespace

void DragTool::VisitFields(FieldVisitor& v) {
    v("holdButton", holdButton);
    v("padButton", padButton);
    v("camera", camera);
    v("mask", mask);
    v("reach", reach);
    v("minDistance", minDistance);
    v("maxDistance", maxDistance);
    v("wheelStep", wheelStep);
    v("pinchMetres", pinchMetres);
    v("turnSpeed", turnSpeed);
    v("touchHoldDelay", touchHoldDelay);
    v("touchHoldSlop", touchHoldSlop);
    v("frequency", frequency);
    v("dampingRatio", dampingRatio);
}

void DragTool::OnCreate() { Instance = this; }

void DragTool::OnDestroy() {
    Hold(false);
    if (Instance == this) Instance = nullptr;
}

void DragTool::OnDisable() { Hold(false); }

Camera* DragTool::Cam() const { return camera ? camera.Get() : Camera::Main(); }

bool DragTool::ToolInHand() const {
    ObjectSpawner* s = ObjectSpawner::Instance;
    return s && ObjectTool::toolHand && s->currentTool == ObjectSpawner::toolType::objectDrag;
}

bool DragTool::IsHolding() const { return held_ && body_ && spring_; }
SceneObject* DragTool::HeldObject() const { return IsHolding() ? held_.Get() : nullptr; }
PhysicsBody* DragTool::HeldBody() const { return IsHolding() ? body_.Get() : nullptr; }

bool DragTool::Pick(PhysicsBody*& body, SceneObject*& root) const {
    Camera* cam = Cam();
    if (!cam) return false;
    Ray ray = cam->ScreenCentreRay();
    RaycastHit hit;
    if (Physics::Raycast(ray, hit, reach, mask)) {
        SceneObject* touched = hit.Object();
        ObjectForSpawn* spawned = touched ? touched->GetComponentInParent<ObjectForSpawn>() : nullptr;
        if (spawned) {
            root = &spawned->Owner();
            body = hit.body ? hit.body : touched->GetComponentInParent<PhysicsBody>();
            if (body) return true;
        }
    }
    // Else what the tools' aim outlines, by its own body (or its first one).
    ObjectSpawner* s = ObjectSpawner::Instance;
    ObjectTool* aim = s ? s->objectTool.Get() : nullptr;
    ObjectForSpawn* aimed = aim ? aim->obj.Get() : nullptr;
    if (!aimed) return false;
    root = &aimed->Owner();
    body = root->GetComponent<PhysicsBody>();
    if (!body) body = root->GetComponentInChildren<PhysicsBody>();
    if (!body) return false;
    return true;
}

void DragTool::GoLimp(SceneObject& root) {
    auto* health = root.GetComponent<EnemyAI::EnemyHealth>();
    auto* brain = root.GetComponent<EnemyAI::StateController>();
    if (!health || !brain || health->dead || !brain->Enabled()) return;
    brain->SetEnabled(false);
    if (auto* a = root.GetComponent<NavAgent>()) a->SetEnabled(false);
    if (auto* a = root.GetComponent<AnimationController>()) a->SetEnabled(false);
    if (auto* o = root.GetComponent<BotOptimizer>()) o->SetEnabled(false);
    health->RemoveAllForces();
}

bool DragTool::Hold(bool down) {
    if (!down) {
        if (!held_ && !spring_) return false;
        PhysicsBody* body = body_.Get();
        SceneObject* root = held_.Get();
        if (SpringJoint* s = spring_.Get()) DestroyNow(s);
        spring_ = nullptr;
        // Thawed while in hand (unfreeze-all): it falls and flies like any other.
        Freeze* f = root ? root->GetComponent<Freeze>() : nullptr;
        frozen_ = frozen_ && f && f->isFreeze;
        if (body) {
            body->SetUseGravity(hadGravity_);
            if (frozen_) {
                body->SetVelocity(Vector3::zero());
                body->SetAngularVelocity(Vector3::zero());
                body->SetKinematic(true);
            }
        }
        if (root && !frozen_ && aimVelocity_.IsFinite())
            for (PhysicsBody* b : root->GetComponentsInChildren<PhysicsBody>())
                if (!b->IsKinematic()) b->SetVelocity(aimVelocity_);
        if (root && !before_.empty()) UndoHistory::Get().Dragged(std::move(before_), UndoHistory::PosesOf(*root));
        before_.clear();
        held_ = nullptr;
        body_ = nullptr;
        inputHold_ = false;
        return false;
    }
    if (IsHolding()) return true;
    inputHold_ = false;
    PhysicsBody* body = nullptr;
    SceneObject* root = nullptr;
    if (!Pick(body, root)) return false;
    Freeze* f = root->GetComponent<Freeze>();
    frozen_ = f && f->isFreeze;
    if (frozen_) {
        // Carried whole by the body that froze, and made solid again only while in hand.
        if (PhysicsBody* own = root->GetComponent<PhysicsBody>()) body = own;
        body->SetKinematic(false);
    } else {
        GoLimp(*root);
        if (body->IsKinematic()) return false;  // driven by something else
    }
    before_ = UndoHistory::PosesOf(*root);
    Camera* cam = Cam();
    const Transform& ct = cam->GetTransform();
    // Held by its centre, where the aim met it along the ray: a pull off the
    // centre would turn the body while it lags behind a moving aim.
    distance_ = std::clamp(Vector3::Distance(ct.Position(), body->GetTransform().Position()), minDistance, maxDistance);
    turn_ = 0;
    heldRelative_ = Quaternion::Inverse(Heading(ct)) * body->GetTransform().Rotation();
    hadGravity_ = body->UseGravity();
    body->SetUseGravity(false);
    float mass = 0;
    for (PhysicsBody* b : root->GetComponentsInChildren<PhysicsBody>()) mass += b->Mass();
    auto* spring = body->Owner().AddComponent<SpringJoint>();
    spring->SetSpring(frequency, dampingRatio);
    spring->SetAngularSpring(frequency, dampingRatio);
    spring->SetTunedMass(std::max(mass, body->Mass()));
    held_ = root;
    body_ = body;
    spring_ = spring;
    haveLastTarget_ = false;
    aimVelocity_ = Vector3::zero();
    UpdateTarget(0);
    return true;
}

void DragTool::ChangeDistance(float metres) {
    if (!std::isfinite(metres)) return;
    distance_ = std::clamp(distance_ + metres, minDistance, maxDistance);
}

void DragTool::Turn(float degrees) {
    if (std::isfinite(degrees)) turn_ = std::fmod(turn_ + degrees, 360.0f);
}

void DragTool::UpdateTarget(float dt) {
    SpringJoint* spring = spring_.Get();
    Camera* cam = Cam();
    if (!spring || !cam) return;
    const Transform& ct = cam->GetTransform();
    Vector3 target = ct.Position() + ct.Forward() * distance_;
    Quaternion rot = Quaternion::AngleAxis(turn_, Vector3::up()) * Heading(ct) * heldRelative_;
    if (haveLastTarget_ && dt > 0) {
        Vector3 v = (target - lastTarget_) / dt;
        float a = std::min(1.0f, dt / kVelocitySmoothing);
        aimVelocity_ = aimVelocity_ + (v - aimVelocity_) * a;
    }
    lastTarget_ = target;
    haveLastTarget_ = true;
    spring->SetTarget(target, rot);
}

void DragTool::ReadTouchHold() {
    // The finger being timed (or holding), if it is still down.
    const Touch* mine = nullptr;
    Touch found;
    for (int i = 0; i < Input::TouchCount(); ++i) {
        Touch t = Input::GetTouch(i);
        if (t.fingerId == touchFinger_ && t.phase != TouchPhase::Ended) {
            found = t;
            mine = &found;
        }
    }
    if (touchHolding_) {
        if (!mine || !IsHolding()) {
            touchHolding_ = false;
            touchFinger_ = -1;
            if (IsHolding()) Hold(false);
        }
        return;
    }
    if (!mine) {
        touchFinger_ = -1;
        // A new finger on the look area starts the timer.
        for (int i = 0; i < Input::TouchCount() && !IsHolding(); ++i) {
            Touch t = Input::GetTouch(i);
            if (t.phase == TouchPhase::Began && !Input::IsPointerCapturedByUi(t.fingerId)) {
                touchFinger_ = t.fingerId;
                touchStart_ = t.position;
                touchTime_ = 0;
                break;
            }
        }
        return;
    }
    if (Vector2::Distance(mine->position, touchStart_) > touchHoldSlop) {
        touchFinger_ = -1;  // a look, not a hold
        return;
    }
    touchTime_ += Time::DeltaTime();
    if (touchTime_ >= touchHoldDelay && !IsHolding()) {
        touchHolding_ = Hold(true);
        if (!touchHolding_) touchFinger_ = -1;
    }
}

void DragTool::ReadInput() {
    ReadTouchHold();
    if (touchHolding_) {
        // The holding finger lets go by lifting; pinch and twist need two more.
        ReadPinch(1);
        return;
    }
    bool fireDown = Input::GetButtonDown(holdButton) && !Input::IsPointerCapturedByUi();
    bool padDown = Input::GetButtonDown(padButton);
    if (!IsHolding() && (fireDown || padDown)) inputHold_ = Hold(true);
    if (!IsHolding()) return;
    if (inputHold_ && !Input::GetButton(holdButton) && !Input::GetButton(padButton)) {
        Hold(false);
        return;
    }
    // The wheel pulls and pushes only while it is the held body's (not over
    // an open menu, not while game time stands still).
    float wheel = WheelRoute::Is(WheelUse::DragDistance) ? Input::MouseScrollDelta().y : 0.0f;
    if (wheel != 0) ChangeDistance(wheel * wheelStep);
    if (Input::GetKey("r"))
        Turn((Input::GetKey("left shift") || Input::GetKey("right shift") ? -1.0f : 1.0f) * turnSpeed *
             Time::DeltaTime());
    ReadPinch(0);
}

void DragTool::ReadPinch(int extraFingers) {
    // Two fingers besides the one holding: spread them to push away, twist them to turn.
    int n = Input::TouchCount() - extraFingers;
    if (n >= 2) {
        Touch a = Input::GetTouch(Input::TouchCount() - 2), b = Input::GetTouch(Input::TouchCount() - 1);
        Vector2 d = b.position - a.position;
        float twist = std::atan2(d.y, d.x) * Mathf::Rad2Deg;
        if (pinching_) {
            ChangeDistance((d.Magnitude() - lastPinch_.Magnitude()) * pinchMetres);
            float dt = twist - lastTwist_;
            if (dt > 180) dt -= 360;
            if (dt < -180) dt += 360;
            Turn(dt);
        }
        lastPinch_ = d;
        lastTwist_ = twist;
        pinching_ = true;
    } else {
        pinching_ = false;
    }
}

void DragTool::Tick() {
    if ((held_ || body_ || spring_) && (!held_ || !body_ || !spring_ || held_->IsDestroying())) {
        // The world took it (exploded, killed, removed) while in hand.
        spring_ = nullptr;
        held_ = nullptr;
        body_ = nullptr;
        before_.clear();
    }
    if (!ToolInHand()) {
        if (IsHolding()) Hold(false);
        return;
    }
    // While game time stands still (the pause menu) the controls wait: a
    // held body stays held and nothing new is picked up.
    if (WheelRoute::GameStopped()) return;
    ReadInput();
    if (IsHolding()) UpdateTarget(Time::DeltaTime());
}
