/*
 * Dissolves the dead player's body and held weapon while closing the level. OnStart searches from
 * the root of the hierarchy for the renderers and swaps their materials; Tick then advances timer,
 * reads fadeIn at the elapsed share and writes the value to those materials as a cutoff. The
 * renderer references that OnStart fills are what SetCutoff works on, and a null one is skipped.
 */
#include "SpawnEffect.h"

#include <algorithm>

#include "health/SceneFadeInOut.h"
#include "platform/anim/AnimationController.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Template.h"
#include "platform/scene/Time.h"

namespace {
// The renderer's slots as copies of the dissolve material, each keeping the
// colour the slot had, so the body keeps its clothes while it dissolves.
void GiveDissolve(Renderer& r, const Material& dissolve) {
    std::vector<Material> looks;
    // A renderer that reports no materials still gets one dissolve slot.
    const int n = std::max(1, r.MaterialCount());
    looks.reserve(n);
    for (int i = 0; i < n; ++i) {
        looks.push_back(dissolve);
        if (const Material* was = r.DrawnMaterial(i)) looks.back().SetMainColor(was->MainColor());
    }
    // Pointers into looks are taken only once it is complete, so no growth of the vector can leave
    // them dangling.
    std::vector<const Material*> list;
    for (const Material& m : looks) list.push_back(&m);
    r.SetMaterials(list);
}

SceneObject* HierarchyRoot(SceneObject& o) {
    SceneObject* r = &o;
    while (r->Parent()) r = r->Parent();
    return r;
}
}  // namespace

void SpawnEffect::VisitFields(FieldVisitor& v) {
    v("dissolveMaterial", dissolveMaterial);
    v("spawnEffectTime", spawnEffectTime);
    v("fadeIn", fadeIn);
    v("particle", particle);
}

float SpawnEffect::Evaluate(const std::vector<Vector2>& curve, float t) {
    if (curve.empty()) return t;
    if (t <= curve.front().x) return curve.front().y;
    for (size_t i = 1; i < curve.size(); ++i) {
        const Vector2 a = curve[i - 1], b = curve[i];
        // Skips to the first key at or after t, so t lies between a and b. With keys (0, 0), (0.5,
        // 0.2) and (1, 1), t = 0.75 is halfway through the second segment and gives 0.2 + 0.8 *
        // 0.5 = 0.6. The search relies on keys in rising order of x.
        if (t > b.x) continue;
        return b.x > a.x ? a.y + (b.y - a.y) * (t - a.x) / (b.x - a.x) : b.y;
    }
    return curve.back().y;
}

void SpawnEffect::OnStart() {
    fader = SceneFadeInOut::Find();
    SceneObject& root = *HierarchyRoot(Owner());
    bodyRenderer = root.GetComponentInChildren<SkinnedMeshRenderer>();
    Material* dissolve = dissolveMaterial.Get();
    if (Renderer* body = bodyRenderer.Get(); body && dissolve) GiveDissolve(*body, *dissolve);
    if (ParticleEffect* p = particle.Get()) {
        // Set before Play, so that the run starts with this duration.
        p->duration = spawnEffectTime;
        p->Play();
    }
    AnimationController* anim = root.GetComponentInChildren<AnimationController>();
    Transform* hand = anim ? anim->GetBoneTransform(HumanBone::RightHand) : nullptr;
    if (!hand) return;
    SceneObject& handObject = hand->Owner();
    for (int i = 0; i < handObject.ChildCount(); ++i) {
        SceneObject* held = handObject.Child(i);
        SceneObject* muzzle = held->FindChild("muzzle");
        // The weapon in use is taken to be the first active child of the hand that has a "muzzle";
        // other children are passed over.
        if (!muzzle || !held->ActiveSelf()) continue;
        weapon = held;
        Destroy(muzzle);
        weaponRenderer = held->GetComponentInChildren<Renderer>();
        if (Renderer* w = weaponRenderer.Get(); w && dissolve) GiveDissolve(*w, *dissolve);
        break;
    }
}

void SpawnEffect::Tick() {
    if (timer < spawnEffectTime) timer += Time::DeltaTime();
    // EndScene makes one fade step per call, so it is repeated each tick; false asks for a reload
    // of this level. With the default 2 s the fade begins at 1 s.
    if (timer >= spawnEffectTime * 0.5f)
        if (SceneFadeInOut* f = fader.Get()) f->EndScene(false);
    // The last step can carry timer past spawnEffectTime, hence the clamp. A time of 0 or less
    // reads the curve at 0 instead of dividing. With the defaults, timer 0.5 gives a cutoff of
    // 0.25.
    SetCutoff(Evaluate(fadeIn, spawnEffectTime > 0 ? std::clamp(timer / spawnEffectTime, 0.0f, 1.0f) : 0.0f));
}

void SpawnEffect::SetCutoff(float value) {
    for (Renderer* r : {bodyRenderer.Get(), weaponRenderer.Get()})
        if (r)
            for (Material* m : r->Materials()) m->SetFloat(kCutoffProperty, value);
}
