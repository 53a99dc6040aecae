#pragma once
// The navigation mesh of the loaded scene, for agents and game code. The engine's
// navigation service builds it from the scene's static colliders once per load, when
// the creation steps of the scene that replaced the loaded one have all run (ground
// made, props stood on it, scatter placed); rebuilds asked for during the load are
// folded into that one build. A scene made in code (no load) gets its mesh the first
// time anything asks for it. Never every frame. A scene without
// walkable geometry has no mesh (agents then stay where they are) and logs one warning
// the first time something asks for it.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/types.h"
#include "engine/navigation/nav_mesh.h"

namespace engine {

class Engine;
class EngineService;
class Scene;
class SceneObject;

class Navigation {
public:
    /// The loaded scene's mesh; nullptr when the scene has none.
    /// Valid until the scene is replaced or the mesh rebuilt.
    static const NavMesh* Mesh();
    /// Rises whenever the mesh is replaced (scene change, Rebuild, SetMesh), so holders of
    /// polygon ids know to locate themselves again.
    static uint64_t MeshVersion();
    /// The mesh as built so far, without building it: nullptr until something asked
    /// for it since the scene came or a Rebuild (an observer that must not change when
    /// the mesh is built, such as an automated player whose run is replayed, uses this).
    static const NavMesh* BuiltMesh();

    /// Uses `mesh` for the loaded scene (built from other geometry, or restored from a
    /// cache) until a new scene replaces it.
    static void SetMesh(NavMesh mesh);
    /// Builds again from the loaded scene's static colliders at the next request (after
    /// static geometry moved or appeared); during a load, once at its end. Only the tiles
    /// whose geometry changed are built again, in the same mesh; the version rises now.
    static void Rebuild();
    /// Builds of the loaded scene's mesh so far (a load makes one).
    static int BuildCount();

    /// Settings of the meshes built from scenes of the current engine (defaults until set).
    static const NavMeshSettings& BuildSettings();
    static void SetBuildSettings(const NavMeshSettings& settings);

    // Queries on the loaded scene's mesh; all fail when it has none.
    static bool SamplePosition(Vec3 point, float maxDistance, NavMeshHit& hit);
    static NavPath CalculatePath(Vec3 from, Vec3 to);
    static bool Raycast(Vec3 from, Vec3 to, NavMeshHit& hit);
};

/// The static geometry of a scene: every active, enabled, non-trigger collider with no
/// rigid body on its object or an ancestor, as world-space triangles (boxes, spheres
/// and capsules as convex solids, mesh colliders as surfaces).
std::vector<NavMeshSource> CollectStaticGeometry(const Scene& scene);
/// Whether `object` or anything under it holds a collider that CollectStaticGeometry
/// takes: moving or making it changes the walkable geometry.
bool ShapesNavigation(const SceneObject& object);

/// The engine's navigation service: the loaded scene's mesh and the build settings.
std::unique_ptr<EngineService> MakeNavigationService(Engine& engine);

}  // namespace engine
