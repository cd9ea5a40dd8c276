#pragma once
// The dead player's dissolve. It waits switched off in the player's
// hierarchy until the death sequence switches it on. Its start hook gives
// the character's body (and the weapon in its right hand, whose muzzle is
// removed so it fires no more) the dissolve material and plays its particle
// effect for spawnEffectTime seconds; each frame after that the body is cut
// away along fadeIn (at timer / spawnEffectTime), and from half of
// spawnEffectTime on the level fader is asked every frame to close the level.
//
// fadeIn is a curve of (time, value) keys over 0..1, linear between keys and
// flat beyond the first and last; with no keys it reads as the time itself.
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"

class ParticleEffect;
class Renderer;
class SceneFadeInOut;

class SpawnEffect : public Component {
public:
    AssetRef<Material> dissolveMaterial;
    float spawnEffectTime = 2;
    std::vector<Vector2> fadeIn{{0, 0}, {1, 1}};
    Ref<SceneFadeInOut> fader;
    Ref<ParticleEffect> particle;
    float timer = 0;
    Ref<Renderer> bodyRenderer;
    Ref<Renderer> weaponRenderer;
    static constexpr const char* kCutoffProperty = "_cutoff";
    Ref<SceneObject> weapon;

    // The curve at t (see above).
    static float Evaluate(const std::vector<Vector2>& curve, float t);

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnStart() override;
    void Tick() override;

private:
    void SetCutoff(float value);
};
