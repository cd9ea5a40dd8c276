/*
 * Measures a sound twice over. In time, it takes peak, level and a row of short RMS windows, the
 * loudest of which anchors both the attack and the decay times. In frequency, it transforms the
 * whole clip at once and sorts the bin energies into four bands. An empty clip returns a zero
 * profile before anything is divided by its length.
 */
#include "platform/audio/SoundAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {
void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // Bit-reversal reorder, with j counting in mirrored binary: for n = 8, i = 1 gives j = 4.
    // Testing i < j swaps each pair once; a second swap would undo it.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        double ang = -2.0 * M_PI / static_cast<double>(len);
        std::complex<double> wl(std::cos(ang), std::sin(ang));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (size_t k = 0; k < len / 2; ++k) {
                auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}
}  // namespace

float WindowRms(const std::vector<float>& mono, long begin, long end) {
    begin = std::max(0L, begin);
    end = std::min(static_cast<long>(mono.size()), end);
    if (end <= begin) return 0.0f;
    double sum = 0;
    for (long i = begin; i < end; ++i) sum += static_cast<double>(mono[i]) * mono[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(end - begin)));
}

SoundProfile AnalyseSound(const std::vector<float>& mono, float sampleRate) {
    SoundProfile p;
    if (mono.empty()) return p;
    const long n = static_cast<long>(mono.size());
    p.seconds = static_cast<float>(n) / sampleRate;
    for (float x : mono) p.peak = std::max(p.peak, std::fabs(x));
    p.rms = WindowRms(mono, 0, n);

    // Envelope in 5 ms windows.
    const long w = std::max(1L, static_cast<long>(sampleRate * 0.005f));
    std::vector<float> env;
    for (long i = 0; i < n; i += w) env.push_back(WindowRms(mono, i, i + w));
    size_t loudest = std::max_element(env.begin(), env.end()) - env.begin();
    p.attackSeconds = static_cast<float>(loudest * w) / sampleRate;
    auto fallTo = [&](float ratio) {
        // The ratio compares amplitudes, so 0.1 means 20 dB. In a silent clip no window is below
        // zero, so the whole length comes back.
        for (size_t i = loudest; i < env.size(); ++i)
            if (env[i] < env[loudest] * ratio) return static_cast<float>((i - loudest) * w) / sampleRate;
        return p.seconds - p.attackSeconds;
    };
    p.decay20Seconds = fallTo(0.1f);
    p.decay40Seconds = fallTo(0.01f);

    // Fft needs a power-of-two length, so the tail is zero-padded: 48000 samples become 65536,
    // about 0.73 Hz per bin at 48 kHz.
    size_t size = 1;
    while (size < mono.size()) size <<= 1;
    std::vector<std::complex<double>> spectrum(size);
    for (size_t i = 0; i < mono.size(); ++i) spectrum[i] = mono[i];
    Fft(spectrum);
    double bands[4] = {0, 0, 0, 0}, total = 0, weighted = 0;
    // Bin 0 is skipped so that a constant offset weighs on no band; bins above the middle only
    // mirror the lower ones for real input.
    for (size_t k = 1; k < size / 2; ++k) {
        double f = static_cast<double>(k) * sampleRate / static_cast<double>(size);
        double e = std::norm(spectrum[k]);
        int band = f < 250 ? 0 : f < 1000 ? 1 : f < 4000 ? 2 : 3;
        bands[band] += e;
        total += e;
        weighted += e * f;
    }
    if (total > 0) {
        p.low = static_cast<float>(bands[0] / total);
        p.lowMid = static_cast<float>(bands[1] / total);
        p.highMid = static_cast<float>(bands[2] / total);
        p.high = static_cast<float>(bands[3] / total);
        p.centroidHz = static_cast<float>(weighted / total);
    }
    return p;
}
