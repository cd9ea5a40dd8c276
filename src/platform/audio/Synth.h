#pragma once
// Building blocks for sounds made in code, at 48 kHz mono: a seeded noise
// source, filters, envelopes, decaying partials and mixing helpers. Offline
// use only (the sound bank renders clips once); nothing here is real-time.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace synth {
constexpr float kRate = 48000.0f;
constexpr float kTwoPi = 6.28318530717958647692f;

using Buffer = std::vector<float>;

inline int Samples(float seconds) { return static_cast<int>(seconds * kRate + 0.5f); }

// A small deterministic generator (xorshift64*): the same seed, the same sound.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t Next() {
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        return static_cast<uint32_t>((s_ * 0x2545F4914F6CDD1Dull) >> 32);
    }
    float Uniform() { return (Next() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
    float Bipolar() { return Uniform() * 2.0f - 1.0f; }                // [-1, 1)
    float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }

private:
    uint64_t s_;
};

// Second-order filter (the usual cookbook forms); coefficients may be reset
// per sample for sweeps.
class Biquad {
public:
    enum class Kind { LowPass, HighPass, BandPass };
    Biquad(Kind kind, float freq, float q) : kind_(kind) { Set(freq, q); }
    void Set(float freq, float q) {
        freq = std::fmin(std::fmax(freq, 10.0f), kRate * 0.45f);
        float w = kTwoPi * freq / kRate, cw = std::cos(w), alpha = std::sin(w) / (2.0f * q);
        float a0 = 1.0f + alpha;
        switch (kind_) {
        case Kind::LowPass: b0_ = (1 - cw) / 2; b1_ = 1 - cw; b2_ = (1 - cw) / 2; break;
        case Kind::HighPass: b0_ = (1 + cw) / 2; b1_ = -(1 + cw); b2_ = (1 + cw) / 2; break;
        case Kind::BandPass: b0_ = alpha; b1_ = 0; b2_ = -alpha; break;  // 0 dB peak gain
        }
        b0_ /= a0; b1_ /= a0; b2_ /= a0;
        a1_ = -2.0f * cw / a0;
        a2_ = (1.0f - alpha) / a0;
    }
    float operator()(float x) {
        float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_; x1_ = x; y2_ = y1_; y1_ = y;
        return y;
    }

private:
    Kind kind_;
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

inline Biquad LowPass(float f, float q = 0.707f) { return {Biquad::Kind::LowPass, f, q}; }
inline Biquad HighPass(float f, float q = 0.707f) { return {Biquad::Kind::HighPass, f, q}; }
inline Biquad BandPass(float f, float q = 1.0f) { return {Biquad::Kind::BandPass, f, q}; }

// Envelopes of time t (seconds since the event).
inline float Decay(float t, float tau) { return t < 0 ? 0.0f : std::exp(-t / tau); }
// Linear rise over `attack`, then exponential fall with time constant `tau`.
inline float AttackDecay(float t, float attack, float tau) {
    if (t < 0) return 0.0f;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}

// A smooth bump over [0, length]: 0 at both ends, 1 in the middle.
inline float HalfSine(float t, float length) {
    return t <= 0 || t >= length ? 0.0f : std::sin(kTwoPi * 0.5f * t / length);
}

// Adds `gain` x src into dst from sample `offset`, growing dst if needed.
inline void MixInto(Buffer& dst, const Buffer& src, int offset, float gain = 1.0f) {
    if (offset < 0) offset = 0;
    if (dst.size() < src.size() + offset) dst.resize(src.size() + offset, 0.0f);
    for (size_t i = 0; i < src.size(); ++i) dst[i + offset] += src[i] * gain;
}

// A decaying sine (one partial of something struck). `glide` > 0 makes the
// pitch fall from freq x (1 + glide) to freq with time constant glideTau.
inline Buffer Ping(float freq, float tau, float seconds, float glide = 0.0f, float glideTau = 0.01f) {
    Buffer b(Samples(seconds));
    float phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        float t = i / kRate;
        float f = freq * (1.0f + glide * std::exp(-t / glideTau));
        phase += kTwoPi * f / kRate;
        b[i] = std::sin(phase) * std::exp(-t / tau);
    }
    return b;
}

// A burst of filtered noise with an attack-decay envelope.
inline Buffer NoiseBurst(Rng& rng, Biquad filter, float attack, float tau, float seconds) {
    Buffer b(Samples(seconds));
    for (size_t i = 0; i < b.size(); ++i) b[i] = filter(rng.Bipolar()) * AttackDecay(i / kRate, attack, tau);
    return b;
}

// Scales so the largest magnitude is `peak` (a silent buffer stays silent).
inline void Normalize(Buffer& b, float peak) {
    float m = 0;
    for (float x : b) m = std::fmax(m, std::fabs(x));
    if (m > 0)
        for (float& x : b) x *= peak / m;
}

// Removes a DC offset, then fades the first and last few samples so the clip
// starts and ends at zero (no click at its edges).
inline void Finish(Buffer& b, float fadeInSeconds = 0.0005f, float fadeOutSeconds = 0.01f) {
    // A gentle high pass at 20 Hz takes out rumble below hearing and DC.
    Biquad hp = HighPass(20.0f);
    for (float& x : b) x = hp(x);
    int in = std::min<int>(Samples(fadeInSeconds), static_cast<int>(b.size()));
    for (int i = 0; i < in; ++i) b[i] *= static_cast<float>(i) / in;
    int out = std::min<int>(Samples(fadeOutSeconds), static_cast<int>(b.size()));
    for (int i = 0; i < out; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / out;
}
}  // namespace synth
