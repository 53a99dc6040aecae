#pragma once
// One load of a house ad: the checks a real network makes (initialised, known
// application and ad unit, a creative to serve, fill), the decoding on the worker
// thread, and the result handed to the main thread after the unit's latency.

#include <functional>
#include <memory>
#include <string>

#include "adnet/catalogue.h"
#include "adnet/creative_loader.h"

namespace adnet {

struct LoadOutcome {
    std::shared_ptr<const DecodedCreative> creative;  // null when the load failed
    std::string error;                                // why, when it failed
};

using LoadDone = std::function<void(const LoadOutcome&)>;

/// A load for an ad unit of the primary network that serves `format`. `done` runs at
/// the start of a later frame, never inside this call.
void LoadForAdUnit(const std::string& adUnitId, CreativeKind format, LoadDone done);
/// A load for a placement of the secondary network.
void LoadForPlacement(const Placement& placement, LoadDone done);

/// "banner", "interstitial" or "video".
const char* KindName(CreativeKind kind);

}  // namespace adnet
