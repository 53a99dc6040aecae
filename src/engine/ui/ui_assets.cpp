/*
 * Loads fonts and sprites on first request and keeps the outcome by path, failures included, so
 * later requests neither load nor log again. Both getters check the path, load the file, log a
 * problem with the name of the asking object and store the result, null or not.
 */
#include "engine/ui/ui_assets.h"

#include "engine/core/log.h"
#include "engine/render/png_image.h"
#include "engine/scene/scene_object.h"
#include "engine/scenefile/scene_reader.h"

namespace engine {

Font* UiAssets::GetFont(const std::string& path, const SceneObject& user) {
    // Tests for an entry, not for a font: a stored null is a hit and means the load has failed
    // before. The map shares ownership of the font, so the caller gets a plain pointer.
    if (auto it = m_fonts.find(path); it != m_fonts.end()) return it->second.get();
    std::shared_ptr<Font> font;
    std::string problem;
    // The default font lies outside the asset directory, so it skips CheckAssetPath and is only
    // tested for being there. It is stored under the empty path.
    std::filesystem::path file = kDefaultFont;
    if (!path.empty()) {
        problem = CheckAssetPath(m_assetDirectory, path);
        file = m_assetDirectory / path;
    } else if (!std::filesystem::is_regular_file(file)) {
        problem = "missing file";
    }
    if (problem.empty()) {
        auto loaded = Font::Load(file);
        if (loaded) font = std::move(loaded.Value());
        else problem = loaded.ErrorText();
    }
    if (!font)
        Log::Error("Text on '" + user.name + "': cannot load font '" + (path.empty() ? file.string() : path) +
                   "': " + problem);
    return (m_fonts[path] = std::move(font)).get();
}

std::shared_ptr<const UiTexture> UiAssets::GetSprite(const std::string& path, const SceneObject& user) {
    if (auto it = m_sprites.find(path); it != m_sprites.end()) return it->second;
    std::shared_ptr<UiTexture> texture;
    std::string problem = CheckAssetPath(m_assetDirectory, path);
    if (problem.empty()) {
        const std::string file = (m_assetDirectory / path).string();
        if (auto picture = LoadPngPicture(file)) {
            // Its pixels know their file, so the GPU upload can drop them.
            texture = std::make_shared<UiTexture>();
            texture->width = picture->width;
            texture->height = picture->height;
            texture->rgba = std::move(picture->rgba);
        } else {
            // The log line names the sprite already; keep only what is wrong with it.
            problem = picture.ErrorText();
            // The 2 covers the colon and space: for the file "a/b.png", "a/b.png: bad header"
            // becomes "bad header".
            if (problem.starts_with(file + ": ")) problem.erase(0, file.size() + 2);
        }
    }
    if (!texture) Log::Error("Image on '" + user.name + "': cannot load sprite '" + path + "': " + problem);
    return m_sprites[path] = std::move(texture);
}

uint64_t UiAssets::GlyphBakes() const {
    uint64_t bakes = 0;
    for (const auto& [path, font] : m_fonts)
        if (font) bakes += font->Bakes();
    return bakes;
}

}  // namespace engine
