// The game's sounds, synthesised in code from fixed seeds (the same samples
// every run), registered with the platform's sound bank at start-up. Each is
// reachable as the asset "builtin/sound/<name>" and through SoundBank::Get.
#include "services/GameSounds.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/audio/SoundBank.h"
#include "platform/audio/Synth.h"

using namespace synth;

namespace {
// ---- shared gestures ------------------------------------------------------

// A small metal part snapping into place: a few inharmonic partials that die
// within milliseconds, on a bright noise tick.
Buffer MetalClick(Rng& rng, float baseFreq, float tau, float level = 1.0f) {
    Buffer b = NoiseBurst(rng, HighPass(3000.0f), 0.0002f, 0.0012f, 0.02f);
    const float ratios[] = {1.0f, 1.59f, 2.31f, 3.12f};
    const float gains[] = {1.0f, 0.7f, 0.45f, 0.3f};
    for (int k = 0; k < 4; ++k) MixInto(b, Ping(baseFreq * ratios[k], tau / (1.0f + 0.4f * k), tau * 8.0f), 0, gains[k]);
    for (float& x : b) x *= level;
    return b;
}

// Something heavy meeting the ground: a falling low sine and a dull noise puff.
Buffer Thud(Rng& rng, float freq, float tau, float seconds) {
    Buffer b = Ping(freq, tau, seconds, 1.2f, 0.015f);
    MixInto(b, NoiseBurst(rng, LowPass(500.0f), 0.001f, tau * 0.4f, seconds), 0, 0.9f);
    return b;
}

// Gunshot: a bright crack, a band-limited blast body, a low punch and a
// roomy tail. Longer weapons have a lower, longer body and a bigger tail.
struct ShotShape {
    float crackTau, bodyFreq, bodyTau, thumpFreq, thumpTau, tailCutoff, tailTau, tailLevel, seconds;
};
Buffer Gunshot(uint64_t seed, const ShotShape& s) {
    Rng rng(seed);
    int n = Samples(s.seconds);
    Buffer b(n);
    Biquad crack = HighPass(1800.0f), body = BandPass(s.bodyFreq, 0.8f), tail = LowPass(s.tailCutoff);
    float phase = 0;
    for (int i = 0; i < n; ++i) {
        float t = i / kRate;
        float noise = rng.Bipolar();
        float thumpF = s.thumpFreq * (1.0f + 2.0f * std::exp(-t / 0.012f));
        phase += kTwoPi * thumpF / kRate;
        b[i] = crack(noise) * 1.4f * Decay(t, s.crackTau) + body(noise) * 2.2f * AttackDecay(t, 0.0005f, s.bodyTau) +
               std::sin(phase) * 0.9f * AttackDecay(t, 0.001f, s.thumpTau) +
               tail(noise) * s.tailLevel * AttackDecay(t, 0.01f, s.tailTau);
    }
    return b;
}

// ---- the recipes ----------------------------------------------------------

Buffer Pistol() { return Gunshot(11, {0.004f, 1400.0f, 0.025f, 140.0f, 0.035f, 2500.0f, 0.09f, 0.25f, 0.45f}); }
Buffer Rifle() { return Gunshot(12, {0.006f, 650.0f, 0.05f, 70.0f, 0.09f, 900.0f, 0.25f, 0.45f, 0.95f}); }
Buffer Shotgun() { return Gunshot(13, {0.007f, 420.0f, 0.08f, 55.0f, 0.12f, 700.0f, 0.3f, 0.55f, 1.1f}); }

Buffer RocketLaunch() {
    Rng rng(21);
    const float seconds = 1.6f;
    int n = Samples(seconds);
    Buffer b(n);
    Biquad whoosh = BandPass(400.0f, 1.2f), roar = LowPass(350.0f), sparks = HighPass(2500.0f);
    for (int i = 0; i < n; ++i) {
        float t = i / kRate;
        float env = AttackDecay(t - 0.03f, 0.2f, 0.45f);
        // The hiss rises in pitch as the motor comes up to thrust and the rocket leaves.
        whoosh.Set(350.0f + 2600.0f * std::pow(std::min(t / seconds, 1.0f), 0.6f), 1.2f);
        float crackle = rng.Uniform() < 0.004f ? rng.Bipolar() * 6.0f : 0.0f;
        b[i] = whoosh(rng.Bipolar()) * 2.5f * env + roar(rng.Bipolar()) * 1.6f * env + sparks(crackle) * 0.5f * env;
    }
    // Ignition: a sharp pop with a low kick before the whoosh builds.
    MixInto(b, NoiseBurst(rng, HighPass(900.0f), 0.0003f, 0.008f, 0.1f), 0, 1.2f);
    MixInto(b, Ping(60.0f, 0.07f, 0.4f, 1.5f, 0.02f), 0, 0.9f);
    return b;
}

Buffer Explosion() {
    Rng rng(31);
    const float seconds = 2.8f;
    int n = Samples(seconds);
    Buffer b(n);
    Biquad rumble1 = LowPass(160.0f), rumble2 = LowPass(160.0f), body = BandPass(380.0f, 0.7f),
           blast = LowPass(5000.0f);
    float phase = 0;
    for (int i = 0; i < n; ++i) {
        float t = i / kRate;
        float f = 30.0f + 75.0f * std::exp(-t / 0.12f);
        phase += kTwoPi * f / kRate;
        float noise = rng.Bipolar();
        b[i] = std::sin(phase) * 1.0f * AttackDecay(t, 0.004f, 0.35f)                 // the boom
               + rumble2(rumble1(noise)) * 5.0f * AttackDecay(t, 0.015f, 0.75f)       // rolling rumble
               + body(noise) * 0.8f * AttackDecay(t, 0.002f, 0.12f)                   // mid body
               + blast(noise) * 0.7f * Decay(t, 0.012f);                              // first blast front
    }
    // Debris raining down: short bright crackles, denser early, fading out.
    for (int k = 0; k < 45; ++k) {
        float u = rng.Uniform();
        float at = 0.12f + 1.9f * u * u;
        float level = 0.3f * std::exp(-at / 0.9f) * rng.Range(0.4f, 1.0f);
        Buffer bit = rng.Uniform() < 0.5f ? NoiseBurst(rng, HighPass(rng.Range(1800.0f, 4000.0f)), 0.0002f,
                                                       rng.Range(0.002f, 0.006f), 0.03f)
                                          : Ping(rng.Range(1500.0f, 4500.0f), rng.Range(0.002f, 0.006f), 0.03f);
        MixInto(b, bit, Samples(at), level);
    }
    return b;
}

Buffer Impact() {
    Rng rng(41);
    Buffer b = Thud(rng, 48.0f, 0.06f, 0.35f);
    MixInto(b, NoiseBurst(rng, HighPass(2000.0f), 0.0002f, 0.002f, 0.02f), 0, 0.25f);
    return b;
}

// A shoe on packed ground: heel then toe, each a dull puff with a little
// grit; the four variations differ in timing, weight and brightness.
Buffer Footstep(int variant) {
    Rng rng(50 + variant);
    const float toeDelay[] = {0.028f, 0.036f, 0.024f, 0.041f};
    const float cutoff[] = {900.0f, 1150.0f, 780.0f, 1000.0f};
    const float weight[] = {1.0f, 0.85f, 1.1f, 0.9f};
    const float seconds = 0.2f;
    Buffer b(Samples(seconds), 0.0f);
    auto strike = [&](float at, float level) {
        Buffer s = NoiseBurst(rng, LowPass(cutoff[variant] * 1.6f), 0.002f, 0.014f, 0.12f);
        // The scuff of the sole, where most of a step's character sits.
        MixInto(s, NoiseBurst(rng, BandPass(cutoff[variant] * 0.8f, 1.2f), 0.001f, 0.02f, 0.12f), 0, 1.2f);
        MixInto(s, Ping(rng.Range(85.0f, 110.0f), 0.015f, 0.12f, 0.5f, 0.01f), 0, 0.15f * weight[variant]);
        // Grit: a few grains of gravel under the sole.
        for (int g = 0; g < 6; ++g)
            MixInto(s, NoiseBurst(rng, BandPass(rng.Range(2500.0f, 4500.0f), 1.5f), 0.0003f, 0.003f, 0.02f),
                    Samples(rng.Range(0.0f, 0.04f)), 0.35f);
        MixInto(b, s, Samples(at), level);
    };
    strike(0.0f, 1.0f * weight[variant]);
    strike(toeDelay[variant], 0.6f);
    b.resize(Samples(seconds));
    return b;
}

Buffer Punch() {
    Rng rng(61);
    Buffer b = Ping(75.0f, 0.05f, 0.3f, 1.6f, 0.01f);
    MixInto(b, NoiseBurst(rng, BandPass(1200.0f, 0.9f), 0.0005f, 0.012f, 0.1f), 0, 3.5f);
    MixInto(b, NoiseBurst(rng, LowPass(400.0f), 0.001f, 0.03f, 0.2f), 0, 1.2f);
    return b;
}

// A bullet into flesh: a tick, a wet thwack and a short squelch.
Buffer Hit(int variant) {
    Rng rng(70 + variant);
    const float seconds = 0.3f;
    int n = Samples(seconds);
    Buffer b(n);
    Biquad thwack = BandPass(650.0f + 120.0f * variant, 1.5f), squelch = BandPass(1500.0f, 3.0f),
           tick = HighPass(3000.0f);
    for (int i = 0; i < n; ++i) {
        float t = i / kRate;
        float noise = rng.Bipolar();
        squelch.Set(400.0f + 1200.0f * std::exp(-t / 0.04f), 3.0f);
        b[i] = tick(noise) * 0.8f * Decay(t, 0.0015f) + thwack(noise) * 3.0f * AttackDecay(t, 0.001f, 0.025f) +
               squelch(noise) * 2.5f * AttackDecay(t - 0.01f, 0.005f, 0.05f);
    }
    MixInto(b, Ping(95.0f + 15.0f * variant, 0.04f, seconds, 1.2f, 0.01f), 0, 0.7f);
    return b;
}

// Blood hitting the floor: one wet slap and a spray of droplets that each
// "blip" down in pitch.
Buffer BloodSplat() {
    Rng rng(81);
    Buffer b = NoiseBurst(rng, LowPass(1400.0f), 0.002f, 0.035f, 0.5f);
    for (int k = 0; k < 9; ++k) {
        float at = 0.02f + 0.25f * rng.Uniform() * rng.Uniform();
        Buffer drop = Ping(rng.Range(500.0f, 1300.0f), 0.015f, 0.06f, 0.8f, 0.006f);
        MixInto(drop, NoiseBurst(rng, BandPass(900.0f, 1.0f), 0.0005f, 0.006f, 0.04f), 0, 0.6f);
        MixInto(b, drop, Samples(at), rng.Range(0.25f, 0.7f));
    }
    b.resize(Samples(0.5f));
    return b;
}

// A magazine change: release click, magazine out, magazine in, slide pulled
// back and let go.
Buffer Reload() {
    Rng rng(91);
    Buffer b(Samples(1.15f), 0.0f);
    MixInto(b, MetalClick(rng, 2800.0f, 0.004f), Samples(0.04f), 0.7f);
    MixInto(b, NoiseBurst(rng, BandPass(2000.0f, 1.0f), 0.03f, 0.03f, 0.12f), Samples(0.2f), 0.5f);
    MixInto(b, MetalClick(rng, 1900.0f, 0.006f), Samples(0.52f), 1.0f);
    MixInto(b, Ping(210.0f, 0.015f, 0.1f), Samples(0.52f), 0.6f);
    // The slide: metal sliding on metal, rising friction over a tenth of a second.
    Buffer slide(Samples(0.14f));
    Biquad f = BandPass(3000.0f, 0.8f);
    for (size_t i = 0; i < slide.size(); ++i) {
        float t = i / kRate;
        slide[i] = f(rng.Bipolar()) * (t / 0.14f) * (0.7f + 0.3f * std::sin(kTwoPi * 90.0f * t));
    }
    MixInto(b, slide, Samples(0.8f), 0.8f);
    MixInto(b, MetalClick(rng, 2300.0f, 0.006f), Samples(0.95f), 1.0f);
    MixInto(b, MetalClick(rng, 1700.0f, 0.008f), Samples(0.958f), 0.9f);
    MixInto(b, Ping(160.0f, 0.02f, 0.12f), Samples(0.95f), 0.6f);
    b.resize(Samples(1.15f));
    return b;
}

// A dry trigger pull on an empty chamber: one tiny click and its reset.
Buffer EmptyClick() {
    Rng rng(101);
    Buffer b(Samples(0.06f), 0.0f);
    MixInto(b, MetalClick(rng, 3200.0f, 0.003f), 0, 1.0f);
    MixInto(b, MetalClick(rng, 4100.0f, 0.002f), Samples(0.013f), 0.4f);
    b.resize(Samples(0.06f));
    return b;
}

Buffer Pickup() {
    Rng rng(111);
    Buffer b(Samples(0.35f), 0.0f);
    Buffer swish(Samples(0.25f));
    Biquad f = BandPass(1500.0f, 0.7f);
    for (size_t i = 0; i < swish.size(); ++i) {
        float t = i / kRate;
        f.Set(900.0f + 2500.0f * t, 0.7f);
        swish[i] = f(rng.Bipolar()) * HalfSine(t, 0.25f);
    }
    MixInto(b, swish, 0, 0.5f);
    MixInto(b, MetalClick(rng, 2000.0f, 0.005f), Samples(0.12f), 0.9f);
    MixInto(b, MetalClick(rng, 2600.0f, 0.004f), Samples(0.2f), 0.7f);
    b.resize(Samples(0.35f));
    return b;
}

// A weapon falling on the ground: a dull hit, the metal ringing, and a few
// smaller bounces closer and closer together.
Buffer Drop() {
    Rng rng(121);
    const float seconds = 0.75f;
    Buffer b(Samples(seconds), 0.0f);
    auto clank = [&](float at, float level) {
        Buffer c = Thud(rng, 70.0f, 0.035f, 0.25f);
        const float partials[] = {620.0f, 1480.0f, 2710.0f, 3900.0f};
        for (int k = 0; k < 4; ++k)
            MixInto(c, Ping(partials[k] * rng.Range(0.97f, 1.03f), 0.08f / (1.0f + k), 0.3f), 0, 0.5f / (1.0f + 0.5f * k));
        MixInto(b, c, Samples(at), level);
    };
    const float times[] = {0.0f, 0.17f, 0.29f, 0.37f, 0.42f};
    const float levels[] = {1.0f, 0.5f, 0.3f, 0.18f, 0.1f};
    for (int k = 0; k < 5; ++k) clank(times[k], levels[k]);
    b.resize(Samples(seconds));
    return b;
}

// Short tonal blips for the interface: sines with a soft attack and quick fall.
Buffer Blip(const std::vector<std::pair<float, float>>& notes, float noteTau, float seconds) {
    Buffer b(Samples(seconds), 0.0f);
    for (auto [freq, at] : notes) {
        Buffer n(Samples(noteTau * 6.0f));
        for (size_t i = 0; i < n.size(); ++i) {
            float t = i / kRate;
            float env = AttackDecay(t, 0.002f, noteTau);
            n[i] = (std::sin(kTwoPi * freq * t) + 0.2f * std::sin(kTwoPi * 2.0f * freq * t)) * env;
        }
        MixInto(b, n, Samples(at));
    }
    b.resize(Samples(seconds));
    return b;
}

Buffer Button() {
    Rng rng(131);
    Buffer b = Blip({{1800.0f, 0.0f}}, 0.008f, 0.05f);
    MixInto(b, NoiseBurst(rng, HighPass(4000.0f), 0.0001f, 0.0007f, 0.01f), 0, 0.5f);
    b.resize(Samples(0.05f));
    return b;
}

Buffer SelectWeapon() {
    Rng rng(141);
    Buffer b(Samples(0.15f), 0.0f);
    MixInto(b, MetalClick(rng, 2400.0f, 0.005f), 0, 1.0f);
    MixInto(b, MetalClick(rng, 3000.0f, 0.004f), Samples(0.045f), 0.8f);
    b.resize(Samples(0.15f));
    return b;
}

// The lightning strike that brings a spawned object in: a rising whoosh,
// a sharp thunder crack and its rolling rumble.
Buffer Spawn() {
    Rng rng(151);
    const float seconds = 1.9f, strike = 0.35f;
    int n = Samples(seconds);
    Buffer b(n);
    Biquad whoosh = BandPass(300.0f, 1.0f), crack = HighPass(700.0f), rumble1 = LowPass(140.0f),
           rumble2 = LowPass(140.0f);
    float phase = 0;
    for (int i = 0; i < n; ++i) {
        float t = i / kRate;
        float noise = rng.Bipolar();
        float rise = t < strike ? (t / strike) * (t / strike) : Decay(t - strike, 0.03f);
        whoosh.Set(300.0f + 2700.0f * std::min(t / strike, 1.0f), 1.0f);
        float ts = t - strike;
        // The crack sputters: its noise is gated by a random stutter for the first 150 ms.
        float stutter = ts > 0 && ts < 0.15f && rng.Uniform() < 0.3f ? 1.6f : 0.7f;
        if (ts > 0) {
            float f = 38.0f + 40.0f * std::exp(-ts / 0.1f);
            phase += kTwoPi * f / kRate;
        }
        b[i] = whoosh(noise) * 2.0f * rise + crack(noise) * 1.3f * stutter * Decay(ts, 0.03f) +
               rumble2(rumble1(noise)) * 6.0f * AttackDecay(ts, 0.03f, 0.5f) +
               (ts > 0 ? std::sin(phase) * 0.6f * AttackDecay(ts, 0.005f, 0.3f) : 0.0f);
    }
    return b;
}

// The injection: a plunger click, then a pressurised hiss that fades.
Buffer Syringe() {
    Rng rng(161);
    const float seconds = 0.8f;
    int n = Samples(seconds);
    Buffer b(n);
    Biquad hp = HighPass(3800.0f), air = BandPass(6500.0f, 1.2f);
    for (int i = 0; i < n; ++i) {
        float t = i / kRate;
        float env = t < 0.04f ? t / 0.04f : (t < 0.5f ? 1.0f - 0.3f * (t - 0.04f) / 0.46f : 0.7f * Decay(t - 0.5f, 0.07f));
        float flutter = 0.85f + 0.15f * std::sin(kTwoPi * 23.0f * t);
        float noise = rng.Bipolar();
        b[i] = (hp(noise) * 0.6f + air(noise) * 0.9f) * env * flutter;
    }
    MixInto(b, MetalClick(rng, 2600.0f, 0.003f), 0, 0.5f);
    return b;
}

// Ice forming: a crystalline crackle of tiny high pings that thickens and
// thins out, over a faint glassy shimmer.
Buffer Freeze() {
    Rng rng(171);
    const float seconds = 1.1f;
    Buffer b(Samples(seconds), 0.0f);
    for (int k = 0; k < 140; ++k) {
        float at = 0.9f * std::pow(rng.Uniform(), 0.8f);
        float level = rng.Range(0.2f, 1.0f) * (0.4f + 0.6f * HalfSine(at + 0.1f, 1.1f));
        MixInto(b, Ping(rng.Range(2500.0f, 9000.0f), rng.Range(0.002f, 0.008f), 0.05f), Samples(at), level);
    }
    const float shimmer[] = {3520.0f, 4186.0f, 5274.0f};
    for (size_t i = 0; i < b.size(); ++i) {
        float t = i / kRate;
        float s = 0;
        for (float f : shimmer) s += std::sin(kTwoPi * f * t);
        b[i] += s * 0.08f * AttackDecay(t, 0.2f, 0.35f);
    }
    return b;
}

// Ice letting go: a crack, then shards tinkling down, sparser as they settle,
// and a little trickle of meltwater.
Buffer Unfreeze() {
    Rng rng(181);
    const float seconds = 1.0f;
    Buffer b = NoiseBurst(rng, HighPass(1500.0f), 0.0003f, 0.012f, seconds);
    for (int k = 0; k < 90; ++k) {
        float u = rng.Uniform();
        float at = 0.01f + 0.85f * u * u;
        float level = rng.Range(0.3f, 0.9f) * std::exp(-at / 0.5f);
        MixInto(b, Ping(rng.Range(1800.0f, 7500.0f), rng.Range(0.004f, 0.02f), 0.1f), Samples(at), level);
    }
    MixInto(b, NoiseBurst(rng, BandPass(1200.0f, 2.0f), 0.05f, 0.3f, seconds), 0, 0.5f);
    b.resize(Samples(seconds));
    return b;
}

// A dying groan falling in pitch through a vowel-like filter, then the body
// hitting the floor twice.
Buffer Death() {
    Rng rng(191);
    const float seconds = 1.6f, groan = 0.95f;
    Buffer b(Samples(seconds), 0.0f);
    Biquad f1 = BandPass(600.0f, 3.0f), f2 = BandPass(1100.0f, 4.0f), f3 = LowPass(2500.0f);
    float phase = 0;
    for (int i = 0; i < Samples(groan); ++i) {
        float t = i / kRate;
        float f0 = 85.0f + 85.0f * std::exp(-t / 0.35f);
        f0 *= 1.0f + 0.02f * std::sin(kTwoPi * 5.0f * t);  // a shaky voice
        phase += kTwoPi * f0 / kRate;
        float voice = 0;
        for (int h = 1; h <= 12; ++h) voice += std::sin(phase * h) / h;
        voice += rng.Bipolar() * 0.15f;  // breath
        float env = t < 0.06f ? t / 0.06f : 1.0f - (t - 0.06f) / (groan - 0.06f);
        b[i] = f3(f1(voice) * 1.5f + f2(voice) * 0.8f + voice * 0.15f) * env;
    }
    MixInto(b, Thud(rng, 60.0f, 0.07f, 0.4f), Samples(1.0f), 0.8f);
    MixInto(b, Thud(rng, 75.0f, 0.05f, 0.3f), Samples(1.13f), 0.5f);
    b.resize(Samples(seconds));
    return b;
}

}  // namespace

void RegisterGameSounds() {
    // name, recipe, the clip's loudest sample (so loud things are louder)
    const std::pair<const char*, std::pair<SoundBank::Recipe, float>> sounds[] = {
        {"pistol", {Pistol, 0.9f}},
        {"rifle", {Rifle, 0.95f}},
        {"shotgun", {Shotgun, 0.95f}},
        {"rocket_launch", {RocketLaunch, 0.9f}},
        {"explosion", {Explosion, 0.95f}},
        {"impact", {Impact, 0.8f}},
        {"footstep_1", {[] { return Footstep(0); }, 0.6f}},
        {"footstep_2", {[] { return Footstep(1); }, 0.6f}},
        {"footstep_3", {[] { return Footstep(2); }, 0.6f}},
        {"footstep_4", {[] { return Footstep(3); }, 0.6f}},
        {"punch", {Punch, 0.85f}},
        {"hit_1", {[] { return Hit(0); }, 0.8f}},
        {"hit_2", {[] { return Hit(1); }, 0.8f}},
        {"hit_3", {[] { return Hit(2); }, 0.8f}},
        {"blood_splat", {BloodSplat, 0.7f}},
        {"reload", {Reload, 0.75f}},
        {"empty_click", {EmptyClick, 0.7f}},
        {"pickup", {Pickup, 0.6f}},
        {"drop", {Drop, 0.7f}},
        {"button", {Button, 0.5f}},
        {"select_weapon", {SelectWeapon, 0.55f}},
        {"ui_blip", {[] { return Blip({{1200.0f, 0.0f}}, 0.02f, 0.09f); }, 0.45f}},
        {"ui_confirm", {[] { return Blip({{880.0f, 0.0f}, {1320.0f, 0.07f}}, 0.02f, 0.18f); }, 0.45f}},
        {"ui_cancel", {[] { return Blip({{990.0f, 0.0f}, {660.0f, 0.07f}}, 0.02f, 0.18f); }, 0.45f}},
        {"spawn", {Spawn, 0.9f}},
        {"syringe", {Syringe, 0.6f}},
        {"freeze", {Freeze, 0.7f}},
        {"unfreeze", {Unfreeze, 0.75f}},
        {"death", {Death, 0.8f}},
    };
    for (const auto& [name, recipe] : sounds) SoundBank::Add(name, recipe.first, recipe.second);
}
