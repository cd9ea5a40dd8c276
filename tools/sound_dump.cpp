// Writes the built-in sounds as WAV files and prints how each measures up:
//   sound_dump OUT_DIR [name ...]
// With no names, every sound of the bank.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/SoundAnalysis.h"
#include "platform/audio/SoundBank.h"
#include "platform/audio/WavFile.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR [name ...]\n", argv[0]);
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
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
        SoundProfile p = AnalyseSound(clip->Samples());
        std::printf("%-14s %6.3f %6.3f %6.3f %7.4f %7.4f %7.4f | %5.2f %5.2f %5.2f %5.2f | %7.0f\n", name.c_str(),
                    p.seconds, p.peak, p.rms, p.attackSeconds, p.decay20Seconds, p.decay40Seconds, p.low, p.lowMid,
                    p.highMid, p.high, p.centroidHz);
    }
    return failures ? 1 : 0;
}
