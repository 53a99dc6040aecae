/*
 * Copies trees of scene objects, places the copies in a scene and caches loaded templates. The
 * Instantiate overloads all end in PlaceInScene with a tree from CloneTree, which copies
 * everything first and redirects references afterwards. Until PlaceInScene attaches it, a copy
 * belongs to no scene. Callers share templates with the cache, and DropUnheld erases those that
 * the cache alone still holds.
 */
#include "engine/scene/template.h"

#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/class_registry.h"
#include "engine/scene/lifecycle.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/transform.h"
#include "engine/scenefile/scene_reader.h"

namespace engine {
namespace {

using CopyMap = std::unordered_map<const EngineObject*, EngineObject*>;

// Copies the object and, by recursion, its children. Along the way it fills `copies`, from each
// source object, transform and cloned component to its counterpart, and `copiedComponents`, whose
// references CloneTree still has to redirect.
std::unique_ptr<SceneObject> CopyObject(const SceneObject& source, CopyMap& copies,
                                        std::vector<Component*>& copiedComponents) {
    auto copy = std::make_unique<SceneObject>(source.name);
    copy->tag = source.tag;
    copy->layer = source.layer;
    copy->SetActive(source.ActiveSelf());
    const Transform& from = source.GetTransform();
    Transform& to = copy->GetTransform();
    to.SetLocalPosition(from.LocalPosition());
    to.SetLocalRotation(from.LocalRotation());
    to.SetLocalScale(from.LocalScale());
    copies[&source] = copy.get();
    copies[&from] = &to;

    // Component 0 is the transform, which the new object already has and whose values were set
    // above, so cloning starts at 1.
    for (int i = 1; i < source.ComponentCount(); ++i) {
        const Component& component = source.ComponentAt(i);
        const ClassInfo* info = component.Class();
        // A component left out gets no entry in `copies`, so a copied reference to it is not
        // redirected.
        if (!info || !info->clone) {
            Log::Error("A component of '" + source.name + "' cannot be copied and was left out");
            continue;
        }
        Component& added = copy->AddComponent(info->clone(component));
        copies[&component] = &added;
        copiedComponents.push_back(&added);
    }
    for (int i = 0; i < source.ChildCount(); ++i)
        SceneTree::AttachChild(*copy, CopyObject(*source.Child(i), copies, copiedComponents));
    return copy;
}

// Attaching comes first because SetPosition and SetRotation convert world values through the
// parent. Lifecycle work comes last, once the object has its placement and active state.
SceneObject& PlaceInScene(std::unique_ptr<SceneObject> copy, const Vec3& position, const Quat& rotation,
                          SceneObject* parent) {
    SceneObject& placed = *copy;
    Engine& engine = Engine::Current();
    if (parent) SceneTree::AttachChild(*parent, std::move(copy));
    else SceneTree::AddRoot(engine.LoadedScene(), std::move(copy));
    placed.GetTransform().SetPosition(position);
    placed.GetTransform().SetRotation(rotation);
SceneTree::RecomputeActiveInHierarchy(placed);
    Lifecycle::ReconcileTree(placed);
    return placed;
}

}  // namespace

Template::Template(std::unique_ptr<SceneObject> root, std::string path)
    : m_root(std::move(root)), m_path(std::move(path)) {}

std::unique_ptr<SceneObject> CloneTree(const SceneObject& source) {
    CopyMap copies;
    std::vector<Component*> copiedComponents;
    std::unique_ptr<SceneObject> copy = CopyObject(source, copies, copiedComponents);
    // Redirecting waits for the whole tree, since a reference may point to an object copied later.
    // A reference to child B becomes one to the copy of B; a null one, or one to something outside
    // the tree, stays as it is.
    for (Component* component : copiedComponents) {
        component->Class()->VisitRefs(*component, [&](RefBase& ref) {
            if (EngineObject* target = ref.GetObject()) {
                if (auto it = copies.find(target); it != copies.end()) ref.Set(it->second);
            }
        });
    }
    return copy;
}

SceneObject& Instantiate(const Template& source, const Vec3& position, const Quat& rotation, SceneObject* parent) {
    return PlaceInScene(CloneTree(source.Root()), position, rotation, parent);
}

SceneObject& Instantiate(const Template& source, SceneObject* parent) {
    const Transform& root = source.Root().GetTransform();
    return Instantiate(source, root.LocalPosition(), root.LocalRotation(), parent);
}

SceneObject& Instantiate(const SceneObject& source, const Vec3& position, const Quat& rotation,
                         SceneObject* parent) {
    return PlaceInScene(CloneTree(source), position, rotation, parent);
}

TemplateCache::TemplateCache(std::filesystem::path assetDirectory) : m_assetDirectory(std::move(assetDirectory)) {}

Result<std::shared_ptr<const Template>> TemplateCache::Load(const std::string& path) {
    if (auto it = m_loaded.find(path); it != m_loaded.end()) return it->second;
    // A path stays marked while its file is read with this same cache. If A names B and B names A,
    // the second request for A finds the mark and fails instead of recursing without end.
    if (m_loading[path]) return Error{path + ": the template contains itself"};
    m_loading[path] = true;
    auto roots = ReadObjectFile(m_assetDirectory, path, *this);
    // Unmarked before the error checks, so that a failed load, which is not cached, can be tried
    // again.
    m_loading.erase(path);
    if (!roots) return Error{roots.ErrorText()};
    if (roots->size() != 1) return Error{path + ": /objects: a template holds exactly one root object"};
    auto loaded = std::make_shared<const Template>(std::move(roots->front()), path);
    m_loaded[path] = loaded;
    return loaded;
}

void TemplateCache::DropUnheld() {
    // Dropping a template releases the templates its own fields named: go on until none goes.
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (auto it = m_loaded.begin(); it != m_loaded.end();) {
            // A count of 1 means only the cache holds it. If A holds B and B is visited first, B
            // has count 2 and stays; erasing A lowers it to 1, and the next pass erases B.
            if (it->second.use_count() == 1) {
                it = m_loaded.erase(it);
                dropped = true;
            } else {
                ++it;
            }
        }
    }
}

}  // namespace engine
