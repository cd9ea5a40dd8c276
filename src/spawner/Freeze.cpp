#include "Freeze.h"

#include <algorithm>

#include "platform/physics/PhysicsBody.h"

std::vector<Freeze*> Freeze::Freezes;

void Freeze::OnCreate() { Freezes.push_back(this); }

void Freeze::OnDestroy() { Freezes.erase(std::remove(Freezes.begin(), Freezes.end(), this), Freezes.end()); }

void Freeze::Initialize() { rgb = GetComponent<PhysicsBody>(); }

void Freeze::FreezeOrUnfreeze(bool updateVisual) {
    if (isFreeze) UnfreezeObject(updateVisual);
    else FreezeObject(updateVisual);
}

void Freeze::FreezeObject(bool updateVisual) {
    if (PhysicsBody* b = rgb.Get()) {
        wasKinematic_ = b->IsKinematic();
        b->SetKinematic(true);
    }
    isFreeze = true;
    if (updateVisual) UpdateVisual();
}

void Freeze::UnfreezeObject(bool updateVisual) {
    if (PhysicsBody* b = rgb.Get()) b->SetKinematic(wasKinematic_);
    isFreeze = false;
    if (updateVisual) UpdateVisual();
}

void Freeze::UnfreezeAll() {
    for (Freeze* f : std::vector<Freeze*>(Freezes)) f->UnfreezeObject(true);
}
