// Cost of the house ads: decoding a creative on the worker (a still interstitial, an
// eight-frame video) and a headless frame with a full-screen video up.

#include <benchmark/benchmark.h>

#include "adnet/catalogue.h"
#include "adnet/creative_loader.h"
#include "adnet/full_screen_ad.h"
#include "platform/engine.h"

namespace {

// Both benchmarks take their creatives from one catalogue, read on first use and kept for the rest
// of the run, and decode them through the same loader call, waiting for its result. The decoding
// benchmark repeats that wait inside the timed loop. The frame benchmark decodes once up front,
// wraps the creative in a full-screen request and then times engine frames alone.
constexpr double kFrame = 1.0 / 60.0;

// The static catalogue keeps the returned reference valid after the call. An id it lacks throws.
const adnet::Creative& CatalogueCreative(const std::string& id) {
    static const adnet::Catalogue catalogue =
        adnet::ReadCatalogue(std::filesystem::path(FPS_ASSET_DIR) / "ads/catalogue.json", "catalogue").Value();
    for (const adnet::Creative& creative : catalogue.creatives)
        if (creative.id == id) return creative;
    throw std::out_of_range(id);
}

void DecodeCreative(benchmark::State& state, const std::string& id) {
    const adnet::Creative& creative = CatalogueCreative(id);
    for (auto _ : state) {
        auto decoded = adnet::CreativeLoader::Decode(creative, FPS_ASSET_DIR).get();
        if (!decoded) state.SkipWithError(decoded.ErrorText().c_str());
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK_CAPTURE(DecodeCreative, StillInterstitial960x540, std::string("crate-yard"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeCreative, Video8Frames640x360, std::string("missions"))->Unit(benchmark::kMillisecond);

void FrameWithFullScreenVideo(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    engine::Engine engine;
    auto decoded = adnet::CreativeLoader::Decode(CatalogueCreative("missions"), FPS_ASSET_DIR).get();
    adnet::FullScreenRequest request;
    request.creative = std::make_shared<const adnet::DecodedCreative>(decoded.Value());
    request.video = true;
    adnet::FullScreenAd::Show(std::move(request));
    // Runs untimed, so one-off work of the first frame after Show stays out of the figure.
    engine.RunFrame(kFrame);
    for (auto _ : state) engine.RunFrame(kFrame);
}
BENCHMARK(FrameWithFullScreenVideo)->Unit(benchmark::kMicrosecond);

}  // namespace
