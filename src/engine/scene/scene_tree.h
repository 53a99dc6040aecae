#pragma once
// Edits of the object tree that run no steps: building detached trees (scene files,
// templates, tests) and the engine's own moves. Game code changes the tree through
// SceneObject's public calls, which run the steps.

#include <memory>

#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace engine {

class SceneTree {
public:
    /// Moves `child` under `parent` at `index` (-1: last), taking the parent's scene.
    static void AttachChild(SceneObject& parent, std::unique_ptr<SceneObject> child, int index = -1) {
        parent.AttachChild(std::move(child), index);
    }
    static std::unique_ptr<SceneObject> DetachChild(SceneObject& parent, SceneObject& child) {
        return parent.DetachChild(child);
    }
    static std::unique_ptr<Component> DetachComponent(SceneObject& owner, Component& component) {
        return owner.DetachComponent(component);
    }
    /// Adds `object` as a root of `scene` at `index` (-1: last).
    static SceneObject& AddRoot(Scene& scene, std::unique_ptr<SceneObject> object, int index = -1) {
        return scene.AddRoot(std::move(object), index);
    }
    static void RecomputeActiveInHierarchy(SceneObject& object) { object.RecomputeActiveInHierarchy(); }
    static void MarkPendingDestroyRecursive(SceneObject& object) { object.MarkPendingDestroyRecursive(); }
};

}  // namespace engine
