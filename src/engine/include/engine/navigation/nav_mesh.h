#pragma once
// A navigation mesh: the walkable surface of some world geometry for one agent size,
// voxelised tile by tile and traced into convex polygons linked across the tiles' seams,
// with path, nearest-point, surface-move and ray queries on it. The path-finding library
// stays behind this header.
//
// Geometry comes as triangles in world space. A triangle is walkable when its face
// normal (b - a) x (c - a) points up within agentMaxSlope; downward faces (undersides)
// are never walkable. Queries are not thread-safe: one mesh serves one thread.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/result.h"
#include "engine/math/types.h"

namespace engine {

struct NavMeshSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    /// Tallest step an agent walks up or down.
    float agentMaxClimb = 0.4f;
    /// Steepest walkable slope, degrees.
    float agentMaxSlope = 45.0f;
    /// Voxel size across (x, z) and up (y); smaller is more exact and slower to build.
    /// The surface lies exactly on floors at multiples of cellHeight, and less than one
    /// cellHeight below others.
    float cellSize = 0.25f;
    float cellHeight = 0.05f;
    /// Walkable islands smaller than this (square metres) are dropped.
    float minRegionArea = 2.0f;
    /// The geometry is voxelised in square tiles of this many cells a side, one after the
    /// other, so a build holds one tile's voxels at a time; the tiles' polygons are linked
    /// along their seams. 0 builds one tile over everything.
    int tileCells = 32;
    static constexpr int kMinTileCells = 16;

    bool operator==(const NavMeshSettings&) const = default;
};

/// Triangles of one piece of geometry.
struct NavMeshSource {
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    /// The triangles bound one closed convex shape (a box, sphere or capsule): the space
    /// inside is solid, so the floor under a crate is not an enclosed walkable hollow.
    bool convexSolid = false;
};

/// A point on the mesh and the polygon that holds it (0: none, the point is not valid).
struct NavMeshLocation {
    Vec3 position{0.0f};
    uint32_t polygon = 0;
    bool Valid() const { return polygon != 0; }
};

enum class NavPathStatus : int32_t {
    /// Ends at the requested end point.
    Complete,
    /// The end cannot be reached; the path ends at the closest reachable point.
    Partial,
    /// No path: a point is off the mesh.
    Invalid,
};

struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    /// Start, every turn, end: straight segments on the mesh.
    std::vector<Vec3> corners;
    float Length() const;
};

struct NavMeshHit {
    Vec3 position{0.0f};
    /// From the queried point to `position`.
    float distance = 0.0f;
};

class NavMesh {
public:
    /// Error text of a build that found nothing an agent could stand on.
    static constexpr std::string_view kNothingWalkable = "no walkable surface";

    /// Builds from one set of world-space triangles (indices into vertices, in threes).
    static Result<NavMesh> Build(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                                 const NavMeshSettings& settings = {});
    static Result<NavMesh> Build(const std::vector<NavMeshSource>& sources, const NavMeshSettings& settings = {});
    /// The same, freeing each source's triangles once the last tile they reach is built
    /// (a lower peak).
    static Result<NavMesh> Build(std::vector<NavMeshSource>&& sources, const NavMeshSettings& settings = {});

    /// Builds again, from the whole static geometry as given to Build, only the tiles whose
    /// geometry changed (all of them when the geometry's box did); polygon ids in those
    /// tiles change. Returns how many tiles were built. On failure the mesh is left
    /// partly updated and should be dropped.
    Result<int> Update(const std::vector<NavMeshSource>& sources);

    NavMesh(NavMesh&&) noexcept;
    NavMesh& operator=(NavMesh&&) noexcept;
    ~NavMesh();

    const NavMeshSettings& Settings() const;
    int PolygonCount() const;
    /// Tiles that hold polygons.
    int TileCount() const;
    /// Corners of the box holding the mesh.
    Vec3 BoundsMin() const;
    Vec3 BoundsMax() const;

    /// The closest point of the mesh to `point` within the box of `halfExtents` around
    /// it, or an invalid location.
    NavMeshLocation Locate(Vec3 point, Vec3 halfExtents) const;
    /// Locate with a box of agent size: 2 m across each way, agentHeight up and down.
    NavMeshLocation Locate(Vec3 point) const;
    /// The closest point of the mesh within maxDistance of `point`.
    bool SamplePosition(Vec3 point, float maxDistance, NavMeshHit& hit) const;

    /// Shortest path between two located points, as corner points.
    NavPath FindPath(const NavMeshLocation& from, const NavMeshLocation& to) const;
    /// Locates both points (as Locate(point) does) first.
    NavPath FindPath(Vec3 from, Vec3 to) const;

    /// Moves from `from` towards `target` along the surface, sliding along the mesh's
    /// edges; the result lies on the surface (its height from the polygon it ends in).
    NavMeshLocation MoveAlongSurface(const NavMeshLocation& from, Vec3 target) const;
    /// Height of the surface under `position` in `polygon`; false when it is not over it.
    bool SurfaceHeight(uint32_t polygon, Vec3 position, float& height) const;

    /// Walks a straight line on the surface from `from` to `to`. True when an edge of the
    /// mesh blocks it (or `from` is off the mesh), with the point on the surface where it
    /// stopped in `hit`.
    bool Raycast(Vec3 from, Vec3 to, NavMeshHit& hit) const;

private:
    struct Impl;
    static Result<NavMesh> Build(const std::vector<NavMeshSource>& sources, const NavMeshSettings& settings,
                                 std::vector<NavMeshSource>* release);
    explicit NavMesh(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
