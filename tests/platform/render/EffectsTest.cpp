/*
 * Steps particle effects and lightning bolts through engine time, checking their particles, points
 * and alive states, then checks colour grading as arithmetic on plain colours. The effect tests
 * attach components to objects in the fixture's engine and move time with Advance or Frame, while
 * the grading test needs no scene. Settings are written before the Play or the frame that reads
 * them. Waits are chosen around durations and lifetimes, so changing one number means rechecking
 * the others.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/render/LightningBolt.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/PostEffects.h"
#include "platform/scene/Random.h"

namespace {

class Particles : public SceneFixture {
protected:
    // The settings go in before AddComponent, because an effect that plays on awake bursts while
    // it is being attached. The raw pointer is taken before the move empties the unique_ptr; the
    // scene object owns the effect from then on.
    ParticleEffect* Add(ParticlePreset preset, bool playOnAwake = true) {
        auto effect = std::make_unique<ParticleEffect>();
        effect->preset = preset;
        effect->playOnAwake = playOnAwake;
        ParticleEffect* raw = effect.get();
        engine->CreateObject("Effect")->AddComponent(std::move(effect));
        return raw;
    }
};

TEST_F(Particles, OneShotIsAliveUntilItsLastParticleDies) {
    ParticleEffect* e = Add(ParticlePreset::Custom, false);
    e->duration = 0.5f;
    e->emissionRate = 40;
    e->startLifetime = 0.4f;
    EXPECT_FALSE(e->IsAlive());
    e->Play();
    engine->Advance(0.25f);
    EXPECT_TRUE(e->IsPlaying());
    EXPECT_FALSE(e->Particles().empty());
    engine->Advance(0.3f);  // past the duration: no longer emitting, particles still flying
    EXPECT_FALSE(e->IsPlaying());
    EXPECT_TRUE(e->IsAlive());
    // The clock reaches 1.0 s here. The last particle is born by 0.5 s and lives 0.4 s, so all are
    // gone by 0.9 s.
    engine->Advance(0.45f);  // every particle has outlived its lifetime
    EXPECT_FALSE(e->IsAlive());
    EXPECT_TRUE(e->Particles().empty());
}

TEST_F(Particles, LoopingKeepsEmittingUntilStopped) {
    ParticleEffect* e = Add(ParticlePreset::Smoke);
    ASSERT_TRUE(e->looping);
    engine->Advance(e->duration * 3);
    EXPECT_TRUE(e->IsPlaying());
    e->Stop();
    // Stop ends emission but lets the flying particles finish, hence alive now and dead one
    // lifetime later.
    EXPECT_TRUE(e->IsAlive());
    engine->Advance(e->startLifetime + 0.1f);
    EXPECT_FALSE(e->IsAlive());
}

TEST_F(Particles, PresetsBurstAtOnceAndRespectTheCap) {
    const ParticlePreset bursts[] = {ParticlePreset::Explosion, ParticlePreset::Sparks, ParticlePreset::Blood,
                                     ParticlePreset::MuzzleFlash, ParticlePreset::IceBurst};
    for (ParticlePreset p : bursts) {
        SCOPED_TRACE(static_cast<int>(p));
        ParticleEffect* e = Add(p);
        EXPECT_FALSE(e->looping);
        EXPECT_EQ(static_cast<int>(e->Particles().size()), e->burst);  // emitted as it was created
        engine->Advance(3.0f);
        EXPECT_FALSE(e->IsAlive());
    }
    // Created without playing, so the cap is in place before the burst is emitted.
    ParticleEffect* capped = Add(ParticlePreset::Explosion, false);
    capped->maxParticles = 10;
    capped->Play();
    EXPECT_EQ(capped->Particles().size(), 10u);
}

TEST_F(Particles, ParticlesStayInsideTheEmissionCone) {
    ParticleEffect* e = Add(ParticlePreset::Custom, false);
    e->Owner().GetTransform().SetEulerAngles({-90, 0, 0});  // +z turned to point up
    e->spreadAngle = 20;
    e->burst = 200;
    e->Play();
    for (const Particle& p : e->Particles())
        ASSERT_LE(Vector3::Angle(p.velocity, Vector3::up()), 20.5f);
}

class Bolt : public SceneFixture {};

TEST_F(Bolt, RunsBetweenItsEndsAndRejagsOverTime) {
    SceneObject* top = engine->CreateObject("Top");
    top->GetTransform().SetPosition({0, 25, 0});
    SceneObject* bottom = engine->CreateObject("Bottom");
    auto* bolt = engine->CreateObject("Bolt")->AddComponent<LightningBolt>();
    EXPECT_TRUE(bolt->Points().empty());  // no ends yet
    bolt->startObject = top;
    bolt->endObject = bottom;
    bolt->rejagPerSecond = 10;
    Random::InitState(3);
    engine->Frame(1.0f / 60.0f);
    const auto first = bolt->Points();
    ASSERT_EQ(static_cast<int>(first.size()), bolt->segments + 1);
    EXPECT_EQ(first.front(), Vector3(0, 25, 0));
    EXPECT_EQ(first.back(), Vector3(0, 0, 0));
    float maxSide = 0;
    // The bolt runs along the y axis, so the length of (x, z) is a point's distance from the
    // straight line.
    for (const Vector3& p : first) maxSide = std::max(maxSide, std::hypot(p.x, p.z));
    EXPECT_GT(maxSide, 0.05f);                            // jagged
    EXPECT_LE(maxSide, bolt->jaggedness * 25 + 1e-3f);    // but not wild
    // Ends that move are followed at once; the shape changes a few times a second.
    bottom->GetTransform().SetPosition({2, 0, 0});
    engine->Frame(1.0f / 60.0f);
    EXPECT_EQ(bolt->Points().back(), Vector3(2, 0, 0));
    auto before = bolt->Points();
    // At 10 rejags a second the interval is 0.1 s, so 0.15 s is long enough for a new shape.
    engine->Advance(0.15f);
    EXPECT_NE(bolt->Points()[bolt->segments / 2], before[bolt->segments / 2]);
    engine->DestroyNow(top);
    engine->Frame(1.0f / 60.0f);
    EXPECT_TRUE(bolt->Points().empty());
}

TEST(PostEffectsTest, GradingTable) {
    struct Case {
        float saturation, brightness, contrast;
        Color in, out;
    };
    // Saturation scales the distance from grey: pure red has grey 0.299, so at -30 its red becomes
    // 0.299 + 0.7 * 0.701 = 0.7897 and the other channels 0.299 - 0.7 * 0.299 = 0.0897. Brightness
    // -10 multiplies by 0.9, and contrast -100 pulls all channels to 0.5.
    const Case cases[] = {
        {0, 0, 0, {0.8f, 0.2f, 0.1f, 1}, {0.8f, 0.2f, 0.1f, 1}},
        {-100, 0, 0, {1, 0, 0, 1}, {0.299f, 0.299f, 0.299f, 1}},
        {-30, 0, 0, {1, 0, 0, 1}, {0.7897f, 0.0897f, 0.0897f, 1}},
        {0, -100, 0, {0.8f, 0.7f, 0.6f, 1}, {0, 0, 0, 1}},
        {0, -10, 0, {0.5f, 0.5f, 0.5f, 1}, {0.45f, 0.45f, 0.45f, 1}},
        {0, 0, -100, {0.9f, 0.1f, 0.3f, 1}, {0.5f, 0.5f, 0.5f, 1}},
        {100, 0, 0, {0.6f, 0.4f, 0.4f, 1}, {0.7403f, 0.3403f, 0.3403f, 1}},
    };
    for (const Case& c : cases) {
        PostEffects fx;
        fx.saturation = c.saturation;
        fx.brightness = c.brightness;
        fx.contrast = c.contrast;
        EXPECT_TRUE(Near(fx.Grade(c.in), c.out, 2e-3f)) << c.saturation << " " << c.brightness << " " << c.contrast;
    }
    PostEffects off;
    EXPECT_FALSE(off.Active());
    off.bloomIntensity = 7;
    EXPECT_TRUE(off.Active());
    off.bloom = false;
    EXPECT_FALSE(off.Active());
}

}  // namespace
