#pragma once
// Raising an ad's event in a later frame: the house networks never call a handler
// inside the call that caused the event, and drop the event when its ad is gone.

#include <memory>
#include <utility>

#include "adnet/ad_signal.h"
#include "adnet/house.h"

namespace adnet {

/// Raises `event` on `signal` (a member of `ad`) at the start of the next frame, when
/// `ad` still exists and is not destroyed by then.
template <typename Ad>
void EmitLater(const Ad& ad, const AdSignal& signal, AdEvent event) {
    std::weak_ptr<const Ad> self = ad.weak_from_this();
    House::After(0.0, [self, &signal, event = std::move(event)] {
        if (auto alive = self.lock(); alive && !alive->IsDestroyed()) signal.Emit(event);
    });
}

}  // namespace adnet
