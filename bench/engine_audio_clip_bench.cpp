// Sound files: loading the four the menu loads before its first frame (each checked
// whole, its samples not decoded), and decoding one when it first plays (the largest
// effect, and the menu's music), which happens on the frame that plays it.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/audio/audio_clip.h"

namespace {

std::filesystem::path Sounds() { return std::filesystem::path(FPS_SOURCE_DIR) / "assets" / "sounds"; }

void BM_LoadMenuClips(benchmark::State& state) {
    for (auto _ : state)
        for (const char* file : {"click.wav", "gameplay_loop.wav", "success.wav", "failure.wav"}) {
            auto clip = engine::AudioClip::Load(Sounds() / file);
            if (!clip) {
                state.SkipWithError(clip.ErrorText().c_str());
                return;
            }
            benchmark::DoNotOptimize(clip.Value()->SampleCount());
        }
}
BENCHMARK(BM_LoadMenuClips)->Unit(benchmark::kMillisecond);

void BM_DecodeAtFirstPlay(benchmark::State& state, const char* file) {
    auto clip = engine::AudioClip::Load(Sounds() / file);
    if (!clip) {
        state.SkipWithError(clip.ErrorText().c_str());
        return;
    }
    for (auto _ : state) {
        clip.Value()->ReleaseSamples();
        benchmark::DoNotOptimize(clip.Value()->Samples().data());
    }
    state.SetLabel(std::to_string(clip.Value()->SampleCount() * sizeof(int16_t) / 1024) + " KiB of samples");
}
BENCHMARK_CAPTURE(BM_DecodeAtFirstPlay, explosion_b, "explosion_b.wav")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DecodeAtFirstPlay, gameplay_loop, "gameplay_loop.wav")->Unit(benchmark::kMicrosecond);

}  // namespace
