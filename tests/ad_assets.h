#pragma once
// A throw-away asset directory for the ad networks: small PNG creatives and a
// catalogue that a test edits (fill, latency, ids) before writing it, so each test
// scripts fill, no fill and failure exactly.
//
// The standard catalogue: application id "app" with ad units "inter"
// (interstitial), "banner" and "rewarded" (video); game id "game" with placements
// "video" (default, video), "rewardedVideo" (rewarded video) and "placementID"
// (interstitial); one creative of each kind; every latency 0, every fill rate 1.
// Videos play 2 s and can be closed after 1 s.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace test {

class AdAssets {
public:
    explicit AdAssets(const std::string& label);
    ~AdAssets();
    AdAssets(const AdAssets&) = delete;
    AdAssets& operator=(const AdAssets&) = delete;

    const std::filesystem::path& Root() const { return m_root; }
    /// The catalogue as it will be written; edit it, then call Write().
    nlohmann::json& Catalogue() { return m_catalogue; }
    /// The ad unit or placement with this id in the catalogue being edited.
    nlohmann::json& Unit(const std::string& id);
    nlohmann::json& Placement(const std::string& id);
    /// Writes the catalogue (or, when given, this text instead) as ads/catalogue.json.
    void Write();
    void WriteText(const std::string& text);
    /// Writes a file under the root (a damaged picture, a copied hostile file).
    void WriteFile(const std::string& relative, const std::string& bytes);

    static nlohmann::json StandardCatalogue();

private:
    std::filesystem::path m_root;
    nlohmann::json m_catalogue;
};

}  // namespace test
