#pragma once
// Playing an effect with its sub-effects (fire, smoke, sparks as children),
// and the explosion sweep the explosives share.
#include "platform/math/Math.h"

class AudioClip;
class ParticleEffect;
class SceneObject;

// Plays the effect and every particle effect below it.
void PlayEffect(ParticleEffect* effect);

// Every collider overlapping the sphere (all layers, triggers included):
// its object's own body is pushed once along the unit offset from the centre
// (zero when closer than 0.00001) times `force`, in the default force mode;
// then "HitCallback" goes upward from the collider with `damage`, the
// direction (`upwards` true: straight up; else the unit offset) and
// `origin` (who set it off; none by default). The origin's own hierarchy is
// hit without one, so a blast that hurts its shooter reads as a blast.
// Also plays `sound` at the centre.
void ExplosionSweep(Vector3 centre, float radius, float force, float damage, bool upwards, const AudioClip* sound,
                    SceneObject* origin = nullptr);
