#pragma once
// The digest of a running world, taken after a frame: game time and time scale, the
// random draws so far, and for every object of the loaded and the kept scene (in
// hierarchy order) its name, tag, layer, active flag and local transform, and for every
// component its class, enabled flag, registered fields and the run-time state it adds
// through Component::HashState. A recorded run and its replay compare these digests
// frame by frame. It walks every object, so it is taken only when a run is recorded or
// replayed, never on the ordinary frame path.

#include <cstdint>

namespace engine {

class Engine;

uint64_t HashWorld(const Engine& engine);

}  // namespace engine
