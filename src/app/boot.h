#pragma once
// Starting the game: the first scene of the build list, or another scene entered
// as the loading screen would enter it.

#include <filesystem>
#include <string>

#include "platform/engine.h"

namespace app {

/// Checks `scene` against the build list in `assetDirectory` without starting anything:
/// fails with a message that names the scenes the build has when it is not one of them,
/// or with the build list's own fault when that cannot be read. An empty name passes
/// (the menu).
engine::Status CheckSceneName(const std::filesystem::path& assetDirectory, const std::string& scene);

/// Whether `scene` is one of the build list's test scenes (false when the list cannot be read).
bool IsTestScene(const std::filesystem::path& assetDirectory, const std::string& scene);

/// Starts reading the file of the scene Boot loads first (the menu) on a worker thread,
/// so that it overlaps what comes before Boot (opening the window).
void ReadMenuAhead(engine::Engine& engine);

/// Loads the menu scene (build index 0) now. With `scene` naming another scene of
/// the build list, runs the menu's first frame (first-run preferences, the game
/// state registers), sets the game status to play and switches to that scene, so
/// it starts the way the loading screen starts it.
engine::Status Boot(engine::Engine& engine, const std::string& scene, double frameTime);

}  // namespace app
