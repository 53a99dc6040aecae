#include "engine/navigation/navigation_agent.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/math/rotation.h"
#include "engine/math/vector.h"
#include "engine/navigation/navigation.h"
#include "engine/scene/registration.h"
#include "engine/scene/transform.h"

namespace engine {

ENGINE_REGISTER(NavigationAgent, engine::Behaviour) {
    r.Field("speed", &NavigationAgent::speed);
    r.Field("angularSpeed", &NavigationAgent::angularSpeed);
    r.Field("acceleration", &NavigationAgent::acceleration);
    r.Field("radius", &NavigationAgent::radius);
    r.Field("height", &NavigationAgent::height);
    r.Field("baseOffset", &NavigationAgent::baseOffset);
    r.Field("stoppingDistance", &NavigationAgent::stoppingDistance);
    r.Field("isStopped", &NavigationAgent::isStopped);
    r.Operation("Stop", &NavigationAgent::Stop);
    r.Operation("Resume", &NavigationAgent::Resume);
    r.Operation("ResetPath", &NavigationAgent::ResetPath);
}

namespace {

// A corner counts as reached this close (plus one frame's travel).
constexpr float kCornerReach = 0.1f;
// Within this of the end (minus the stopping distance) the agent has arrived.
constexpr float kArrival = 1e-4f;
// Paths are planned again when the mesh edge blocks the agent, at most this often.
constexpr float kReplanInterval = 0.25f;
// The agent's own placement of its object, read back, differs from it by rounding only.
constexpr float kMovedFromOutside = 1e-4f;
// Facings this close (a few hundredths of a degree apart) count as one.
constexpr float kSameFacing = 0.9999999f;

Vec3 Flat(const Vec3& v) { return {v.x, 0.0f, v.z}; }

// Settings as the motion uses them: negative or not-a-number values count as 0.
float NonNegative(float value) { return value >= 0.0f ? value : 0.0f; }

}  // namespace

NavigationAgent::NavigationAgent(const NavigationAgent& other)
    : Behaviour(other),
      speed(other.speed),
      angularSpeed(other.angularSpeed),
      acceleration(other.acceleration),
      radius(other.radius),
      height(other.height),
      baseOffset(other.baseOffset),
      stoppingDistance(other.stoppingDistance),
      isStopped(other.isStopped) {}

void NavigationAgent::OnStart() { Attach(); }

void NavigationAgent::OnFrame() {
    const NavMesh* mesh = Attach();
    if (!mesh) return;
    const float deltaTime = Time::DeltaTime();
    if (deltaTime > 0.0f) Advance(*mesh, deltaTime);
}

// The mesh of the loaded scene with this agent on it, or nullptr (the agent stays put).
// A new mesh, or the object moved by someone else, puts the agent onto the mesh again.
const NavMesh* NavigationAgent::Attach() {
    const NavMesh* mesh = Navigation::Mesh();
    if (!mesh) {
        m_location = {};
        m_meshVersion = 0;
        m_velocity = Vec3(0.0f);
        return nullptr;
    }
    const uint64_t version = Navigation::MeshVersion();
    const Vec3 objectPosition = GetTransform().Position();
    const bool movedFromOutside = m_meshVersion != 0 && Distance(objectPosition, m_placed) > kMovedFromOutside;
    if (version == m_meshVersion && m_location.Valid() && !movedFromOutside) return mesh;
    m_meshVersion = 0;
    if (!Relocate(*mesh, objectPosition - Vec3(0.0f, baseOffset, 0.0f))) return nullptr;
    return mesh;
}

bool NavigationAgent::Relocate(const NavMesh& mesh, Vec3 point) {
    const float across = NonNegative(radius) + 2.0f;
    const NavMeshLocation found = mesh.Locate(point, Vec3(across, std::max(NonNegative(height), 1.0f), across));
    if (!found.Valid()) return false;
    m_location = found;
    m_meshVersion = Navigation::MeshVersion();
    m_velocity = Vec3(0.0f);
    if (m_hasPath && !Plan(mesh)) ResetPath();
    Place();
    return true;
}

bool NavigationAgent::Warp(Vec3 position) {
    const NavMesh* mesh = Navigation::Mesh();
    return mesh && Relocate(*mesh, position);
}

bool NavigationAgent::SetDestination(Vec3 target) {
    const NavMesh* mesh = Attach();
    if (!mesh) return false;
    const NavMeshLocation goal = mesh->Locate(target, Vec3(kDestinationSearch));
    if (!goal.Valid()) return false;
    const Vec3 previous = m_destination;
    const bool hadDestination = m_hasDestination;
    m_destination = goal.position;
    m_hasDestination = true;
    if (Plan(*mesh)) return true;
    m_destination = previous;
    m_hasDestination = hadDestination;
    return false;
}

// Plans from the agent's point to the destination; keeps the old path when none is found.
bool NavigationAgent::Plan(const NavMesh& mesh) {
    m_replanWait = kReplanInterval;
    const NavMeshLocation goal = mesh.Locate(m_destination, Vec3(kDestinationSearch));
    NavPath path = mesh.FindPath(m_location, goal);
    if (path.status == NavPathStatus::Invalid || path.corners.empty()) return false;
    m_corners = std::move(path.corners);
    m_lengthAfter.assign(m_corners.size(), 0.0f);
    for (size_t i = m_corners.size() - 1; i > 0; --i)
        m_lengthAfter[i - 1] = m_lengthAfter[i] + Distance(m_corners[i - 1], m_corners[i]);
    m_nextCorner = m_corners.size() > 1 ? 1 : 0;
    m_pathStatus = path.status;
    m_hasPath = true;
    return true;
}

void NavigationAgent::ResetPath() {
    m_corners.clear();
    m_lengthAfter.clear();
    m_nextCorner = 0;
    m_hasPath = false;
    m_hasDestination = false;
    m_pathStatus = NavPathStatus::Invalid;
}

float NavigationAgent::RemainingDistance() const {
    if (m_corners.empty()) return 0.0f;
    return Distance(m_location.position, m_corners[m_nextCorner]) + m_lengthAfter[m_nextCorner];
}

std::vector<Vec3> NavigationAgent::PathCorners() const {
    std::vector<Vec3> corners;
    if (!m_hasPath) return corners;
    corners.push_back(m_location.position);
    corners.insert(corners.end(), m_corners.begin() + static_cast<std::ptrdiff_t>(m_nextCorner), m_corners.end());
    return corners;
}

void NavigationAgent::Advance(const NavMesh& mesh, float deltaTime) {
    const float topSpeed = NonNegative(speed);
    const float maxAcceleration = NonNegative(acceleration);
    const float stopAt = NonNegative(stoppingDistance);
    const Vec3 position = m_location.position;
    m_replanWait -= deltaTime;

    Vec3 desired(0.0f);
    bool finalLeg = false;
    float toGo = 0.0f;
    if (m_hasPath && !isStopped) {
        const float reach = kCornerReach + Magnitude(Flat(m_velocity)) * deltaTime;
        while (m_nextCorner + 1 < m_corners.size()) {
            const Vec3 corner = m_corners[m_nextCorner];
            const Vec3 incoming = Flat(corner - m_corners[m_nextCorner - 1]);
            // Reached, or gone past it (drifting wide on a turn) along the way it leads.
            const bool passed = glm::dot(Flat(position - corner), incoming) >= 0.0f;
            if (Magnitude(Flat(position - corner)) > reach && !passed) break;
            ++m_nextCorner;
        }
        finalLeg = m_nextCorner + 1 == m_corners.size();
        toGo = RemainingDistance() - stopAt;
        const bool overshot = finalLeg && m_nextCorner > 0 &&
                              glm::dot(Flat(position - m_corners.back()),
                                       Flat(m_corners.back() - m_corners[m_nextCorner - 1])) > 0.0f;
        if (toGo <= kArrival || (overshot && stopAt <= 0.0f)) {
            if (stopAt <= 0.0f) m_location = mesh.MoveAlongSurface(m_location, m_corners.back());
            m_velocity = Vec3(0.0f);
            m_hasPath = false;
            Place();
            return;
        }
        // The fastest speed from which braking by a·dt per frame stops on the end: from
        // n·a·dt the frames cover a·dt²·n(n+1)/2 (sqrt(2 a d) as frames get short; that
        // limit itself would leave the agent a frame late and still fast at the end).
        const float brake = maxAcceleration * deltaTime;
        const float frames = brake > 0.0f ? std::sqrt(0.25f + 2.0f * toGo / (brake * deltaTime)) - 0.5f : 0.0f;
        const float wanted = std::min(topSpeed, frames * brake);
        desired = Normalized(Flat(m_corners[m_nextCorner] - position)) * wanted;
    }

    const Vec3 velocity = MoveTowards(Flat(m_velocity), desired, maxAcceleration * deltaTime);
    Vec3 step = velocity * deltaTime;
    const float stepLength = Magnitude(step);
    if (stepLength <= 1e-7f) {
        m_velocity = Vec3(0.0f);
        Place();
        return;
    }
    // The last step of the way ends on the destination instead of passing it.
    const bool arrives = finalLeg && stepLength >= toGo;
    if (arrives) step *= toGo / stepLength;

    const NavMeshLocation moved = mesh.MoveAlongSurface(m_location, position + step);
    const Vec3 travelled = moved.position - position;
    m_location = moved;
    m_velocity = travelled / deltaTime;
    if (arrives) {
        if (stopAt <= 0.0f) m_location = mesh.MoveAlongSurface(m_location, m_corners.back());
        m_velocity = Vec3(0.0f);
        m_hasPath = false;
    } else if (m_hasPath && !isStopped && Magnitude(Flat(travelled)) < 0.5f * Magnitude(Flat(step)) &&
               m_replanWait <= 0.0f) {
        // Held up by the edge of the mesh: a fresh path starts from here.
        Plan(mesh);
    }

    Transform& transform = GetTransform();
    const Vec3 heading = Flat(velocity);
    if (Magnitude(heading) > 1e-3f) {
        const Quat facing = transform.Rotation();
        const Quat turned = RotateTowards(facing, LookRotation(heading), NonNegative(angularSpeed) * deltaTime);
        // Walking straight the facing stays put: setting it anyway would mark every part
        // of the body moved.
        if (std::abs(glm::dot(facing, turned)) < kSameFacing) transform.SetRotation(turned);
    }
    Place();
}

void NavigationAgent::Place() {
    Transform& transform = GetTransform();
    const Vec3 placed = m_location.position + Vec3(0.0f, baseOffset, 0.0f);
    if (transform.Position() != placed) transform.SetPosition(placed);
    m_placed = transform.Position();
}

}  // namespace engine
