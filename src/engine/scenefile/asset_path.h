#pragma once
// Paths that scene data gives for asset files: relative to the assets folder, and
// refused unless the file they reach, symbolic links followed, lies inside it. A
// scene a player downloads must not read files elsewhere on the machine.

#include <filesystem>
#include <string>

namespace engine {

/// Why `path` may not name an asset whether or not its file exists: empty, absolute,
/// with a ".." part, or reaching (through links) a place outside `assetDirectory`.
/// Empty when the path is acceptable.
std::string RefuseAssetPath(const std::filesystem::path& assetDirectory, const std::string& path);

/// RefuseAssetPath, and the path must name an existing regular file. Empty when fine;
/// otherwise why not.
std::string CheckAssetPath(const std::filesystem::path& assetDirectory, const std::string& path);

}  // namespace engine
