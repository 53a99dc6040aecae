/*
 * Runs one ad load from its checks to its result. The two entry points differ in what they check
 * first: an ad unit has to pass the catalogue, initialisation and format checks, while a placement
 * goes straight to the shared fill, pick and decode steps. Failures found before decoding are also
 * handed to House as delayed callbacks, so callers receive every outcome in the same way.
 */
#include "adnet/ad_loading.h"

#include <utility>

#include "adnet/house.h"

namespace adnet {
namespace {

void FailLater(double seconds, std::string error, LoadDone done) {
    House::After(seconds, [error = std::move(error), done = std::move(done)] { done({nullptr, error}); });
}

// With the checks of the unit or placement passed: fill, pick, decode, deliver.
void Serve(CreativeKind kind, double latency, double fillRate, LoadDone done) {
    // A refused fill waits the full latency, just as a served ad does.
    if (!House::RollFill(fillRate)) return FailLater(latency, "no fill", std::move(done));
    const Creative* creative = House::PickCreative(kind);
    if (!creative)
        return FailLater(latency, std::string("empty catalogue: no ") + KindName(kind) + " creatives", std::move(done));
    // Both captures are copies taken here, so the decoding owns its input and does not read the
    // catalogue's entry while it runs.
    House::AfterDecode(latency,
                       [creative = *creative, directory = House::AssetDirectory()] {
                           return CreativeLoader::Decode(creative, directory);
                       },
                       [done = std::move(done)](const DecodeResult& result) {
                           if (!result) return done({nullptr, result.ErrorText()});
                           done({std::make_shared<const DecodedCreative>(result.Value()), {}});
                       });
}

}  // namespace

const char* KindName(CreativeKind kind) {
    switch (kind) {
        case CreativeKind::Banner: return "banner";
        case CreativeKind::Interstitial: return "interstitial";
        case CreativeKind::Video: return "video";
    }
    return "?";
}

void LoadForAdUnit(const std::string& adUnitId, CreativeKind format, LoadDone done) {
    // The pointer has to be tested before the later checks use it. These early failures pass a
    // delay of 0, since no unit's latency applies until the unit is accepted.
    const Catalogue* catalogue = House::GetCatalogue();
    if (!catalogue) return FailLater(0.0, House::CatalogueError(), std::move(done));
    if (!House::PrimaryInitialized()) return FailLater(0.0, "the network is not initialised", std::move(done));
    if (!catalogue->HasAppId(House::PrimaryAppId()))
        return FailLater(0.0, "unknown application id '" + House::PrimaryAppId() + "'", std::move(done));
    const AdUnit* unit = catalogue->FindAdUnit(adUnitId);
    if (!unit) return FailLater(0.0, "unknown ad unit id '" + adUnitId + "'", std::move(done));
    if (unit->format != format)
        return FailLater(0.0, "ad unit '" + adUnitId + "' serves " + KindName(unit->format) + " ads, not " + KindName(format),
                         std::move(done));
    Serve(format, unit->latency, unit->fillRate, std::move(done));
}

void LoadForPlacement(const Placement& placement, LoadDone done) {
    Serve(placement.format, placement.latency, placement.fillRate, std::move(done));
}

}  // namespace adnet
