#pragma once
// A texture as a component field: an image file under the assets. A file that is
// missing or cannot be decoded is logged and drawn white; a path outside the assets
// is a fault of the scene file.

#include <memory>
#include <string>
#include <utility>

#include "engine/render/texture.h"
#include "engine/scene/field_codec.h"

namespace engine {

class TextureRef {
public:
    TextureRef() = default;
    TextureRef(std::shared_ptr<const Texture> texture) : m_texture(std::move(texture)) {}
    const Texture* Get() const { return m_texture.get(); }
    const Texture* operator->() const { return m_texture.get(); }
    const std::shared_ptr<const Texture>& Shared() const { return m_texture; }
    explicit operator bool() const { return m_texture != nullptr; }

private:
    std::shared_ptr<const Texture> m_texture;
};

template <>
struct FieldCodec<TextureRef> {
    static FieldStatus Read(const FieldValue& value, TextureRef& out, FieldReadContext& ctx);
};

}  // namespace engine
