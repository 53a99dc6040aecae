#pragma once
// A scene: a named list of root objects. The engine keeps the loaded scene and the
// scene of objects that survive loads.

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/scene_object.h"

namespace engine {

class Scene {
public:
    explicit Scene(std::string sceneName, int buildIndex = -1);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& Name() const { return m_name; }
    int BuildIndex() const { return m_buildIndex; }
    /// Orders scenes in queries and lists: the loaded scene 0, the kept objects 1.
    uint32_t Rank() const { return m_rank; }
    void SetRank(uint32_t rank) { m_rank = rank; }

    int RootCount() const { return static_cast<int>(m_roots.size()); }
    SceneObject& Root(int index) const { return *m_roots[static_cast<size_t>(index)]; }
    SceneObject& AddRoot(std::unique_ptr<SceneObject> object, int index = -1);
    std::unique_ptr<SceneObject> DetachRoot(SceneObject& object);
    int RootIndex(const SceneObject& object) const;

    /// Depth-first over every object, roots in order; stops when `visit` returns false.
    bool Visit(const std::function<bool(SceneObject&)>& visit) const;

private:
    std::string m_name;
    int m_buildIndex;
    uint32_t m_rank = 0;
    std::vector<std::unique_ptr<SceneObject>> m_roots;
};

}  // namespace engine
