// Writes the game's sounds as WAV files and prints how each measures up:
//   sound_dump OUT_DIR [name ...]
// With no names, every sound of the bank. Beside each WAV it writes a PNG
// picture: the waveform on top, a spectrogram below (time to the right,
// 30 Hz to 20 kHz upwards on a log scale, brighter is louder).
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/SoundAnalysis.h"
#include "platform/audio/SoundBank.h"
#include "platform/audio/WavFile.h"
#include "services/GameSounds.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {
constexpr int kWidth = 600, kWave = 80, kSpec = 240;

// In-place radix-2 Fourier transform. The length must be a power of two, since the blocks double
// until they span the whole array. The result is not scaled, so callers divide by what suits their
// window.
void Dft(std::vector<std::complex<float>>& a) {
    const size_t n = a.size();
    // Puts the input in bit-reversed order, with j as the reversed i: for n = 8, index 1 pairs
    // with 4 and 3 with 6. The i < j test swaps each pair once; without it a second swap would
    // undo the first.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Each pass joins neighbouring half blocks into blocks of len, from pairs up to the full
    // array.
    for (size_t len = 2; len <= n; len <<= 1) {
        float ang = -2.0f * static_cast<float>(M_PI) / static_cast<float>(len);
        for (size_t i = 0; i < n; i += len)
            for (size_t k = 0; k < len / 2; ++k) {
                auto w = std::polar(1.0f, ang * static_cast<float>(k));
                auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
    }
}

bool WritePicture(const std::string& file, const std::vector<float>& s) {
    std::vector<unsigned char> img(kWidth * (kWave + kSpec) * 3, 0);
    auto put = [&](int x, int y, unsigned char r, unsigned char g, unsigned char b) {
        unsigned char* p = &img[(y * kWidth + x) * 3];
        p[0] = r; p[1] = g; p[2] = b;
    };
    // Samples per column, rounded down: 48000 samples give 80. A remainder at the end gets no
    // column, and a clip under 600 samples leaves the right-hand columns at zero level.
    const size_t per = std::max<size_t>(1, s.size() / kWidth);
    for (int x = 0; x < kWidth; ++x) {
        // Starting both at 0 makes each bar touch the zero level, even where the samples all have
        // one sign. A sample of 1 lands on row 0 and -1 on row 79.
        float lo = 0, hi = 0;
        for (size_t i = x * per; i < std::min(s.size(), (x + 1) * per); ++i) lo = std::min(lo, s[i]), hi = std::max(hi, s[i]);
        int y0 = static_cast<int>((1 - hi) * 0.5f * (kWave - 1)), y1 = static_cast<int>((1 - lo) * 0.5f * (kWave - 1));
        for (int y = 0; y < kWave; ++y) put(x, y, 20, 20, 30);
        for (int y = y0; y <= y1; ++y) put(x, y, 120, 220, 120);
        put(x, kWave / 2, 80, 80, 100);
    }
    // A power of two, as Dft needs; at 48000 Hz, bins are about 23.4 Hz apart.
    const int n = 2048;
    for (int x = 0; x < kWidth; ++x) {
        std::vector<std::complex<float>> a(n);
        long centre = static_cast<long>(x * per);
        for (int i = 0; i < n; ++i) {
            // The window is centred on the column's first sample; positions before the start or
            // past the end count as silence.
            long j = centre - n / 2 + i;
            // A Hann window fades both ends to reduce leakage between bins.
            float w = 0.5f - 0.5f * std::cos(2.0f * static_cast<float>(M_PI) * i / n);
            a[i] = (j >= 0 && j < static_cast<long>(s.size())) ? s[j] * w : 0.0f;
        }
        Dft(a);
        for (int y = 0; y < kSpec; ++y) {
            // Row 0 is 20 kHz and the last row 30 Hz, with equal frequency ratios between rows.
            // The lowest rows share bins: 30 Hz falls at 1.28 and so reads bin 1.
            float f = 30.0f * std::pow(20000.0f / 30.0f, static_cast<float>(kSpec - 1 - y) / (kSpec - 1));
            int bin = std::min(n / 2 - 1, static_cast<int>(f * n / 48000.0f));
            // A full-scale sine centred on a bin peaks at n / 4 after the Hann window, so it reads
            // about 0 dB. The tiny addend keeps log10 away from zero on silence.
            float db = 20.0f * std::log10(std::abs(a[bin]) / (n / 4.0f) + 1e-9f);
            // Maps -80..0 dB to 0..1, so -40 dB gives 0.5, drawn as roughly red 204, green 76,
            // blue 25.
            float v = std::clamp((db + 80.0f) / 80.0f, 0.0f, 1.0f);
            put(x, kWave + y, static_cast<unsigned char>(255 * std::min(1.0f, v * 1.6f)),
                static_cast<unsigned char>(255 * std::clamp(v * 1.6f - 0.5f, 0.0f, 1.0f)),
                static_cast<unsigned char>(255 * std::clamp(0.6f - v, 0.0f, 0.6f)));
        }
    }
    return stbi_write_png(file.c_str(), kWidth, kWave + kSpec, 3, img.data(), kWidth * 3) != 0;
}
}  // namespace

// Returns 2 for missing arguments, 1 if any sound failed and 0 otherwise. An unknown name is
// skipped, while a failed write is counted and the sound is still measured.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR [name ...]\n", argv[0]);
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    // Must run before the bank is asked for its names or sounds.
    RegisterGameSounds();
    std::vector<std::string> names(argv + 2, argv + argc);
    if (names.empty()) names = SoundBank::Names();
    std::printf("%-14s %6s %6s %6s %7s %7s %7s | %5s %5s %5s %5s | %7s\n", "sound", "sec", "peak", "rms", "attack",
                "dec20", "dec40", "<250", "<1k", "<4k", ">4k", "centre");
    int failures = 0;
    for (auto& name : names) {
        auto clip = SoundBank::Synthesize(name);
        if (!clip) {
            std::fprintf(stderr, "unknown sound: %s\n", name.c_str());
            ++failures;
            continue;
        }
        std::string error;
        if (!WriteWav(dir / (name + ".wav"), clip->Samples(), 1, AudioClip::kSampleRate, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            ++failures;
        }
        if (!WritePicture((dir / (name + ".png")).string(), clip->Samples())) {
            std::fprintf(stderr, "cannot write %s.png\n", name.c_str());
            ++failures;
        }
        SoundProfile p = AnalyseSound(clip->Samples());
        std::printf("%-14s %6.3f %6.3f %6.3f %7.4f %7.4f %7.4f | %5.2f %5.2f %5.2f %5.2f | %7.0f\n", name.c_str(),
                    p.seconds, p.peak, p.rms, p.attackSeconds, p.decay20Seconds, p.decay40Seconds, p.low, p.lowMid,
                    p.highMid, p.high, p.centroidHz);
    }
    return failures ? 1 : 0;
}
