#pragma once
// The measuring stick for the game's own cost: a window of the game's renderer (the
// same context, the same shaders built) that only clears the screen each frame, with
// no engine, scene or asset behind it.

#include "app/options.h"

namespace app {

/// Opens the window the options ask for, builds the renderer and clears and presents
/// --frames frames (default kBareWindowFrames). 0 when it ran, else why not on
/// standard error: 2 without a display, 1 when the window or renderer fails.
int RunBareWindow(const Options& options);

constexpr long kBareWindowFrames = 300;

}  // namespace app
