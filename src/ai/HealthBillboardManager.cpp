/*
 * Shows, turns and fades the bar over an NPC. SetVisible activates the object and restarts
 * decayTimer; LateTick then advances the timer, blends both quads towards zero alpha and
 * deactivates the object at the end.
 */
#include "HealthBillboardManager.h"

#include <algorithm>

#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Time.h"

namespace EnemyAI {

void HealthBillboardManager::VisitFields(FieldVisitor& v) { v("decayDuration", decayDuration, AtLeast(0)); }

void HealthBillboardManager::FindParts() {
    if (found) return;
    // Set before the search, so a missing child is not looked for again; the camera alone is
    // retried, in LateTick.
    found = true;
    if (SceneObject* h = Owner().FindChild("HUD")) hud = h->GetComponent<MeshRenderer>();
    if (SceneObject* b = Owner().FindChild("Bar")) bar = b->GetComponent<MeshRenderer>();
    m_Camera = Camera::Main();
    if (MeshRenderer* h = hud.Get())
        if (Material* m = h->Material()) originalColor = m->MainColor();
    noAlphaColor = originalColor;
    noAlphaColor.a = 0;
}

void HealthBillboardManager::OnStart() {
    FindParts();
    Owner().SetActive(false);
}

void HealthBillboardManager::SetColour(Color c) {
    for (MeshRenderer* r : {hud.Get(), bar.Get()})
        if (r)
            if (Material* m = r->Material()) m->SetMainColor(c);
}

void HealthBillboardManager::SetVisible() {
    // A hit may come before the first frame; the parts are found on demand.
    FindParts();
    Owner().SetActive(true);
    decayTimer = 0;
    SetColour(originalColor);
}

void HealthBillboardManager::LateTick() {
    if (!m_Camera) m_Camera = Camera::Main();
    if (Camera* cam = m_Camera.Get()) {
        Transform& c = cam->GetTransform();
        // Takes the camera's own axes, not the direction to it, so bars stay parallel to the
        // screen wherever they stand.
        GetTransform().SetRotation(Quaternion::LookRotation(c.Forward(), c.Up()));
    }
    decayTimer += Time::DeltaTime();
    const float half = decayDuration / 2;
    if (decayTimer >= half) {
        // With decayDuration 2, half is 1 and a timer at 1.5 gives t = 0.5. A zero duration goes
        // straight to 1, avoiding a division by zero.
        float t = half > 0 ? std::clamp((decayTimer - half) / half, 0.0f, 1.0f) : 1.0f;
        SetColour(Color::Lerp(originalColor, noAlphaColor, t));
    }
    if (decayTimer >= decayDuration) Owner().SetActive(false);
}

}  // namespace EnemyAI
