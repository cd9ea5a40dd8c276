// Mixer cost per device block and the one-off cost of synthesising the bank.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/SoundBank.h"
#include "services/GameSounds.h"

namespace {
// The game's sounds are what the benchmarks mix and synthesise.
const bool kGameSounds = (RegisterGameSounds(), true);

// One 512-frame block (about 10.7 ms of sound at 48 kHz) with N looping
// voices at the clips' own rate (the usual case), or each at its own pitch
// (resampled), or all being re-aimed every block (gains gliding).
enum Kind { kSteady, kPitched, kGliding };
void BM_MixBlock(benchmark::State& state, Kind kind) {
    auto clip = SoundBank::Synthesize("explosion");
    Mixer mixer;
    std::vector<Mixer::VoiceId> ids;
    for (int i = 0; i < state.range(0); ++i)
        ids.push_back(mixer.Play(clip.get(), {0.3f, 0.2f, kind == kPitched ? 1.0f + 0.01f * (i + 1) : 1.0f, true}));
    std::vector<float> block(512 * 2);
    float g = 0.2f;
    for (auto _ : state) {
        if (kind == kGliding) {
            g = g > 0.5f ? 0.2f : g + 0.01f;
            for (auto id : ids) mixer.Update(id, g, 0.7f - g, 1.0f);
        }
        mixer.Render(block.data(), 512);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK_CAPTURE(BM_MixBlock, steady, kSteady)->Arg(1)->Arg(8)->Arg(32)->Arg(Mixer::kVoices);
BENCHMARK_CAPTURE(BM_MixBlock, pitched, kPitched)->Arg(8)->Arg(Mixer::kVoices);
BENCHMARK_CAPTURE(BM_MixBlock, gliding, kGliding)->Arg(8)->Arg(Mixer::kVoices);

// A frame's worth of requests from the main thread: new one-shots and
// re-aimed voices, applied at the next block.
void BM_RequestsPerFrame(benchmark::State& state) {
    auto clip = SoundBank::Synthesize("pistol");
    Mixer mixer;
    std::vector<float> block(512 * 2);
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i) {
            auto id = mixer.Play(clip.get(), {1, 1, 1, false});
            mixer.Update(id, 0.5f, 0.7f, 1.0f);
        }
        mixer.Render(block.data(), 512);
    }
}
BENCHMARK(BM_RequestsPerFrame);

void BM_SynthesiseSound(benchmark::State& state, const char* name) {
    for (auto _ : state) benchmark::DoNotOptimize(SoundBank::Synthesize(name));
}
BENCHMARK_CAPTURE(BM_SynthesiseSound, explosion, "explosion")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SynthesiseSound, footstep, "footstep_1")->Unit(benchmark::kMillisecond);

void BM_SynthesiseWholeBank(benchmark::State& state) {
    for (auto _ : state)
        for (auto& name : SoundBank::Names()) benchmark::DoNotOptimize(SoundBank::Synthesize(name));
}
BENCHMARK(BM_SynthesiseWholeBank)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
