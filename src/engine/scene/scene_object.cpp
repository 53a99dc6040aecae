/*
 * Implements the nodes of the object tree: each owns its children and components, while the links
 * to parent, scene and transform are plain pointers. A move detaches the owning pointer from its
 * old place, attaches it at the new one, then recomputes the active flags. Once those flags are
 * right, Lifecycle brings the components in line with them, and only for objects that are in a
 * scene. The searches and messages at the end read the same flags and skip what is marked for
 * destruction.
 */
#include "engine/scene/scene_object.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/class_registry.h"
#include "engine/scene/hierarchy_order.h"
#include "engine/scene/lifecycle.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"

namespace engine {

// The transform is component 0 from the start and stays so for the object's whole life:
// AddComponent refuses another one and DetachComponent does not look at the first slot. This keeps
// m_transform valid.
SceneObject::SceneObject(std::string objectName) : name(std::move(objectName)) {
    auto transform = std::make_unique<Transform>();
    transform->m_owner = this;
    m_transform = transform.get();
    m_components.push_back(std::move(transform));
}

SceneObject::~SceneObject() {
    // Children first, then components from last to first: a component may refer to
    // an earlier one while it goes.
    m_children.clear();
    while (!m_components.empty()) m_components.pop_back();
}

// Without a parent the object becomes a root of the loaded scene, so a current engine is needed.
// The active flag can only be worked out after attaching, because it depends on the parent.
SceneObject& SceneObject::Create(std::string objectName, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(std::move(objectName));
    SceneObject& created = *object;
    Engine& engine = Engine::Current();
    if (parent) parent->AttachChild(std::move(object));
    else engine.LoadedScene().AddRoot(std::move(object));
    created.RecomputeActiveInHierarchy();
    return created;
}

// Changes the object's own flag, which is not the same as being active: under an inactive parent
// the object stays inactive. The flags of the whole subtree are settled before any component is
// told, so a component that looks at another object sees the final state.
void SceneObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    RecomputeActiveInHierarchy();
    if (m_scene) Lifecycle::ReconcileTree(*this);
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> component) {
    // A second transform is freed on return and the existing one is handed back, so the caller
    // still gets a usable reference, though not to what it passed in.
    if (dynamic_cast<Transform*>(component.get())) {
        Log::Error("'" + name + "' already has a transform; another one was not added");
        return GetTransform();
    }
    Component& added = *component;
    // Owner and sequence number must be in place before Reconcile, which may run the component's
    // code. In a detached tree that step is left out.
    added.m_owner = this;
    added.m_sequence = m_nextComponentSequence++;
    m_components.push_back(std::move(component));
    if (m_scene) Lifecycle::Reconcile(added);
    return added;
}

// Returns null outside the range, so loops may probe without checking the count.
SceneObject* SceneObject::Child(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return m_children[static_cast<size_t>(index)].get();
}

SceneObject* SceneObject::FindChild(std::string_view childName) const {
    for (const auto& child : m_children)
        if (child->name == childName && !child->m_pendingDestroy) return child.get();
    return nullptr;
}

// A root asks its scene for the position; an object with neither parent nor scene counts as 0.
int SceneObject::SiblingIndex() const {
    if (m_parent) {
        for (size_t i = 0; i < m_parent->m_children.size(); ++i)
            if (m_parent->m_children[i].get() == this) return static_cast<int>(i);
        return -1;
    }
    return m_scene ? m_scene->RootIndex(*this) : 0;
}

// Strict: an object is not its own descendant, which is why SetParent tests for itself separately.
bool SceneObject::IsDescendantOf(const SceneObject& ancestor) const {
    for (const SceneObject* object = m_parent; object; object = object->m_parent)
        if (object == &ancestor) return true;
    return false;
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    // Either case would make a cycle that owns itself and is cut off from the scene.
    if (parent == this || (parent && parent->IsDescendantOf(*this))) {
        Log::Error("'" + name + "' cannot be put under itself or its own descendant");
        return;
    }
    Transform& transform = GetTransform();
    // Read before detaching, since the world values depend on the old chain of parents.
    const Vec3 position = transform.Position();
    const Quat rotation = transform.Rotation();
    const Vec3 scale = transform.LossyScale();

    std::unique_ptr<SceneObject> self;
    if (m_parent) self = m_parent->DetachChild(*this);
    else if (m_scene) self = m_scene->DetachRoot(*this);
    if (!self) {
        Log::Error("'" + name + "' is not in a tree and cannot be moved");
        return;
    }
    if (parent) {
        parent->AttachChild(std::move(self));
    } else {
        // Detaching does not clear m_scene, so a child that becomes a root stays in the scene it
        // was in.
        Scene* scene = m_scene;
        if (!scene && Engine::TryCurrent()) scene = &Engine::Current().LoadedScene();
        if (scene) scene->AddRoot(std::move(self));
        else self.release();  // unreachable: an object with no parent always has a scene
    }
    if (worldPositionStays) {
        transform.SetPosition(position);
        transform.SetRotation(rotation);
        // The local scale is the world scale divided by the parent's: world 6 under a parent of 2
        // gives 3, and under -2 gives -3 through the sign. The lower bound avoids a division by
        // zero; a parent scale of 0 has sign 0 and gives a local scale of 0.
        Vec3 parentScale = parent ? parent->GetTransform().LossyScale() : Vec3(1.0f);
        transform.SetLocalScale(scale / glm::max(glm::abs(parentScale), Vec3(1e-6f)) * glm::sign(parentScale));
    }
    const bool wasActive = m_activeInHierarchy;
    RecomputeActiveInHierarchy();
    // The components hear of the move only if it changed whether the object is active, for example
    // from an active parent to an inactive one.
    if (m_scene && wasActive != m_activeInHierarchy) Lifecycle::ReconcileTree(*this);
}

std::unique_ptr<SceneObject> SceneObject::DetachChild(SceneObject& child) {
    auto it = std::find_if(m_children.begin(), m_children.end(), [&](const auto& c) { return c.get() == &child; });
    if (it == m_children.end()) return nullptr;
    std::unique_ptr<SceneObject> detached = std::move(*it);
    detached->GetTransform().ParentChanged();  // stamps the old ancestors
    m_children.erase(it);
    detached->m_parent = nullptr;
    detached->GetTransform().ParentChanged();
    return detached;
}

// Takes over the parent's scene for the whole subtree but leaves the active flags alone; the
// caller has to recompute them, as Create and SetParent do. An index that is negative or past the
// end appends.
void SceneObject::AttachChild(std::unique_ptr<SceneObject> child, int index) {
    SceneObject& attached = *child;
    child->m_parent = this;
    child->GetTransform().ParentChanged();
    child->SetSceneRecursive(m_scene);
    if (index < 0 || index >= ChildCount()) index = ChildCount();
    m_children.insert(m_children.begin() + index, std::move(child));
    PlaceInHierarchyOrder(attached, index);
}

void SceneObject::SetSceneRecursive(Scene* scene) {
    VisitTree([scene](SceneObject& object) { object.m_scene = scene; });
}

void SceneObject::RecomputeActiveInHierarchy() {
    // Parents are settled before their children, because each child reads its parent's finished
    // flag here.
    const bool parentActive = !m_parent || m_parent->m_activeInHierarchy;
    m_activeInHierarchy = parentActive && m_activeSelf;
    for (auto& child : m_children) child->RecomputeActiveInHierarchy();
}

void SceneObject::MarkPendingDestroyRecursive() {
    VisitTree([](SceneObject& object) {
        object.m_pendingDestroy = true;
        for (auto& component : object.m_components) component->m_pendingDestroy = true;
    });
}

std::unique_ptr<Component> SceneObject::DetachComponent(Component& component) {
    // The search starts after the transform, so asking for the transform gives null.
    auto it = std::find_if(m_components.begin() + 1, m_components.end(),
                           [&](const auto& c) { return c.get() == &component; });
    if (it == m_components.end()) return nullptr;
    std::unique_ptr<Component> detached = std::move(*it);
    m_components.erase(it);
    return detached;
}

void SceneObject::KeepAcrossLoads() {
    if (m_parent) {
        Log::Warning("Only root objects can be kept across loads: '" + name + "'");
        return;
    }
    Engine& engine = Engine::Current();
    if (m_scene == &engine.PersistentScene() || !m_scene) return;
    // The local pointer owns the object between the two scenes; without it the object would be
    // freed while this method runs.
    std::unique_ptr<SceneObject> self = m_scene->DetachRoot(*this);
    if (self) engine.PersistentScene().AddRoot(std::move(self));
}

void SceneObject::SendOne(std::string_view operation, const Value& argument) const {
    // Works on a copy of the list: an operation may add a component, and the growing vector would
    // break a loop over m_components itself. Components without the operation are passed over
    // silently.
    std::vector<Component*> receivers;
    for (const auto& component : m_components)
        if (!component->IsPendingDestroy()) receivers.push_back(component.get());
    for (Component* component : receivers) {
        const ClassInfo* info = component->Class();
        if (const OperationInfo* op = info ? info->FindOperation(operation) : nullptr) op->call(*component, argument);
    }
}

void SceneObject::Send(std::string_view operation) const { SendOne(operation, Value{}); }

void SceneObject::Send(std::string_view operation, float argument) const { SendOne(operation, Value{argument}); }

void SceneObject::SendUpwards(std::string_view operation) const {
    // Starts with the object itself. The next parent is read after the operations have run, so one
    // that moves the object also changes the path.
    for (const SceneObject* object = this; object; object = object->m_parent) object->SendOne(operation, Value{});
}

void SceneObject::SendUpwards(std::string_view operation, float argument) const {
    for (const SceneObject* object = this; object; object = object->m_parent)
        object->SendOne(operation, Value{argument});
}

// Gives the first match in tree order, with the loaded scene before the kept objects, or null.
// Inactive objects are not found.
SceneObject* SceneObject::FindWithTag(std::string_view wanted) {
    SceneObject* found = nullptr;
    VisitRunningObjects([&](SceneObject& object) {
        if (object.m_activeInHierarchy && object.tag == wanted) found = &object;
        return found == nullptr;
    });
    return found;
}

std::vector<SceneObject*> SceneObject::FindAllWithTag(std::string_view wanted) {
    std::vector<SceneObject*> found;
    VisitRunningObjects([&](SceneObject& object) {
        if (object.m_activeInHierarchy && object.tag == wanted) found.push_back(&object);
        return true;
    });
    return found;
}

SceneObject* SceneObject::Find(std::string_view objectName) {
    SceneObject* found = nullptr;
    VisitRunningObjects([&](SceneObject& object) {
        if (object.m_activeInHierarchy && object.name == objectName) found = &object;
        return found == nullptr;
    });
    return found;
}

void VisitRunningObjects(const std::function<bool(SceneObject&)>& visit) {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return;
    // True means "go on", so an object marked for destruction is passed over without ending the
    // walk. A false from `visit` ends it, and then the persistent scene is not visited either.
    auto skipDestroyed = [&](SceneObject& object) { return object.IsPendingDestroy() || visit(object); };
    if (engine->LoadedScene().Visit(skipDestroyed)) engine->PersistentScene().Visit(skipDestroyed);
}

}  // namespace engine
