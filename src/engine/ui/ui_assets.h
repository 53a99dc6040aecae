#pragma once
// The fonts and sprite textures the UI has loaded, once each per engine. A file that
// cannot be loaded is reported once (naming the widget's object and the path) and
// then stays missing: its widget draws without it.

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/ui/font.h"
#include "engine/ui/ui_draw_list.h"

namespace engine {

class SceneObject;

class UiAssets {
public:
    /// The font a text widget uses when its font field is empty.
    static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    explicit UiAssets(std::filesystem::path assetDirectory) : m_assetDirectory(std::move(assetDirectory)) {}

    /// `path` is relative to the assets (empty: the default font); nullptr when it
    /// cannot be loaded.
    Font* GetFont(const std::string& path, const SceneObject& user);
    /// A PNG under the assets, as a picture of its file (its pixels dropped once on the
    /// GPU, decoded again if read); nullptr when it cannot be loaded.
    std::shared_ptr<const UiTexture> GetSprite(const std::string& path, const SceneObject& user);
    /// Glyph atlas rebuilds so far, of every font (Font::Bakes).
    uint64_t GlyphBakes() const;

private:
    std::filesystem::path m_assetDirectory;
    std::map<std::string, std::shared_ptr<Font>, std::less<>> m_fonts;  // null: failed, reported
    std::map<std::string, std::shared_ptr<const UiTexture>, std::less<>> m_sprites;
};

}  // namespace engine
