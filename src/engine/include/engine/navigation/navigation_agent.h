#pragma once
// An agent walks its object over the loaded scene's navigation mesh to a destination:
// it plans a path of corner points, accelerates towards the next corner up to `speed`,
// brakes so that it arrives with speed 0, turns the object towards where it goes at
// `angularSpeed`, and keeps to the mesh surface. It advances in its per-frame step by the
// scaled frame time. Agents do not avoid one another.
//
// The agent's position is a point on the mesh; the object stands `baseOffset` above it.
// Moving the object from outside (game code setting the transform) counts as a Warp.

#include "engine/core/state_hash.h"
#include <cstdint>
#include <vector>

#include "engine/math/types.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/scene/behaviour.h"

namespace engine {

class NavigationAgent : public Behaviour {
public:
    /// Destinations off the mesh snap to its nearest point within this box around them
    /// (half sizes, metres); farther ones are refused.
    static constexpr float kDestinationSearch = 5.0f;

    /// Top speed, metres per second.
    float speed = 3.5f;
    /// Turning speed of the object, degrees per second.
    float angularSpeed = 120.0f;
    /// Speeding up and braking, metres per second squared.
    float acceleration = 8.0f;
    /// Size of the agent. The mesh is built for one agent size (the build settings); these
    /// only widen the search that puts the agent onto it.
    float radius = 0.5f;
    float height = 2.0f;
    /// Height of the object above the agent's point on the mesh.
    float baseOffset = 0.0f;
    /// The agent stops this far (along the path) from the destination.
    float stoppingDistance = 0.0f;
    /// A stopped agent brakes to a halt and stays, keeping its path; Resume goes on.
    bool isStopped = false;

    NavigationAgent() = default;
    /// Copies the settings; the copy has no path and finds its own place on the mesh.
    NavigationAgent(const NavigationAgent& other);

    /// Plans a path from the agent's position to `target` (snapped onto the mesh). False,
    /// keeping the current path, when there is no mesh, the agent is not on it, or the
    /// target is farther than kDestinationSearch from it. A target that cannot be reached
    /// gives a partial path that ends at the closest reachable point.
    bool SetDestination(Vec3 target);
    /// The snapped target of the last accepted SetDestination.
    Vec3 Destination() const { return m_destination; }
    /// Forgets the path; the agent brakes to a halt.
    void ResetPath();

    void Stop() { isStopped = true; }
    void Resume() { isStopped = false; }

    /// Puts the agent at the mesh point nearest `position` at once, at rest; a path it had
    /// is planned again from there. False (nothing changes) when no mesh point is near.
    bool Warp(Vec3 position);

    /// True from an accepted SetDestination until the agent arrives or the path is reset.
    bool HasPath() const { return m_hasPath; }
    /// Paths are planned at once, never in the background.
    bool PathPending() const { return false; }
    NavPathStatus PathStatus() const { return m_pathStatus; }
    /// Distance left along the path to its end; after arriving, what is left of it (about
    /// the stopping distance); 0 before any destination and after ResetPath.
    float RemainingDistance() const;
    Vec3 Velocity() const { return m_velocity; }
    /// The agent's point on the mesh (the object is baseOffset above it).
    Vec3 Position() const { return m_location.position; }
    bool IsOnNavMesh() const { return m_location.Valid() && m_meshVersion != 0; }
    /// The corners still ahead: the current position, then the turns, then the end.
    std::vector<Vec3> PathCorners() const;

protected:
    void OnStart() override;
    void OnFrame() override;

public:
    void HashState(StateHash& hash) const override {
        hash.Add(m_destination);
        hash.Add(m_velocity);
        hash.Add(m_nextCorner);
        hash.Add(m_hasPath);
    }

private:
    const NavMesh* Attach();
    bool Relocate(const NavMesh& mesh, Vec3 point);
    bool Plan(const NavMesh& mesh);
    void Advance(const NavMesh& mesh, float deltaTime);
    void Place();

    Vec3 m_destination{0.0f};
    NavMeshLocation m_location;
    uint64_t m_meshVersion = 0;  // of the mesh m_location refers to (0: none)
    std::vector<Vec3> m_corners;
    std::vector<float> m_lengthAfter;  // path length from each corner to the end
    size_t m_nextCorner = 0;
    bool m_hasPath = false;
    bool m_hasDestination = false;
    NavPathStatus m_pathStatus = NavPathStatus::Invalid;
    Vec3 m_velocity{0.0f};
    Vec3 m_placed{0.0f};  // where this agent last put its object
    float m_replanWait = 0.0f;
};

}  // namespace engine
