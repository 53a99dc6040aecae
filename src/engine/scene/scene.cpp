/*
 * Owns the root objects of one scene and walks their trees. AddRoot takes ownership and DetachRoot
 * hands it back; destroying the scene frees the roots left in it. The walk goes parent before
 * children and passes a false from the visitor up through every level.
 */
#include "engine/scene/scene.h"

#include <algorithm>

#include "engine/scene/hierarchy_order.h"

namespace engine {
namespace {

bool VisitDepthFirst(SceneObject& object, const std::function<bool(SceneObject&)>& visit) {
    if (!visit(object)) return false;
    for (int i = 0; i < object.ChildCount(); ++i)
        if (!VisitDepthFirst(*object.Child(i), visit)) return false;
    return true;
}

}  // namespace

Scene::Scene(std::string sceneName, int buildIndex) : m_name(std::move(sceneName)), m_buildIndex(buildIndex) {}

Scene::~Scene() = default;

SceneObject& Scene::AddRoot(std::unique_ptr<SceneObject> object, int index) {
    SceneObject& added = *object;
    // With 3 roots, index 1 inserts before the old second root; -1, 3 or 9 append.
    if (index < 0 || index >= RootCount()) index = RootCount();
    m_roots.insert(m_roots.begin() + index, std::move(object));
    added.SetSceneRecursive(this);
    PlaceInHierarchyOrder(added, index);
    return added;
}

// Returns null for an object that is not a root here. The object's own scene pointer is left as it
// was, for AddRoot to overwrite.
std::unique_ptr<SceneObject> Scene::DetachRoot(SceneObject& object) {
    auto it = std::find_if(m_roots.begin(), m_roots.end(), [&](const auto& root) { return root.get() == &object; });
    if (it == m_roots.end()) return nullptr;
    std::unique_ptr<SceneObject> detached = std::move(*it);
    m_roots.erase(it);
    return detached;
}

int Scene::RootIndex(const SceneObject& object) const {
    for (size_t i = 0; i < m_roots.size(); ++i)
        if (m_roots[i].get() == &object) return static_cast<int>(i);
    return -1;
}

bool Scene::Visit(const std::function<bool(SceneObject&)>& visit) const {
    for (size_t i = 0; i < m_roots.size(); ++i)
        if (!VisitDepthFirst(*m_roots[i], visit)) return false;
    return true;
}

}  // namespace engine
