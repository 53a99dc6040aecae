#include "engine/ui/ui_assets.h"

#include <stb_image.h>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scenefile/scene_reader.h"

namespace engine {

Font* UiAssets::GetFont(const std::string& path, const SceneObject& user) {
    if (auto it = m_fonts.find(path); it != m_fonts.end()) return it->second.get();
    std::shared_ptr<Font> font;
    std::string problem;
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
        int width = 0, height = 0, channels = 0;
        const std::string file = (m_assetDirectory / path).string();
        if (stbi_uc* pixels = stbi_load(file.c_str(), &width, &height, &channels, 4)) {
            texture = std::make_shared<UiTexture>();
            texture->width = width;
            texture->height = height;
            texture->rgba.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
            stbi_image_free(pixels);
        } else {
            const char* reason = stbi_failure_reason();
            problem = std::string("cannot decode the image") + (reason ? std::string(" (") + reason + ")" : "");
        }
    }
    if (!texture) Log::Error("Image on '" + user.name + "': cannot load sprite '" + path + "': " + problem);
    return m_sprites[path] = std::move(texture);
}

}  // namespace engine
