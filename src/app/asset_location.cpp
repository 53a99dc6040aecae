/*
 * Picks the assets folder from the path of the running program, falling back to the build tree's
 * folder.
 */
#include "app/asset_location.h"

#include <system_error>

namespace app {

std::filesystem::path AssetDirectoryFor(const std::filesystem::path& program,
                                        const std::filesystem::path& buildTreeAssets) {
    std::error_code error;
    const std::filesystem::path installed = program.parent_path().parent_path() / "share" / "fps" / "assets";
    // Only a folder holding build.json counts as installed. The error_code overload makes an
    // unreadable path read as absent instead of throwing.
    if (std::filesystem::is_regular_file(installed / "build.json", error)) return installed;
    return buildTreeAssets;
}

std::filesystem::path AssetDirectory() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return FPS_ASSET_DIR;
    return AssetDirectoryFor(program, FPS_ASSET_DIR);
}

}  // namespace app
