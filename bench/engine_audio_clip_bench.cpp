// Decoding the sound files the menu loads before its first frame: what they add to the
// launch.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/audio/audio_clip.h"

namespace {

void BM_DecodeMenuClips(benchmark::State& state) {
    const std::filesystem::path sounds = std::filesystem::path(FPS_SOURCE_DIR) / "assets" / "sounds";
    for (auto _ : state)
        for (const char* file : {"click.wav", "gameplay_loop.wav", "success.wav", "failure.wav"}) {
            auto clip = engine::AudioClip::Load(sounds / file);
            if (!clip) {
                state.SkipWithError(clip.ErrorText().c_str());
                return;
            }
            benchmark::DoNotOptimize(clip.Value()->SampleCount());
        }
}
BENCHMARK(BM_DecodeMenuClips)->Unit(benchmark::kMillisecond);

}  // namespace
