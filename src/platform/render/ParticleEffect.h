#pragma once
// A particle effect simulated on the CPU and drawn as camera-facing
// billboards. Play() starts emitting for `duration` seconds of game time
// (forever while `looping`); Stop() ends emission and lets live particles
// finish; IsAlive() holds while it emits or any particle lives.
//
// `preset` fills the look from a named recipe when the effect is created
// (and whenever ApplyPreset is called); Custom keeps the authored values.
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

enum class ParticlePreset { Custom = 0, Explosion, Sparks, Blood, Smoke, MuzzleFlash, IceBurst };

struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 1;
};

class ParticleEffect : public Component {
public:
    ParticlePreset preset = ParticlePreset::Custom;
    float duration = 1.0f;
    bool looping = false;
    bool playOnAwake = true;
    float emissionRate = 20.0f;  // particles per second while emitting
    int burst = 0;               // particles emitted at once when playing starts
    int maxParticles = 500;
    float startLifetime = 1.0f;
    float startSpeed = 3.0f;
    float startSize = 0.3f;
    float endSize = 0.1f;
    Color startColor = Color::white();
    Color endColor{1, 1, 1, 0};
    float spreadAngle = 180.0f;  // half-angle of the emission cone about +z, degrees
    float gravity = 0;           // world units per second squared, downwards
    float drag = 0;              // fraction of velocity lost per second
    bool additive = true;

    void ApplyPreset(ParticlePreset p);
    void Play();
    void Stop();
    void Clear();
    bool IsAlive() const;
    bool IsPlaying() const { return playing_; }
    const std::vector<Particle>& Particles() const { return particles_; }
    // Colour and size of a particle at its age (the renderer's billboard).
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

    // Steps the simulation; Tick calls it with the frame time.
    void Simulate(float dt);

    void OnCreate() override;
    void Tick() override;
    void OnEnable() override;
    void OnDisable() override;
    ~ParticleEffect() override;
    void VisitFields(FieldVisitor& v) override;

private:
    void Emit(int count);
    std::vector<Particle> particles_;
    bool playing_ = false;
    float time_ = 0;
    float emitDebt_ = 0;
};
