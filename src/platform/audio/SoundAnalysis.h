#pragma once
// Measurements of a mono 48 kHz sound, for checking by eye and in tests
// that a synthesised clip has the character it should: its level, its
// envelope and where its energy sits in the spectrum. Pure functions.
#include <vector>

struct SoundProfile {
    float seconds = 0;        // whole length
    float peak = 0;           // largest magnitude
    float rms = 0;            // over the whole clip
    float attackSeconds = 0;  // start to the loudest 5 ms window
    // Loudest window to the first window 20 dB (and 40 dB) below it; the
    // end of the clip when it never falls that far.
    float decay20Seconds = 0;
    float decay40Seconds = 0;
    // Share of the energy per band (they add up to 1): below 250 Hz,
    // 250 Hz to 1 kHz, 1 to 4 kHz, above 4 kHz.
    float low = 0, lowMid = 0, highMid = 0, high = 0;
    float centroidHz = 0;  // the spectrum's centre of mass
};

SoundProfile AnalyseSound(const std::vector<float>& mono, float sampleRate = 48000.0f);
// Root mean square over [begin, end) samples (clamped to the buffer).
float WindowRms(const std::vector<float>& mono, long begin, long end);
