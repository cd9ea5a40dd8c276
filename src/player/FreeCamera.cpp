/*
 * Turns mouse and key input into the pose of its own transform, on unscaled time, so it keeps
 * flying while game time is slowed or stopped. OnStart takes over the starting angles; Tick turns,
 * then moves, then passes clicks and wheel turns to the spawner. ReceiveMessage reaches the same
 * StepCatalogue as the wheel does.
 */
#include "FreeCamera.h"

#include "platform/input/Input.h"
#include "platform/scene/Time.h"
#include "platform/ui/UiSystem.h"
#include "spawner/ObjectSpawner.h"

void FreeCamera::VisitFields(FieldVisitor& v) {
    v("moveSpeed", moveSpeed);
    v("sprintMultiplier", sprintMultiplier);
    v("lookSpeed", lookSpeed);
    v("lookAlways", lookAlways);
    v("drivesSpawner", drivesSpawner);
}

void FreeCamera::OnStart() {
    Vector3 e = GetTransform().EulerAngles();
    // An angle read as 350 means 10 degrees the other way and becomes -10; left as it was, the
    // clamp in Tick would snap the view to 89 on the first look.
    pitch_ = e.x > 180 ? e.x - 360 : e.x;
    yaw_ = e.y;
}

void FreeCamera::Tick() {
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
    // Only the part of the input longer than 1 is cut: forward and right together have length 1.41
    // and become 1, while a half-pushed stick stays slow.
    if (world.SqrMagnitude() > 0) t.SetPosition(t.Position() + Vector3::ClampMagnitude(world, 1.0f) * speed * dt);

    if (!drivesSpawner || !ObjectSpawner::Instance) return;
    // A click on a HUD control is the control's, not a spawn.
    bool overUi = UiSystem::Get() && UiSystem::Get()->IsPointerOverUi();
    if (Input::GetButtonDown("Fire") && !overUi) ObjectSpawner::Instance->SpawnObject();
    float wheel = Input::MouseScrollDelta().y;
    if (wheel > 0 || Input::GetKeyDown("]")) StepCatalogue(1);
    if (wheel < 0 || Input::GetKeyDown("[")) StepCatalogue(-1);
}

bool FreeCamera::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    // Both names count as handled even when there is no spawner to step.
    if (name == "NextItem" || name == "PreviousItem") {
        if (ObjectSpawner::Instance) StepCatalogue(name == "NextItem" ? 1 : -1);
        return true;
    }
    return Component::ReceiveMessage(name, arg);
}

// Both callers check ObjectSpawner::Instance first, since it is used here without a test.
void FreeCamera::StepCatalogue(int step) {
    ObjectSpawner* s = ObjectSpawner::Instance;
    auto& list = s->propsObjects;
    if (list.empty()) return;
    // A selected object that is not in the list counts as entry 0.
    int current = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Get() == s->selectedObject) current = static_cast<int>(i);
    // Wraps at both ends. The remainder of a negative number is negative in C++, so the size is
    // added before the second one: with 5 props, a step back from 0 gives -1, then 4.
    int next = ((current + step) % static_cast<int>(list.size()) + static_cast<int>(list.size())) %
               static_cast<int>(list.size());
    s->SelectItemToSpawn(list[next].Get(), false);
}
