// What text costs before it shows: loading the default face (read, checked and cut to
// the outlines of ASCII) and baking all of ASCII into an atlas at pixel sizes the
// menu's labels come out at (an atlas holds only the glyphs text shows: this is its
// largest for ASCII).

#include <benchmark/benchmark.h>

#include <string>

#include "engine/ui/font.h"
#include "engine/ui/ui_assets.h"

namespace {

void FontLoad(benchmark::State& state) {
    for (auto _ : state) {
        auto font = engine::Font::Load(engine::UiAssets::kDefaultFont);
        if (!font) {
            state.SkipWithError(font.ErrorText().c_str());
            return;
        }
        benchmark::DoNotOptimize(font.Value()->HeldBytes());
    }
}
BENCHMARK(FontLoad)->Unit(benchmark::kMicrosecond);

// A fresh face each time: a face keeps the atlases it baked.
void AsciiAtlas(benchmark::State& state) {
    const int pixels = static_cast<int>(state.range(0));
    std::u32string ascii;
    for (char32_t c = 32; c < 127; ++c) ascii += c;
    size_t texels = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto font = engine::Font::Load(engine::UiAssets::kDefaultFont);
        if (!font) {
            state.SkipWithError(font.ErrorText().c_str());
            return;
        }
        state.ResumeTiming();
        engine::FontAtlas& atlas = font.Value()->AtlasFor(pixels);
        atlas.Include(ascii);
        texels = atlas.Texture()->coverage.size();
    }
    state.counters["texels"] = static_cast<double>(texels);
}
BENCHMARK(AsciiAtlas)->Arg(20)->Arg(30)->Arg(80)->Unit(benchmark::kMicrosecond);

}  // namespace
