// Field lists and small behaviour of the render components.
#include <algorithm>

#include "RenderRegistry.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LightningBolt.h"
#include "platform/render/LineStrip.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/PostEffects.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/TextureMaker.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Random.h"
#include "platform/scene/Types.h"

// Registers the render component classes under their content names and holds their CPU-side
// behaviour. The VisitFields methods hand each setting to a visitor under its content key. A
// lightning bolt rolls random offsets in Rejag and turns them into points in Place, which runs
// again each LateTick so the bolt follows its end objects. A particle effect takes its preset in
// OnCreate, then Tick feeds Simulate, which ages the particles, removes dead ones and calls Emit
// for new ones. The frame planner later reads the resulting points, particles and grading
// settings.
void RegisterRenderTypes() {
    Types::RegisterComponent<Camera>("Camera");
    Types::RegisterComponent<Light>("Light");
    Types::RegisterComponent<MeshRenderer>("MeshRenderer");
    Types::RegisterComponent<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    Types::RegisterComponent<ParticleEffect>("ParticleEffect");
    Types::RegisterComponent<LineStrip>("LineStrip");
    Types::RegisterComponent<Outline>("Outline");
    Types::RegisterComponent<LightningBolt>("LightningBolt");
    Types::RegisterComponent<PostEffects>("PostEffects");
    Types::RegisterAsset<Material>("Material");
}

void RegisterRenderAssets(AssetStore& store) {
    MeshBuilder::RegisterGenerator(store);
    ImageFile::RegisterLoaders(store);
}

// ---- Light -----------------------------------------------------------------

void Light::VisitFields(FieldVisitor& v) {
    v("lightType", type);  // "type" names the component in content
    v("color", color);
    v("intensity", intensity);
    v("range", range);
    v("shadows", shadows);
}

namespace {
// One value shared by every camera. PlanView copies it into the plan, so a Set reaches plans built
// after it.
Color g_ambient{0.32f, 0.34f, 0.40f, 1};
}
Color AmbientLight::Get() { return g_ambient; }
void AmbientLight::Set(Color c) { g_ambient = c; }

// ---- PostEffects -----------------------------------------------------------

float PostEffects::BrightnessFactor() const { return std::max(0.0f, 1.0f + brightness / 100.0f); }

// The planner leaves the plan's `post` null when this is false, so grading with all three values
// at 0, or bloom with no intensity, costs no screen pass.
bool PostEffects::Active() const {
    return (colorGrading && (saturation != 0 || brightness != 0 || contrast != 0)) || (bloom && bloomIntensity > 0);
}

// Brightness scales first, then saturation moves each channel away from or towards the grey of the
// brightened colour, then contrast stretches around 0.5. Mid grey 0.5 with brightness 20 and
// contrast 50 becomes 0.6, then 0.1 * 1.5 + 0.5 = 0.65. Saturation -100 gives s = 0, so all
// channels end up at the grey. Alpha passes through unchanged.
Color PostEffects::Grade(Color c) const {
    if (!colorGrading) return c;
    float b = BrightnessFactor();
    float s = std::max(0.0f, 1.0f + saturation / 100.0f);
    float k = std::max(0.0f, 1.0f + contrast / 100.0f);
    Color out = c * b;
    float grey = out.Grayscale();
    auto ch = [&](float v) { return std::clamp(((grey + (v - grey) * s) - 0.5f) * k + 0.5f, 0.0f, 1.0f); };
    return {ch(out.r), ch(out.g), ch(out.b), c.a};
}

void PostEffects::VisitFields(FieldVisitor& v) {
    v("colorGrading", colorGrading);
    v("saturation", saturation);
    v("brightness", brightness);
    v("contrast", contrast);
    v("bloom", bloom);
    v("bloomIntensity", bloomIntensity);
    v("bloomThreshold", bloomThreshold);
}

// ---- Outline, LineStrip ----------------------------------------------------

void Outline::VisitFields(FieldVisitor& v) {
    v("color", color);
    v("width", width);
}

// Local points are transformed anew on each call, so the line follows its object; world-space
// points ignore the transform.
std::vector<Vector3> LineStrip::WorldPoints() const {
    if (worldSpace) return points;
    std::vector<Vector3> out;
    out.reserve(points.size());
    for (const Vector3& p : points) out.push_back(GetTransform().TransformPoint(p));
    return out;
}

void LineStrip::VisitFields(FieldVisitor& v) {
    v("points", points);
    v("width", width);
    v("color", color);
    v("additive", additive);
    v("worldSpace", worldSpace);
}

// ---- LightningBolt ---------------------------------------------------------

void LightningBolt::Rejag() {
    int n = std::max(1, segments);
    // n segments have n + 1 points. The first and last offsets stay zero, which pins the bolt to
    // its end objects.
    offsets_.assign(n + 1, Vector3{});
    // A midpoint walk: each inner point strays from the straight line by a
    // random amount that shrinks towards the ends, so the bolt stays anchored.
    for (int i = 1; i < n; ++i) {
        float t = static_cast<float>(i) / n;
        // With 4 segments the inner points get 0.71, 1 and 0.71 of their random offset.
        float taper = std::sin(t * 3.14159265f);
        offsets_[i] = Random::InsideUnitSphere() * taper;
    }
    Place();
}

void LightningBolt::Place() {
    // Cleared before the ends are checked, so a bolt that loses an end object has no points and
    // the planner skips it.
    points_.clear();
    SceneObject* a = startObject.Get();
    SceneObject* b = endObject.Get();
    if (!a || !b) return;
    Vector3 p0 = a->GetTransform().Position(), p1 = b->GetTransform().Position();
    float len = Vector3::Distance(p0, p1);
    // Ends at the same spot have no direction, and dividing by a zero length would spoil every
    // point.
    Vector3 dir = len > 0 ? (p1 - p0) / len : Vector3::up();
    int n = std::max(1, segments);
    // `segments` may have changed since the last Rejag. The bolt is then straight until the next
    // one, and the loop below does not index past the old offsets.
    if (static_cast<int>(offsets_.size()) != n + 1) offsets_.assign(n + 1, Vector3{});
    for (int i = 0; i <= n; ++i) {
        float t = static_cast<float>(i) / n;
        // Only the part of the offset across the bolt counts.
        Vector3 side = Vector3::ProjectOnPlane(offsets_[i], dir) * (jaggedness * len);
        // The stray scales with the bolt's length: at jaggedness 0.1 a 10 unit bolt strays at most
        // 1 unit from the line.
        points_.push_back(Vector3::Lerp(p0, p1, t) + side);
    }
}

void LightningBolt::OnEnable() {
    RenderRegistry::Add<LightningBolt>(this);
    timer_ = 0;
    // Gives the bolt a shape at once instead of waiting for the first interval to pass.
    Rejag();
}

void LightningBolt::LateTick() {
    Engine* e = Engine::TryGet();
    // Unscaled time keeps the flicker rate independent of the game's time scale. Without an engine
    // the timer stands still.
    timer_ += e ? e->UnscaledDeltaTime() : 0.0f;
    // A rate of 20 gives a new shape about every 0.05 s. Zero or less keeps one shape, and the
    // first test also keeps the division from running on zero. The timer restarts from 0, so a
    // long frame gives one new shape, not several.
    if (rejagPerSecond > 0 && timer_ >= 1.0f / rejagPerSecond) {
        timer_ = 0;
        Rejag();
    } else {
        Place();
    }
}

void LightningBolt::VisitFields(FieldVisitor& v) {
    v("startObject", startObject);
    v("endObject", endObject);
    v("segments", segments);
    v("jaggedness", jaggedness);
    v("width", width);
    v("color", color);
    v("rejagPerSecond", rejagPerSecond);
}

// ---- ParticleEffect --------------------------------------------------------

void ParticleEffect::ApplyPreset(ParticlePreset p) {
    // Named presets overwrite the emission, look and motion fields but leave maxParticles,
    // playOnAwake and the live particles alone. Custom keeps every other field as it was.
    preset = p;
    switch (p) {
        case ParticlePreset::Custom: return;
        case ParticlePreset::Explosion:
            duration = 0.3f, looping = false, emissionRate = 0, burst = 80, startLifetime = 0.9f, startSpeed = 7;
            startSize = 1.2f, endSize = 2.5f, startColor = {1, 0.75f, 0.3f, 1}, endColor = {0.6f, 0.1f, 0.0f, 0};
            // Simulate subtracts gravity from the upward speed, so a negative value makes
            // particles rise. A spread of 180 covers the whole sphere.
            spreadAngle = 180, gravity = -1, drag = 2.5f, additive = true;
            return;
        case ParticlePreset::Sparks:
            duration = 0.2f, looping = false, emissionRate = 0, burst = 30, startLifetime = 0.5f, startSpeed = 8;
            startSize = 0.08f, endSize = 0.02f, startColor = {1, 0.9f, 0.5f, 1}, endColor = {1, 0.4f, 0.1f, 0};
            spreadAngle = 60, gravity = 9.81f, drag = 0.5f, additive = true;
            return;
        case ParticlePreset::Blood:
            duration = 0.15f, looping = false, emissionRate = 0, burst = 25, startLifetime = 0.6f, startSpeed = 3;
            startSize = 0.12f, endSize = 0.06f, startColor = {0.55f, 0.02f, 0.02f, 1}, endColor = {0.3f, 0, 0, 0};
            spreadAngle = 45, gravity = 9.81f, drag = 0.2f, additive = false;
            return;
        case ParticlePreset::Smoke:
            // The one preset that loops and emits by rate: 12 a second, living 1.75 to 2.5 s each,
            // keeps about 25 particles in the air.
            duration = 2.0f, looping = true, emissionRate = 12, burst = 0, startLifetime = 2.5f, startSpeed = 0.8f;
            startSize = 0.6f, endSize = 2.0f, startColor = {0.35f, 0.35f, 0.35f, 0.6f}, endColor = {0.5f, 0.5f, 0.5f, 0};
            spreadAngle = 25, gravity = -0.6f, drag = 0.3f, additive = false;
            return;
        case ParticlePreset::MuzzleFlash:
            duration = 0.05f, looping = false, emissionRate = 0, burst = 6, startLifetime = 0.06f, startSpeed = 1.5f;
            startSize = 0.35f, endSize = 0.15f, startColor = {1, 0.85f, 0.45f, 1}, endColor = {1, 0.5f, 0.1f, 0};
            spreadAngle = 15, gravity = 0, drag = 0, additive = true;
            return;
        case ParticlePreset::IceBurst:
            duration = 0.3f, looping = false, emissionRate = 0, burst = 50, startLifetime = 0.8f, startSpeed = 4;
            startSize = 0.25f, endSize = 0.05f, startColor = {0.75f, 0.92f, 1, 1}, endColor = {0.4f, 0.7f, 1, 0};
            spreadAngle = 180, gravity = 3, drag = 1.5f, additive = true;
            return;
    }
}

// Particles from an earlier run stay, so replaying adds a burst on top of them, up to
// maxParticles.
void ParticleEffect::Play() {
    playing_ = true;
    time_ = 0;
    emitDebt_ = 0;
    Emit(burst);
}

// Ends emission only. Live particles still age in Simulate, and IsAlive stays true until the last
// one is gone.
void ParticleEffect::Stop() { playing_ = false; }
void ParticleEffect::Clear() { particles_.clear(); }
bool ParticleEffect::IsAlive() const { return playing_ || !particles_.empty(); }

// Particles start in world space at the object's current position, so moving the object later does
// not drag them along. Those that do not fit under maxParticles are dropped, not postponed.
void ParticleEffect::Emit(int count) {
    if (!IsAlive() && count <= 0) return;
    const Transform& t = GetTransform();
    Vector3 origin = t.Position();
    Quaternion rot = t.Rotation();
    // Equal steps of z cut equal areas from a sphere, so an even draw of z spreads directions
    // evenly where an even draw of the angle would crowd the axis. A spread of 60 draws z from 0.5
    // to 1, and 180 draws it from -1 to 1.
    float cosMax = std::cos(std::clamp(spreadAngle, 0.0f, 180.0f) * Mathf::Deg2Rad);
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        // A direction inside the cone about +z, uniform over its solid angle.
        float z = Random::Range(cosMax, 1.0f);
        float a = Random::Range(0.0f, 6.2831853f);
        float r = std::sqrt(std::max(0.0f, 1 - z * z));
        Vector3 dir = rot * Vector3{r * std::cos(a), r * std::sin(a), z};
        Particle p;
        p.position = origin;
        p.velocity = dir * (startSpeed * Random::Range(0.6f, 1.0f));
        // The floor keeps the age / lifetime division in ColorOf and SizeOf away from zero.
        p.lifetime = std::max(0.01f, startLifetime * Random::Range(0.7f, 1.0f));
        // A factor, not a world size: SizeOf multiplies it by the size for the particle's age.
        p.size = Random::Range(0.8f, 1.2f);
        particles_.push_back(p);
    }
}

void ParticleEffect::Simulate(float dt) {
    if (dt <= 0) return;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        // The clamp stops a long step from reversing the motion: drag 2.5 keeps 0.75 of the speed
        // over 0.1 s, and 0 rather than -0.25 over 0.5 s.
        p.velocity *= std::max(0.0f, 1.0f - drag * dt);
        p.position += p.velocity * dt;
    }
    // Runs before Emit so dead particles free their room under maxParticles, and before the
    // playing check so a stopped effect still dies out.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_) return;
    time_ += dt;
    // Carries the fraction of a particle over to later steps. At 12 a second and 60 steps a second
    // each step adds 0.2, so one particle appears about every fifth step; rounding each step alone
    // would emit none.
    emitDebt_ += emissionRate * dt;
    int n = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(n);
    Emit(n);
    if (time_ >= duration) {
        if (looping) {
            // Time past the duration is dropped, so one step starts at most one new loop and one
            // burst.
            time_ = 0;
            Emit(burst);
        } else {
            playing_ = false;
        }
    }
}

Color ParticleEffect::ColorOf(const Particle& p) const { return Color::Lerp(startColor, endColor, p.age / p.lifetime); }
float ParticleEffect::SizeOf(const Particle& p) const {
    return p.size * Mathf::Lerp(startSize, endSize, p.age / p.lifetime);
}

void ParticleEffect::OnCreate() {
    // Must come before Play, whose burst uses the preset's values. Fields tuned by hand survive
    // only with Custom.
    if (preset != ParticlePreset::Custom) ApplyPreset(preset);
    if (playOnAwake) Play();
}

void ParticleEffect::Tick() {
    Engine* e = Engine::TryGet();
    // Scaled time, unlike the lightning's. Without an engine dt is 0 and Simulate returns at once.
    Simulate(e ? e->DeltaTime() : 0.0f);
}

void ParticleEffect::VisitFields(FieldVisitor& v) {
    v("preset", preset);
    v("duration", duration);
    v("looping", looping);
    v("playOnAwake", playOnAwake);
    v("emissionRate", emissionRate);
    v("burst", burst);
    v("maxParticles", maxParticles);
    v("startLifetime", startLifetime);
    v("startSpeed", startSpeed);
    v("startSize", startSize);
    v("endSize", endSize);
    v("startColor", startColor);
    v("endColor", endColor);
    v("spreadAngle", spreadAngle);
    v("gravity", gravity);
    v("drag", drag);
    v("additive", additive);
}
