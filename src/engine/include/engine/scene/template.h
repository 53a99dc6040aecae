#pragma once
// Templates: detached object trees that are copied into the running scene. A copy
// remaps every registered reference that points inside the copied tree to the copy;
// references to anything outside keep their target.

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/core/result.h"
#include "engine/math/types.h"
#include "engine/scene/scene_object.h"

namespace engine {

class Template {
public:
    explicit Template(std::unique_ptr<SceneObject> root, std::string path = {});
    SceneObject& Root() const { return *m_root; }
    /// The file it came from, relative to the assets (empty when built in code).
    const std::string& Path() const { return m_path; }

private:
    std::unique_ptr<SceneObject> m_root;
    std::string m_path;
};

/// A template as a component field: set from a path in scene files.
class TemplateRef {
public:
    TemplateRef() = default;
    TemplateRef(std::shared_ptr<const Template> target) : m_template(std::move(target)) {}
    const Template* Get() const { return m_template.get(); }
    const Template* operator->() const { return m_template.get(); }
    explicit operator bool() const { return m_template != nullptr; }

private:
    std::shared_ptr<const Template> m_template;
};

/// A detached deep copy of `source` with internal references remapped.
std::unique_ptr<SceneObject> CloneTree(const SceneObject& source);

/// Copies a template (or a live object) into the loaded scene, or under `parent`,
/// at a world position and rotation; creation and activation steps of its active
/// objects run during the call.
SceneObject& Instantiate(const Template& source, const Vec3& position, const Quat& rotation,
                         SceneObject* parent = nullptr);
SceneObject& Instantiate(const Template& source, SceneObject* parent = nullptr);
SceneObject& Instantiate(const SceneObject& source, const Vec3& position, const Quat& rotation,
                         SceneObject* parent = nullptr);

/// Template files by path under the assets, loaded once each.
class TemplateCache {
public:
    explicit TemplateCache(std::filesystem::path assetDirectory);
    Result<std::shared_ptr<const Template>> Load(const std::string& path);
    void Clear() { m_loaded.clear(); }
    /// Forgets the templates nothing but the cache holds: those scene files only placed,
    /// whose copies are in the scenes already, and that no component names. A later Load
    /// reads the file again.
    void DropUnheld();
    /// Every template loaded so far, by path (what the loaded scenes can copy in).
    const std::map<std::string, std::shared_ptr<const Template>>& Loaded() const { return m_loaded; }

private:
    std::filesystem::path m_assetDirectory;
    std::map<std::string, std::shared_ptr<const Template>> m_loaded;
    std::map<std::string, bool> m_loading;  // guards against a template that contains itself
};

}  // namespace engine
