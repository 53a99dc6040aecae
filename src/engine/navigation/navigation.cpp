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

class NavigationService : public EngineService {
public:
    explicit NavigationService(Engine& owner) : engine(owner) {}

    // A load builds the mesh once, after its creation steps: the ground, what stands on
    // it and what is scattered over it are in place by then. Changes asked for during
    // the load only mark the mesh stale.
    void SceneReplaced(Scene&) override {
        Forget();
        builds = 0;
        loading = true;
    }

    void SceneCreated(Scene&) override {
        loading = false;
        if (!attempted || stale) Build();
    }

    // The mesh is kept to be updated tile by tile at the next request; holders of
    // polygon ids locate themselves again from now.
    void Rebuild() {
        if (!attempted) return;
        stale = true;
        ++version;
    }

    void Forget() {
        ++version;
        mesh.reset();
        attempted = false;
        stale = false;
        notice.clear();
    }

    void Build() {
        const bool update = stale && mesh && mesh->Settings() == settings;
        if (stale && !update) Forget();
        attempted = true;
        stale = false;
        const Scene& scene = engine.LoadedScene();
        std::vector<NavMeshSource> sources = CollectStaticGeometry(scene);
        if (sources.empty()) {
            Forget();
            attempted = true;
            notice = {LogLevel::Warning, NoGeometry(scene)};
            return;
        }
        ++builds;
        ++version;
        if (update) {
            // Only the tiles whose geometry changed are built again.
            Result<int> updated = mesh->Update(sources);
            if (updated) return;
            mesh.reset();
            Tell(scene, updated.ErrorText());
            return;
        }
        Result<NavMesh> built = NavMesh::Build(std::move(sources), settings);
        if (!built) {
            Tell(scene, built.ErrorText());
            return;
        }
        mesh.emplace(std::move(built.Value()));
    }

    static std::string NoGeometry(const Scene& scene) {
        return "Navigation: scene '" + scene.Name() + "' has no walkable geometry; agents stay put";
    }

    void Tell(const Scene& scene, const std::string& error) {
        if (error.find(NavMesh::kNothingWalkable) != std::string::npos)
            notice = {LogLevel::Warning, NoGeometry(scene)};
        else
            notice = {LogLevel::Error, "Navigation: scene '" + scene.Name() + "': " + error + "; agents stay put"};
    }

    // What a build had to say: told once, to whatever first asks for the mesh (a scene
    // without agents stays quiet).
    struct Notice {
        LogLevel level = LogLevel::Info;
        std::string text;
        void clear() { text.clear(); }
    };

    Engine& engine;
    NavMeshSettings settings;
    std::optional<NavMesh> mesh;
    bool attempted = false;  // this scene's build ran
    bool stale = false;      // static geometry changed since the build
    bool loading = false;    // between a scene replacing the loaded one and its creation steps' end
    int builds = 0;          // of the loaded scene's mesh
    Notice notice;
    uint64_t version = 1;
};

NavigationService* ServiceOfCurrentEngine() {
    Engine* engine = Engine::TryCurrent();
    return engine ? &engine->ServiceAs<NavigationService>(ServiceSlot::Navigation) : nullptr;
}

}  // namespace

const NavMesh* Navigation::Mesh() {
    NavigationService* s = ServiceOfCurrentEngine();
    if (!s) return nullptr;
    if (!s->attempted || s->stale) s->Build();
    if (!s->notice.text.empty()) {
        Log::Write(s->notice.level, s->notice.text);
        s->notice.clear();
    }
    return s->mesh ? &*s->mesh : nullptr;
}

const NavMesh* Navigation::BuiltMesh() {
    NavigationService* s = ServiceOfCurrentEngine();
    return s && s->attempted && !s->stale && s->mesh ? &*s->mesh : nullptr;
}

uint64_t Navigation::MeshVersion() {
    NavigationService* s = ServiceOfCurrentEngine();
    return s ? s->version : 0;
}

void Navigation::SetMesh(NavMesh mesh) {
    NavigationService* s = ServiceOfCurrentEngine();
    if (!s) return;
    s->Forget();
    s->mesh.emplace(std::move(mesh));
    s->attempted = true;
}

void Navigation::Rebuild() {
    if (NavigationService* s = ServiceOfCurrentEngine()) s->Rebuild();
}

int Navigation::BuildCount() {
    NavigationService* s = ServiceOfCurrentEngine();
    return s ? s->builds : 0;
}

const NavMeshSettings& Navigation::BuildSettings() {
    static const NavMeshSettings kDefaults;
    NavigationService* s = ServiceOfCurrentEngine();
    return s ? s->settings : kDefaults;
}

void Navigation::SetBuildSettings(const NavMeshSettings& settings) {
    if (NavigationService* s = ServiceOfCurrentEngine()) s->settings = settings;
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

namespace {

// Anything under a rigid body moves (even a disabled body may wake later).
bool HoldsStaticColliders(const SceneObject& object) {
    return object.ActiveInHierarchy() && !object.IsPendingDestroy() && !object.GetComponentInParent<RigidBody>();
}

bool IsStaticSolid(const Collider& collider) { return collider.Enabled() && !collider.isTrigger; }

}  // namespace

std::vector<NavMeshSource> CollectStaticGeometry(const Scene& scene) {
    std::vector<NavMeshSource> sources;
    scene.Visit([&](SceneObject& object) {
        const std::vector<Collider*> colliders = object.GetComponents<Collider>();
        if (colliders.empty() || !HoldsStaticColliders(object)) return true;
        for (const Collider* collider : colliders) {
            if (!IsStaticSolid(*collider)) continue;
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

bool ShapesNavigation(const SceneObject& object) {
    for (const Collider* collider : object.GetComponentsInChildren<Collider>())
        if (IsStaticSolid(*collider) && HoldsStaticColliders(collider->Owner())) return true;
    return false;
}

std::unique_ptr<EngineService> MakeNavigationService(Engine& engine) {
    return std::make_unique<NavigationService>(engine);
}

}  // namespace engine
