/*
 * Builds a temporary directory holding small generated PNGs and an ad catalogue, and removes it
 * again on destruction. The constructor leaves a complete standard set on disk. After that,
 * catalogue edits touch only the JSON in memory until Write puts it in the file, while WriteFile
 * and WriteText change the disk directly and leave that JSON alone.
 */
#include "ad_assets.h"

#include <stb_image_write.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace test {
namespace {

namespace fs = std::filesystem;

// One flat grey, so a test can recognise a picture by any colour byte of any pixel.
void WritePng(const fs::path& file, int width, int height, uint8_t shade) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width * height * 4), shade);
    // Every fourth byte is alpha; 255 keeps the picture opaque whatever the shade.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4);
}

// Returns a reference into the list, so assignments through it edit the catalogue itself. An
// unknown id throws instead of adding an entry.
nlohmann::json& FindById(nlohmann::json& list, const std::string& id) {
    for (auto& entry : list)
        if (entry["id"] == id) return entry;
    throw std::out_of_range("no entry '" + id + "' in the test catalogue");
}

}  // namespace

AdAssets::AdAssets(const std::string& label) : m_catalogue(StandardCatalogue()) {
    // The process id separates test processes running at once. Within one process, two live
    // objects need different labels, or they would share and delete one directory.
    m_root = fs::temp_directory_path() / ("fps-ads-" + label + "-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left behind.
    fs::remove_all(m_root);
    fs::create_directories(m_root / "ads");
    WritePng(m_root / "ads/still.png", 16, 9, 200);
    WritePng(m_root / "ads/frame0.png", 16, 9, 60);
    WritePng(m_root / "ads/frame1.png", 16, 9, 120);
    WritePng(m_root / "ads/banner.png", 32, 5, 90);
    Write();
}

AdAssets::~AdAssets() { fs::remove_all(m_root); }

nlohmann::json AdAssets::StandardCatalogue() {
    return nlohmann::json::parse(R"({
      "fillSeed": 3,
      "primary": { "appIds": ["app"], "adUnits": [
        { "id": "inter", "format": "interstitial", "latency": 0, "fillRate": 1 },
        { "id": "banner", "format": "banner", "latency": 0, "fillRate": 1 },
        { "id": "rewarded", "format": "video", "latency": 0, "fillRate": 1 } ] },
      "secondary": { "gameIds": ["game"], "placements": [
        { "id": "video", "default": true, "format": "video", "latency": 0, "fillRate": 1, "retryAfter": 5 },
        { "id": "rewardedVideo", "format": "video", "rewarded": true, "latency": 0, "fillRate": 1, "retryAfter": 5 },
        { "id": "placementID", "format": "interstitial", "latency": 0, "fillRate": 1, "retryAfter": 5 } ] },
      "creatives": [
        { "id": "still", "kind": "interstitial", "pictures": ["ads/still.png"], "headline": "Still",
          "url": "https://example.org/still" },
        { "id": "clip", "kind": "video", "pictures": ["ads/frame0.png", "ads/frame1.png"], "frameRate": 2,
          "duration": 2, "closeAfter": 1, "headline": "Clip", "url": "https://example.org/clip" },
        { "id": "strip", "kind": "banner", "pictures": ["ads/banner.png"], "headline": "Strip",
          "url": "https://example.org/strip" } ] })");
}

nlohmann::json& AdAssets::Unit(const std::string& id) { return FindById(m_catalogue["primary"]["adUnits"], id); }

nlohmann::json& AdAssets::Placement(const std::string& id) {
    return FindById(m_catalogue["secondary"]["placements"], id);
}

void AdAssets::Write() { WriteText(m_catalogue.dump(2)); }

void AdAssets::WriteText(const std::string& text) { WriteFile("ads/catalogue.json", text); }

void AdAssets::WriteFile(const std::string& relative, const std::string& bytes) {
    // Lets a test name a file in a subdirectory that does not exist yet.
    fs::create_directories((m_root / relative).parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the caller goes on.
    std::ofstream(m_root / relative, std::ios::binary) << bytes;
}

}  // namespace test
