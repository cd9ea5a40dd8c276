/*
 * Applies one switch to three lists of parts: bodies, colliders and other components. The lists
 * come from scene data or from the GetAll methods, which rebuild them from scratch; a part added
 * later is not switched until it is listed.
 */
#include "ObjectForSpawn.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/render/Outline.h"
#include "platform/scene/Engine.h"

void ObjectForSpawn::VisitFields(FieldVisitor& v) {
    v("rigidbody", rigidbody);
    v("collider", collider);
    v("componentsToDisable", componentsToDisable);
    v("outline", outline);
}

void ObjectForSpawn::SetPreview(bool state) {
    for (auto& b : rigidbody)
        if (PhysicsBody* body = b.Get()) body->SetKinematic(state);
    for (auto& c : collider)
        if (Collider* col = c.Get()) {
            col->SetEnabled(!state);
            // The layer changes on the collider's own object, so children without a listed
            // collider keep theirs.
            col->Owner().SetLayer(state ? kPreviewLayer : kLiveLayer);
        }
    for (auto& c : componentsToDisable)
        if (Component* comp = c.Get()) comp->SetEnabled(!state);
}

void ObjectForSpawn::EnableOutline(bool state, Color color) {
    if (Outline* o = outline.Get()) o->Set(state, color);
}

void ObjectForSpawn::GetAllColliders() {
    collider.clear();
    for (Collider* c : GetComponentsInChildren<Collider>(true)) collider.emplace_back(c);
}

void ObjectForSpawn::GetAllRigidbodies() {
    rigidbody.clear();
    for (PhysicsBody* b : GetComponentsInChildren<PhysicsBody>(true)) rigidbody.emplace_back(b);
}

void ObjectForSpawn::DestroyRigidbodyes() {
    for (auto& c : collider) DestroyNow(c.Get());
    for (auto& b : rigidbody) {
        PhysicsBody* body = b.Get();
        if (!body) continue;
        // The joint goes before the body it belongs to, so it is never left without one.
        if (auto* joint = body->GetComponent<Joint>()) DestroyNow(joint);
        DestroyNow(body);
    }
}
