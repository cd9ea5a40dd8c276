#include "AlertManagement.h"

#include "ai/GroupIdentity.h"
#include "ai/GroupManager.h"
#include "ai/GroupRelations.h"
#include "ai/StateController.h"
#include "platform/scene/Engine.h"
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

void AlertManagement::AlertAllies(EnemyAI::StateController& hurt, Vector3 target) {
    if (GroupRelations::AllHostile()) return;
    GroupManager* groups = GroupManager::Instance;
    const GroupIdentity* own = hurt.GetComponent<GroupIdentity>();
    if (!groups || !own) return;
    SceneObject* gc = Engine::Get().FindWithTag("GameController");
    AlertManagement* manager = gc ? gc->GetComponent<AlertManagement>() : nullptr;
    if (!manager) return;
    const Vector3 at = hurt.GetTransform().Position();
    const float reach = manager->alertRadius;
    for (int id : groups->GetGroupIDs()) {
        if (id == own->ID || GroupRelations::Get(own->ID, id) != Relation::Allied) continue;
        // Handles: an alert may end up destroying nothing, but the list is the live one.
        std::vector<Ref<SceneObject>> members = groups->GetGroup(id);
        for (const Ref<SceneObject>& m : members) {
            SceneObject* o = m.Get();
            if (!o) continue;
            auto* npc = o->GetComponent<EnemyAI::StateController>();
            if (!npc || Vector3::Distance(o->GetTransform().Position(), at) > reach) continue;
            npc->AlertCallback(target);
        }
    }
}
