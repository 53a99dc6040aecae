#pragma once
// A scene object: name, tag, layer, active flag, a transform, ordered components
// and ordered children. It owns its components and its children.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine_object.h"
#include "engine/scene/component.h"
#include "engine/scene/value.h"

namespace engine {

class Scene;
class Transform;

class SceneObject : public EngineObject {
public:
    /// A detached object (in no scene; its components get no steps). Templates are
    /// built this way; use Create to make an object in the running scene.
    explicit SceneObject(std::string objectName = "Object");
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject() override;

    /// Makes an active object in the loaded scene (or under `parent`).
    static SceneObject& Create(std::string objectName, SceneObject* parent = nullptr);

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    /// Runs the activation or disabling steps of the affected behaviours at once.
    void SetActive(bool active);

    Transform& GetTransform() const { return *m_transform; }

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *component;
        AddComponent(std::move(component));
        return added;
    }
    Component& AddComponent(std::unique_ptr<Component> component);

    /// The first component of type T (or derived from it), or nullptr.
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    /// Depth-first over this object and its descendants, own object first.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    /// This object, then its ancestors, nearest first.
    template <typename T>
    T* GetComponentInParent() const;
    int ComponentCount() const { return static_cast<int>(m_components.size()); }
    Component& ComponentAt(int index) const { return *m_components[static_cast<size_t>(index)]; }

    SceneObject* Parent() const { return m_parent; }
    int ChildCount() const { return static_cast<int>(m_children.size()); }
    /// A direct child by index, or nullptr when out of range.
    SceneObject* Child(int index) const;
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return m_children; }
    /// A direct child by name, or nullptr.
    SceneObject* FindChild(std::string_view childName) const;
    int SiblingIndex() const;
    /// Moves this object under `parent` (nullptr: to the scene root), keeping its
    /// world placement when `worldPositionStays`.
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    bool IsDescendantOf(const SceneObject& ancestor) const;

    /// Moves this root object into the scene that survives scene loads.
    void KeepAcrossLoads();
    Scene* GetScene() const { return m_scene; }
    bool IsPendingDestroy() const { return m_pendingDestroy; }

    /// Calls the operation `operation` on every behaviour of this object that
    /// registered it; ignored where nobody answers.
    void Send(std::string_view operation) const;
    void Send(std::string_view operation, float argument) const;
    /// Like Send, then on every ancestor, nearest first.
    void SendUpwards(std::string_view operation) const;
    void SendUpwards(std::string_view operation, float argument) const;

    // Queries over the running scenes (loaded scene first, then the surviving
    // objects), in hierarchy order; objects waiting for destruction are skipped.
    /// First active behaviour or component of type T.
    template <typename T>
    static T* FindFirst();
    template <typename T>
    static std::vector<T*> FindAll();
    static SceneObject* FindWithTag(std::string_view tag);
    static std::vector<SceneObject*> FindAllWithTag(std::string_view tag);
    /// An active object by name anywhere in the running scenes.
    static SceneObject* Find(std::string_view objectName);

    /// Calls `visit` for this object and its descendants, depth-first, in order.
    template <typename F>
    void VisitTree(F&& visit) {
        visit(*this);
        for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->VisitTree(visit);
    }

    /// Rises along hierarchy order within the object's scene (see hierarchy_order.h).
    uint64_t HierarchyKey() const { return m_hierarchyKey; }
    /// Engine side: set by the hierarchy order when the tree changes.
    void SetHierarchyKey(uint64_t key) { m_hierarchyKey = key; }

private:
    // Tree edits that run no steps: the engine's own (SceneTree reaches them).
    friend class Engine;
    friend class Lifecycle;
    friend class Scene;
    friend class SceneTree;
    std::unique_ptr<SceneObject> DetachChild(SceneObject& child);
    void AttachChild(std::unique_ptr<SceneObject> child, int index = -1);
    void SetSceneRecursive(Scene* scene);
    void RecomputeActiveInHierarchy();
    void MarkPendingDestroyRecursive();
    std::unique_ptr<Component> DetachComponent(Component& component);

    void SendOne(std::string_view operation, const Value& argument) const;

    std::vector<std::unique_ptr<Component>> m_components;
    std::vector<std::unique_ptr<SceneObject>> m_children;
    Transform* m_transform = nullptr;  // the first component, kept at hand for the hot paths
    SceneObject* m_parent = nullptr;
    Scene* m_scene = nullptr;
    uint64_t m_hierarchyKey = 0;
    uint32_t m_nextComponentSequence = 1;  // the transform is 0
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_pendingDestroy = false;
};

/// Depth-first visit of every object of the running scenes, in query order.
void VisitRunningObjects(const std::function<bool(SceneObject&)>& visit);

template <typename T>
T* SceneObject::GetComponent() const {
    for (const auto& component : m_components)
        if (auto typed = dynamic_cast<T*>(component.get()); typed && !component->IsPendingDestroy()) return typed;
    return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> found;
    for (const auto& component : m_components)
        if (auto typed = dynamic_cast<T*>(component.get()); typed && !component->IsPendingDestroy())
            found.push_back(typed);
    return found;
}

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    for (const auto& child : m_children)
        if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
    return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    const_cast<SceneObject*>(this)->VisitTree([&](SceneObject& object) {
        if (!includeInactive && !object.m_activeInHierarchy) return;
        for (T* typed : object.GetComponents<T>()) found.push_back(typed);
    });
    return found;
}

template <typename T>
T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* object = this; object; object = object->m_parent)
        if (T* found = object->GetComponent<T>()) return found;
    return nullptr;
}

template <typename T>
T* SceneObject::FindFirst() {
    T* first = nullptr;
    VisitRunningObjects([&](SceneObject& object) {
        if (!object.m_activeInHierarchy) return true;
        first = object.GetComponent<T>();
        return first == nullptr;
    });
    return first;
}

template <typename T>
std::vector<T*> SceneObject::FindAll() {
    std::vector<T*> found;
    VisitRunningObjects([&](SceneObject& object) {
        if (object.m_activeInHierarchy)
            for (T* typed : object.GetComponents<T>()) found.push_back(typed);
        return true;
    });
    return found;
}

template <typename T>
T* Component::GetComponent() const {
    return m_owner ? m_owner->GetComponent<T>() : nullptr;
}

}  // namespace engine
