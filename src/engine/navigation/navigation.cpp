#include "engine/navigation/navigation.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

struct Service {
    // The engine the scene hook was added to, and a token living exactly as long as that
    // hook: an engine built at the address of a destroyed one is told apart by it.
    Engine* engine = nullptr;
    std::weak_ptr<int> hookToken;
    int hookId = 0;
    NavMeshSettings settings;
    std::optional<NavMesh> mesh;
    bool attempted = false;  // this scene's build ran (and warned, if it had to)
    uint64_t version = 1;
};

Service& State() {
    static Service service;
    return service;
}

bool SameToken(const std::weak_ptr<int>& a, const std::shared_ptr<int>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

void Forget(Service& s) {
    ++s.version;
    s.mesh.reset();
    s.attempted = false;
}

// The mesh belongs to the engine whose scene it was built from; once another engine is
// current (or that one died) it is dropped, along with the settings.
void Attach() {
    Service& s = State();
    Engine* current = Engine::TryCurrent();
    const bool hookAlive = !s.hookToken.expired();
    if (s.engine == current && (hookAlive || !current)) return;
    if (hookAlive && s.engine && !s.engine->InFrame()) s.engine->RemoveHandler(s.hookId);
    Forget(s);
    s.settings = {};
    s.engine = current;
    s.hookToken.reset();
    s.hookId = 0;
    if (!current) return;
    auto token = std::make_shared<int>(0);
    s.hookToken = token;
    s.hookId = current->AddSceneReplacedHandler([token](Scene&) {
        if (SameToken(State().hookToken, token)) Forget(State());
    });
}

void BuildForLoadedScene(Service& s) {
    s.attempted = true;
    const Scene& scene = s.engine->LoadedScene();
    const std::vector<NavMeshSource> sources = CollectStaticGeometry(scene);
    const std::string noGeometry = "Navigation: scene '" + scene.Name() + "' has no walkable geometry; agents stay put";
    if (sources.empty()) {
        Log::Warning(noGeometry);
        return;
    }
    Result<NavMesh> built = NavMesh::Build(sources, s.settings);
    if (!built) {
        const std::string& error = built.ErrorText();
        if (error.find(NavMesh::kNothingWalkable) != std::string::npos)
            Log::Warning(noGeometry);
        else
            Log::Error("Navigation: scene '" + scene.Name() + "': " + error + "; agents stay put");
        return;
    }
    s.mesh.emplace(std::move(built.Value()));
    ++s.version;
}

}  // namespace

const NavMesh* Navigation::Mesh() {
    Attach();
    Service& s = State();
    if (!s.engine) return nullptr;
    if (!s.attempted) BuildForLoadedScene(s);
    return s.mesh ? &*s.mesh : nullptr;
}

uint64_t Navigation::MeshVersion() {
    Attach();
    return State().version;
}

void Navigation::SetMesh(NavMesh mesh) {
    Attach();
    Service& s = State();
    s.mesh.emplace(std::move(mesh));
    s.attempted = true;
    ++s.version;
}

void Navigation::Rebuild() {
    Attach();
    Forget(State());
}

const NavMeshSettings& Navigation::BuildSettings() {
    Attach();
    return State().settings;
}

void Navigation::SetBuildSettings(const NavMeshSettings& settings) {
    Attach();
    State().settings = settings;
}

bool Navigation::SamplePosition(Vec3 point, float maxDistance, NavMeshHit& hit) {
    const NavMesh* mesh = Mesh();
    return mesh && mesh->SamplePosition(point, maxDistance, hit);
}

NavPath Navigation::CalculatePath(Vec3 from, Vec3 to) {
    const NavMesh* mesh = Mesh();
    return mesh ? mesh->FindPath(from, to) : NavPath{};
}

bool Navigation::Raycast(Vec3 from, Vec3 to, NavMeshHit& hit) {
    const NavMesh* mesh = Mesh();
    if (!mesh) {
        hit.position = from;
        hit.distance = 0.0f;
        return true;
    }
    return mesh->Raycast(from, to, hit);
}

std::vector<NavMeshSource> CollectStaticGeometry(const Scene& scene) {
    std::vector<NavMeshSource> sources;
    scene.Visit([&](SceneObject& object) {
        if (!object.ActiveInHierarchy() || object.IsPendingDestroy()) return true;
        const std::vector<Collider*> colliders = object.GetComponents<Collider>();
        // Anything under a rigid body moves (even a disabled body may wake later).
        if (colliders.empty() || object.GetComponentInParent<RigidBody>()) return true;
        for (const Collider* collider : colliders) {
            if (!collider->Enabled() || collider->isTrigger) continue;
            NavMeshSource source;
            collider->AppendTriangles(source.vertices, source.indices);
            if (source.indices.empty()) continue;
            source.convexSolid = collider->Shape() != ColliderShape::Mesh;
            sources.push_back(std::move(source));
        }
        return true;
    });
    return sources;
}

}  // namespace engine
