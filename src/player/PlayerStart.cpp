/*
 * Moves the tagged player to this object at creation and stops its body.
 */
#include "PlayerStart.h"

#include "platform/physics/PhysicsBody.h"
#include "platform/scene/Engine.h"

void PlayerStart::OnCreate() { PlacePlayer(); }

bool PlayerStart::PlacePlayer() {
    SceneObject* player = Engine::Get().FindWithTag("Player");
    if (!player) return false;
    Transform& t = player->GetTransform();
    t.SetPosition(GetTransform().Position());
    // Only the yaw is taken, so a tilted start object still leaves the player upright.
    t.SetRotation(Quaternion::Euler(0, GetTransform().Rotation().EulerAngles().y, 0));
    if (PhysicsBody* body = player->GetComponent<PhysicsBody>()) body->SetVelocity(Vector3::zero());
    return true;
}
