#include "WeaponSounds.h"

#include <cmath>

#include "platform/audio/SoundBank.h"
#include "platform/audio/Synth.h"

using namespace synth;

namespace {
// A fast small-calibre shot: a bright crack, a thin mid-range body that dies
// within a few hundredths of a second (so a stream of them stays distinct),
// and the bolt slamming home right after.
Buffer Smg() {
    Rng rng(31);
    const float seconds = 0.32f;
    const int n = Samples(seconds);
    Buffer b(static_cast<size_t>(n));
    Biquad crack = HighPass(2400.0f), body = BandPass(1100.0f, 0.9f), tail = LowPass(1800.0f);
    float phase = 0;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float noise = rng.Bipolar();
        phase += kTwoPi * 180.0f * (1.0f + 1.5f * std::exp(-t / 0.008f)) / kRate;
        b[static_cast<size_t>(i)] = crack(noise) * 1.5f * Decay(t, 0.003f) +
                                    body(noise) * 2.0f * AttackDecay(t, 0.0004f, 0.018f) +
                                    std::sin(phase) * 0.6f * AttackDecay(t, 0.001f, 0.02f) +
                                    tail(noise) * 0.18f * AttackDecay(t, 0.006f, 0.07f);
    }
    Buffer clack = NoiseBurst(rng, BandPass(3200.0f, 2.0f), 0.0003f, 0.004f, 0.03f);
    MixInto(b, clack, Samples(0.045f), 0.35f);
    return b;
}
}  // namespace

void RegisterWeaponSounds() {
    if (SoundBank::Has("smg")) return;
    SoundBank::Add("smg", Smg, 0.85f);
}
