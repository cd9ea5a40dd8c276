#include "FreeCamera.h"

#include "platform/input/Input.h"
#include "player/WheelUse.h"
#include "platform/physics/Physics.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Time.h"
#include "player/BasicBehaviour.h"
#include "player/camera/ThirdPersonOrbitCam.h"
#include "platform/anim/AnimationController.h"
#include "spawner/ObjectSpawner.h"

void FreeCamera::VisitFields(FieldVisitor& v) {
    v("moveSpeed", moveSpeed, AtLeast(0));
    v("sprintMultiplier", sprintMultiplier);
    v("lookSpeed", lookSpeed, AtLeast(0));
    v("lookAlways", lookAlways);
    v("drivesSpawner", drivesSpawner);
    v("radius", radius, AtLeast(0.01f));
    v("collides", collides);
    v("spectatorKey", spectatorKey);
}

namespace {
// The orbit camera on the same object, when it has a player to follow.
ThirdPersonOrbitCam* Follower(const Component& c) {
    ThirdPersonOrbitCam* orbit = c.GetComponent<ThirdPersonOrbitCam>();
    return orbit && orbit->FindPlayer() ? orbit : nullptr;
}
}  // namespace

void FreeCamera::OnStart() {
    TakeOverView();
    if (ThirdPersonOrbitCam* orbit = Follower(*this)) orbit->SetEnabled(!spectating_);
}

void FreeCamera::TakeOverView() {
    Vector3 e = GetTransform().EulerAngles();
    pitch_ = e.x > 180 ? e.x - 360 : e.x;
    yaw_ = e.y;
}

bool FreeCamera::Spectating() const { return spectating_ || !Follower(*this); }

bool FreeCamera::SetSpectating(bool on) {
    ThirdPersonOrbitCam* orbit = Follower(*this);
    if (!orbit) return false;
    spectating_ = on;
    if (on) TakeOverView();
    orbit->SetEnabled(!on);
    // The keys fly the camera now: the player stands still meanwhile.
    SceneObject& player = *orbit->player;
    if (auto* manager = player.GetComponent<BasicBehaviour>()) manager->SetEnabled(!on);
    if (auto* anim = player.GetComponent<AnimationController>(); anim && on)
        for (const char* p : {"Speed", "H", "V"})
            if (anim->HasParameter(p)) anim->SetFloat(p, 0);
    return true;
}

Vector3 FreeCamera::Fly(Vector3 delta) {
    Transform& t = GetTransform();
    Vector3 pos = t.Position();
    if (!collides) {
        t.SetPosition(pos + delta);
        return pos + delta;
    }
    // The sphere stops this far short of a surface, so the next sweep does
    // not start touching it (a sweep ignores what it starts inside).
    constexpr float kSkin = 0.02f;
    // A corner takes two slides; a third leftover is too small to matter.
    for (int pass = 0; pass < 3; ++pass) {
        float length = delta.Magnitude();
        if (length < 1e-5f) break;
        Vector3 dir = delta / length;
        const RaycastHit* nearest = nullptr;
        std::vector<RaycastHit> hits =
            Physics::SphereCastAll(pos, radius, dir, length + kSkin, LayerMask::DefaultQuery(), QueryTriggers::Ignore);
        // The sweep passes through what the sphere already touches (a camera
        // taken over a hand's breadth above the ground, or against a wall);
        // the centre's own ray still meets it, so the camera stops there too.
        std::vector<RaycastHit> rays =
            Physics::RaycastAll(pos, dir, length + kSkin, LayerMask::DefaultQuery(), QueryTriggers::Ignore);
        hits.insert(hits.end(), rays.begin(), rays.end());
        for (const RaycastHit& h : hits)
            if (!h.body && (!nearest || h.distance < nearest->distance)) nearest = &h;
        if (!nearest) {
            pos += delta;
            break;
        }
        float travel = std::max(0.0f, nearest->distance - kSkin);
        pos += dir * travel;
        Vector3 rest = delta - dir * travel;
        // Slide: keep only the part of the rest that runs along the surface.
        delta = rest - nearest->normal * Vector3::Dot(rest, nearest->normal);
    }
    t.SetPosition(pos);
    return pos;
}

void FreeCamera::Tick() {
    // While game time stands still (the pause menu) no game key acts and the
    // free camera does not fly.
    if (WheelRoute::GameStopped()) return;
    if (!spectatorKey.empty() && Input::GetKeyDown(spectatorKey)) SetSpectating(!spectating_);
    if (Spectating()) FlyTick();
    DriveSpawner();
}

void FreeCamera::FlyTick() {
    float dt = Time::UnscaledDeltaTime();
    if (lookAlways || Input::GetMouseButton(1)) {
        Vector2 d = Input::MouseDelta();
        yaw_ += d.x * lookSpeed;
        pitch_ = Mathf::Clamp(pitch_ - d.y * lookSpeed, -89.0f, 89.0f);
        GetTransform().SetRotation(Quaternion::Euler(pitch_, yaw_, 0));
    }
    Vector3 move{Input::GetAxis("Horizontal"), 0, Input::GetAxis("Vertical")};
    if (Input::GetKey("space") || Input::GetKey("e")) move.y += 1;
    if (Input::GetKey("left ctrl") || Input::GetKey("c")) move.y -= 1;
    float speed = moveSpeed * (Input::GetKey("left shift") ? sprintMultiplier : 1.0f);
    Transform& t = GetTransform();
    Vector3 world = t.Right() * move.x + t.Forward() * move.z + Vector3::up() * move.y;
    if (world.SqrMagnitude() > 0) Fly(Vector3::ClampMagnitude(world, 1.0f) * speed * dt);
}

void FreeCamera::DriveSpawner() {
    if (!drivesSpawner || !ObjectSpawner::Instance) return;
    // While the spawn menu is open the wheel scrolls its shelves, not the catalogue.
    if (ObjectSpawner::Instance->IsMenuOpen()) return;
    // A press that began on a widget is the widget's, even when the widget
    // closed itself on it (a dropdown option, the ad's close button).
    if (Input::GetButtonDown("Fire") && !Input::IsPointerCapturedByUi()) ObjectSpawner::Instance->SpawnObject();
    // Held by a gamepad button or the on-screen use control, never by a click.
    if (Input::GetButtonDown("Use")) ObjectSpawner::Instance->UseTool();
    // The wheel steps the catalogue only while it is the spawner's (see WheelUse.h).
    float wheel = WheelRoute::Is(WheelUse::SpawnItem) ? Input::MouseScrollDelta().y : 0.0f;
    if (wheel > 0 || Input::GetKeyDown("]")) StepCatalogue(1);
    if (wheel < 0 || Input::GetKeyDown("[")) StepCatalogue(-1);
}

bool FreeCamera::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name == "NextItem" || name == "PreviousItem") {
        if (ObjectSpawner::Instance) StepCatalogue(name == "NextItem" ? 1 : -1);
        return true;
    }
    return Component::ReceiveMessage(name, arg);
}

void FreeCamera::StepCatalogue(int step) {
    // Locked entries without saved uses are passed over: stepping onto one
    // would ask for the ad on every step and bar the way to the entries past it.
    ObjectSpawner* s = ObjectSpawner::Instance;
    if (ObjectData* next = s->StepProps(step)) s->SelectItemToSpawn(next, false);
}
