#pragma once
// What a field reader may ask of the file being read: references resolved once the
// whole file is built, templates and asset files by path.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine_object.h"
#include "engine/core/result.h"

namespace engine {

class Component;
class SceneObject;
class Template;

/// How a reference field finds its target on a named object, and which
/// components it may point at directly.
struct RefTargetKind {
    std::string typeName;
    EngineObject* (*pick)(SceneObject& object);
    bool (*accepts)(Component& component);
};

class FieldReadContext {
public:
    virtual ~FieldReadContext() = default;
    /// `pointer` is relative to the field being read.
    virtual void DeferRef(RefBase& slot, std::string reference, const RefTargetKind& kind, std::string pointer) = 0;
    virtual Result<std::shared_ptr<const Template>> LoadTemplate(const std::string& path) = 0;
    /// Empty when the path may name an asset, whether or not its file exists: relative,
    /// and inside the assets with links followed. Otherwise why not.
    virtual std::string RefuseAsset(const std::string& path) const = 0;
    /// Empty when the path may name an asset and its file exists; otherwise why not.
    virtual std::string CheckAsset(const std::string& path) const = 0;
    /// The file behind an asset path (call CheckAsset first).
    virtual std::filesystem::path ResolveAsset(const std::string& path) const = 0;
    /// Lists read their elements between these, so deferred faults name the element.
    virtual void PushPointer(const std::string& token) = 0;
    virtual void PopPointer(const std::string& token) = 0;
};

}  // namespace engine
