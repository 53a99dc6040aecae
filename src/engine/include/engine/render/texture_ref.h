#pragma once
// A texture as a component field: an image file under the assets. A file that is
// missing or cannot be decoded is logged and drawn white; a path outside the assets
// is a fault of the scene file.

#include <string>

#include "engine/render/texture.h"
#include "engine/scene/asset_ref.h"

namespace engine {

using TextureRef = AssetRef<Texture>;

template <>
struct AssetLoader<Texture> {
    static constexpr const char* kExpected = "a texture path";
    static FieldStatus Load(const std::string& path, TextureRef& out, FieldReadContext& ctx);
};

}  // namespace engine
