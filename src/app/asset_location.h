#pragma once
// Where the program's assets are: beside an installed program, under
// <prefix>/share/fps/assets for <prefix>/bin/fps, whatever the working directory;
// otherwise (a program run from its build tree) the source tree's assets folder.

#include <filesystem>

namespace app {

/// The installed assets when `program` (the running program's own path) sits in a
/// bin folder beside them; else `buildTreeAssets`.
std::filesystem::path AssetDirectoryFor(const std::filesystem::path& program,
                                        const std::filesystem::path& buildTreeAssets);

/// AssetDirectoryFor the running program (found through /proc/self/exe) and the build
/// tree the program was built in.
std::filesystem::path AssetDirectory();

}  // namespace app
