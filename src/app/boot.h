#pragma once
// Starting the game: the first scene of the build list, or another scene entered
// as the loading screen would enter it.

#include <string>

#include "platform/engine.h"

namespace app {

/// Loads the menu scene (build index 0) now. With `scene` naming another scene of
/// the build list, runs the menu's first frame (first-run preferences, the game
/// state registers), sets the game status to play and switches to that scene, so
/// it starts the way the loading screen starts it.
engine::Status Boot(engine::Engine& engine, const std::string& scene, double frameTime);

}  // namespace app
