#include "engine/scenefile/asset_path.h"

#include <system_error>

namespace engine {
namespace {

namespace fs = std::filesystem;

/// True when `inner` is `outer` or below it (both absolute and normal).
bool LiesUnder(const fs::path& inner, const fs::path& outer) {
    auto part = inner.begin();
    for (const fs::path& step : outer) {
        if (step.empty()) continue;  // a trailing separator
        if (part == inner.end() || *part != step) return false;
        ++part;
    }
    return true;
}

}  // namespace

std::string RefuseAssetPath(const fs::path& assetDirectory, const std::string& path) {
    if (path.empty()) return "path is empty";
    const fs::path relative(path);
    if (relative.is_absolute() || relative.has_root_name()) return "path '" + path + "' must be relative to the assets";
    for (const auto& part : relative)
        if (part == "..") return "path '" + path + "' leaves the assets";
    // The real place of what exists along the path; a part still missing cannot lead out.
    std::error_code error;
    const fs::path root = fs::weakly_canonical(assetDirectory, error);
    if (error) return "cannot resolve the assets folder " + assetDirectory.string() + " (" + error.message() + ")";
    const fs::path target = fs::weakly_canonical(assetDirectory / relative, error);
    if (error) return "cannot resolve path '" + path + "' (" + error.message() + ")";
    if (!LiesUnder(target, root)) return "path '" + path + "' leads outside the assets";
    return {};
}

std::string CheckAssetPath(const fs::path& assetDirectory, const std::string& path) {
    if (std::string problem = RefuseAssetPath(assetDirectory, path); !problem.empty()) return problem;
    std::error_code error;
    if (!fs::is_regular_file(assetDirectory / path, error)) return "missing file '" + path + "'";
    return {};
}

}  // namespace engine
