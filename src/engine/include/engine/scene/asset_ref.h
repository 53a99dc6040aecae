#pragma once
// A loaded asset as a component field: a sound clip, texture, mesh or animation clip,
// shared read-only with every other field that names the same file. Empty when the
// field names none. Scene files give a path under the assets (or null); each asset type
// says how that text becomes the asset in its AssetLoader.

#include <memory>
#include <string>
#include <utility>

#include "engine/scene/field_codec.h"

namespace engine {

template <typename T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(std::shared_ptr<const T> asset) : m_asset(std::move(asset)) {}
    AssetRef(std::shared_ptr<T> asset) : m_asset(std::move(asset)) {}

    /// Nullptr when empty.
    const T* Get() const { return m_asset.get(); }
    const T* operator->() const { return m_asset.get(); }
    const std::shared_ptr<const T>& Shared() const { return m_asset; }
    explicit operator bool() const { return m_asset != nullptr; }

private:
    std::shared_ptr<const T> m_asset;
};

/// Specialised by each asset type:
///   static constexpr const char* kExpected;   // "a texture path", for messages
///   static FieldStatus Load(const std::string& text, AssetRef<T>& out, FieldReadContext& ctx);
template <typename T>
struct AssetLoader;

template <typename T>
struct FieldCodec<AssetRef<T>> {
    static FieldStatus Read(const FieldValue& value, AssetRef<T>& out, FieldReadContext& ctx) {
        if (value.IsNull()) {
            out = {};
            return {};
        }
        if (!value.IsString())
            return FieldFail(std::string("expected ") + AssetLoader<T>::kExpected + ", found " + value.TypeName());
        return AssetLoader<T>::Load(value.AsString(), out, ctx);
    }
};

}  // namespace engine
