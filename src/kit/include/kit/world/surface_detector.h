#pragma once
// Which kind of surface a hit landed on, as an index the impact effects are keyed by.
// A character's damage handler answers with its own surface index (so a body's damage
// points choose the look of what they cover); otherwise the nearest SurfaceType on the
// hit object or its ancestors does.

#include "platform/engine.h"

namespace kit {

/// Marks an object (and what lies below it) as one kind of surface.
class SurfaceType : public engine::Component {
public:
    int surfaceIndex = 0;
};

class SurfaceDetector {
public:
    /// The surface index of the hit, or -1 when nothing says what it is.
    static int GetSurfaceIndex(const engine::RaycastHit& hit);
};

}  // namespace kit
