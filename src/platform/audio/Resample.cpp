#include "platform/audio/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/log/Check.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
// Taps on each side of the output point (at the lower of the two rates):
// enough for a steep cut a little below the Nyquist frequency.
constexpr int kHalfTaps = 24;

double Sinc(double x) { return std::fabs(x) < 1e-9 ? 1.0 : std::sin(kPi * x) / (kPi * x); }

// Blackman window over [-1, 1].
double Window(double x) {
    if (std::fabs(x) >= 1.0) return 0.0;
    double t = (x + 1.0) * 0.5;
    return 0.42 - 0.5 * std::cos(2.0 * kPi * t) + 0.08 * std::cos(4.0 * kPi * t);
}
}  // namespace

std::vector<float> Resample(const std::vector<float>& samples, int channels, int fromRate, int toRate) {
    if (!SANDBOX_CHECK(fromRate > 0 && toRate > 0, "Resample needs sample rates above 0 Hz: pass the file's rate"))
        return samples;
    if (!SANDBOX_CHECK(channels == 1 || channels == 2, "Resample takes mono or stereo: pass 1 or 2 channels"))
        return samples;
    if (fromRate == toRate || samples.empty()) return samples;
    const int64_t inFrames = static_cast<int64_t>(samples.size()) / channels;
    const int64_t outFrames = (inFrames * toRate + fromRate / 2) / fromRate;
    const double step = static_cast<double>(fromRate) / toRate;  // input frames per output frame
    // Going down, the filter's cut follows the new, lower Nyquist frequency.
    const double cutoff = std::min(1.0, static_cast<double>(toRate) / fromRate) * 0.97;
    const double reach = kHalfTaps / cutoff;  // input frames on each side
    std::vector<float> out(static_cast<size_t>(outFrames * channels));
    for (int64_t o = 0; o < outFrames; ++o) {
        double centre = o * step;
        int64_t first = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(centre - reach)));
        int64_t last = std::min<int64_t>(inFrames - 1, static_cast<int64_t>(std::floor(centre + reach)));
        double acc[2] = {0, 0}, weight = 0;
        for (int64_t i = first; i <= last; ++i) {
            double d = i - centre;
            double w = cutoff * Sinc(cutoff * d) * Window(d / reach);
            weight += w;
            for (int c = 0; c < channels; ++c) acc[c] += w * samples[static_cast<size_t>(i * channels + c)];
        }
        // Near the ends the kernel is cut short; dividing by its sum keeps the level.
        double norm = std::fabs(weight) > 1e-9 ? 1.0 / weight : 0.0;
        for (int c = 0; c < channels; ++c) out[static_cast<size_t>(o * channels + c)] = static_cast<float>(acc[c] * norm);
    }
    return out;
}
