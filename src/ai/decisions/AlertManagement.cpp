#include "AlertManagement.h"

#include "ai/StateController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Fields.h"

void AlertManagement::VisitFields(FieldVisitor& v) {
    v("alertRadius", alertRadius, AtLeast(0));
    // Each wave multiplies the sphere queries by the colliders it finds.
    v("extraWaves", extraWaves, Between(0, 3));
    v("alertMask", alertMask);
}

bool AlertManagement::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name == "RootAlertNearby") {
        // A message with anything but a point carries no origin; it is ignored.
        if (const Vector3* origin = arg.As<Vector3>()) RootAlertNearby(*origin);
        return true;
    }
    if (name == "PingAlert") {
        PingAlert();
        return true;
    }
    return Component::ReceiveMessage(name, arg);
}

void AlertManagement::OnStart() { InvokeRepeating("PingAlert", 1.0f, 1.0f); }

void AlertManagement::RootAlertNearby(Vector3 origin) {
    current = origin;
    alert = true;
}

void AlertManagement::PingAlert() {
    if (!alert) return;
    alert = false;
    AlertNearby(current, current, 0);
}

void AlertManagement::AlertNearby(Vector3 origin, Vector3 target, int wave) {
    try {
        Sweep(origin, target, wave);
    } catch (...) {
        // An alert is a nicety; whatever goes wrong in it must not stop the game.
    }
}

void AlertManagement::Sweep(Vector3 origin, Vector3 target, int wave) {
    if (wave > extraWaves) return;
    const std::vector<Collider*> found = Physics::OverlapSphere(origin, alertRadius, alertMask);
    // Held as handles, so a collider that goes away while the sweep runs is skipped.
    std::vector<Ref<Collider>> colliders(found.begin(), found.end());
    for (const Ref<Collider>& c : colliders) {
        Collider* collider = c.Get();
        if (!collider) continue;
        if (auto* npc = collider->GetComponentInParent<EnemyAI::StateController>()) npc->AlertCallback(target);
        AlertNearby(collider->GetTransform().Position(), target, wave + 1);
    }
}
