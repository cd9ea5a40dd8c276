/*
 * Routes a HitCallback message into the virtual TakeDamage, and finds the health responsible for
 * an object by climbing its parents.
 */
#include "HealthManager.h"


void HealthManager::TakeDamage(Vector3, Vector3, float, Collider*, SceneObject*) {}
void HealthManager::Heal(float) {}

void HealthManager::HitCallback(const DamageInfo& d) {
    SceneObject* origin = d.origin.Get();
    // Set before TakeDamage, so an override that kills can already read the reason.
    killReason = origin ? origin->name : "null";
    TakeDamage(d.location, d.direction, d.damage, d.bodyPart.Get(), origin);
}

bool HealthManager::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name == "HitCallback") {
        if (const DamageInfo* d = arg.As<DamageInfo>()) HitCallback(*d);
        // Counts as handled even when the argument isn't a DamageInfo; no hit is taken then.
        return true;
    }
    return Component::ReceiveMessage(name, arg);
}

// The search includes the object itself, and a null object gives null.
HealthManager* HealthManager::FindOn(SceneObject* obj) {
    for (SceneObject* o = obj; o; o = o->Parent())
        if (auto* h = o->GetComponent<HealthManager>()) return h;
    return nullptr;
}
