/*
 * Answers the first contact by freezing the body, then leaves the rest to two timers: a message to
 * itself that hides the model, and a delayed destroy.
 */
#include "Rocket.h"

#include "health/CollideExplode.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/scene/Template.h"

namespace {
// The collision explosive goes off this long after the contact.
constexpr float kFuse = 0.1f;
}

void Rocket::VisitFields(FieldVisitor& v) {
    v("lifetime", lifetime, AtLeast(0));
    v("explosionTime", explosionTime, AtLeast(0));
}

void Rocket::OnStart() {
    if (lifetime > 0) Destroy(&Owner(), lifetime);
}

void Rocket::OnCollisionBegin(const Collision&) {
    // A later contact must not start the timers a second time.
    if (hit) return;
    hit = true;
    if (PhysicsBody* body = GetComponent<PhysicsBody>()) {
        body->SetVelocity(Vector3::zero());
        body->SetKinematic(true);
    }
    Invoke("HideModel", kFuse);
    // With the default explosionTime this is 0.1 + 2.5 = 2.6 s after the contact.
    Destroy(&Owner(), kFuse + explosionTime);
}

bool Rocket::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name == "FiredBy") {
        if (SceneObject* const* shooter = arg.As<SceneObject*>())
            if (auto* blast = GetComponent<CollideExplode>()) blast->attacker = *shooter;
        return true;
    }
    if (name == "HideModel") {
        if (SceneObject* model = Owner().FindChild("Model")) model->SetActive(false);
        // The colliders go with the model, so the unseen object blocks nothing while the blast
        // plays.
        for (Collider* c : GetComponents<Collider>()) c->SetEnabled(false);
        return true;
    }
    return Component::ReceiveMessage(name, arg);
}
