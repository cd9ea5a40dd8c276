#pragma once
// Sample-rate conversion for sounds loaded from files: a windowed-sinc
// interpolator (band-limited, so a 96 kHz file does not fold its top octave
// down into hearing, and a 22 kHz file keeps its pitch and length at 48 kHz).
// Pure functions; nothing is logged.
#include <vector>

// `samples` interleaved with `channels` (1 or 2) at `fromRate` Hz, converted
// to `toRate` Hz. The result holds round(frames * toRate / fromRate) frames.
// Rates of 0 or less, or a channel count other than 1 or 2, are a
// programming error: a check fails and the input comes back unchanged.
std::vector<float> Resample(const std::vector<float>& samples, int channels, int fromRate, int toRate);
