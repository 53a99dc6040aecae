/*
 * Builds a tiled navigation mesh from triangle sources with Recast and Detour, then answers
 * queries on it: locating points, finding paths, moving along the surface and casting rays. A
 * build checks its input, plans a tile grid, prepares the sources for voxelising and adds the
 * tiles in turn. An update repeats that preparation but, while the grid stays the same, rebuilds
 * just the tiles whose content digest changed. Queries work from a location, which pairs a polygon
 * id with a point, and several write to shared scratch buffers even though they are const.
 */
#include "engine/navigation/nav_mesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <limits>
#include <string>
#include <utility>

#include "engine/navigation/nav_build_error.h"
#include "engine/navigation/nav_tile_builder.h"

namespace engine {
namespace {

// Detour's filter accepts a polygon when its flags share a bit with the include flags, so tile
// polygons need this bit to be found by the queries.
constexpr unsigned short kWalkableFlag = 1;
constexpr int kMaxQueryNodes = 4096;
// Detour cuts a longer corridor short; FindPath then sees that the last polygon is not the goal's
// and reports a partial path.
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;
constexpr int kMaxVisited = 16;
// How far a point may lie from a polygon and still count as on its edge (metres).
constexpr float kOnEdge = 1e-3f;

// Detour compiled with 64-bit polygon references would have its ids truncated by the uint32_t that
// SurfaceHeight takes.
static_assert(sizeof(dtPolyRef) == sizeof(uint32_t), "polygon ids are kept as 32 bits");

struct DetourMeshDeleter {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct QueryDeleter {
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};

// The voxel fields come in many small blocks, which the allocator keeps once freed: a
// build would leave the process several MiB larger for good. Hands the freed pages back.
struct ReturnFreedPages {
    ~ReturnFreedPages() {
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    }
};

// The range tests are written as negated comparisons so that NaN fails them too: NaN > 0 is false,
// and the negation turns that into an error. The slope needs no separate finite test because its
// upper bound already shuts out infinity.
Status CheckSettings(const NavMeshSettings& s) {
    const std::pair<const char*, float> positive[] = {
        {"agentRadius", s.agentRadius}, {"agentHeight", s.agentHeight}, {"cellSize", s.cellSize},
        {"cellHeight", s.cellHeight}};
    for (const auto& [name, value] : positive)
        if (!(value > 0.0f) || !std::isfinite(value))
            return NavBuildError(std::string(name) + " must be a positive number (got " + DescribeNumber(value) + ")");
    if (!(s.agentMaxClimb >= 0.0f) || !std::isfinite(s.agentMaxClimb))
        return NavBuildError("agentMaxClimb must be zero or more (got " + DescribeNumber(s.agentMaxClimb) + ")");
    if (!(s.agentMaxSlope >= 0.0f && s.agentMaxSlope < 90.0f))
        return NavBuildError("agentMaxSlope must lie in [0, 90) degrees (got " + DescribeNumber(s.agentMaxSlope) + ")");
    if (!(s.minRegionArea >= 0.0f) || !std::isfinite(s.minRegionArea))
        return NavBuildError("minRegionArea must be zero or more (got " + DescribeNumber(s.minRegionArea) + ")");
    if (s.tileCells != 0 && s.tileCells < NavMeshSettings::kMinTileCells)
        return NavBuildError("tileCells must be 0 (one tile) or at least " + std::to_string(NavMeshSettings::kMinTileCells) +
                             " (got " + std::to_string(s.tileCells) + ")");
    return {};
}

// Must pass before PrepareBuild reads vertices through the indices, since that loop does no range
// check. Vertices that no triangle uses are still required to be finite.
Status CheckSource(const NavMeshSource& source, size_t sourceIndex, size_t sourceCount) {
    const std::string where = sourceCount > 1 ? "source " + std::to_string(sourceIndex) + ": " : std::string();
    if (source.indices.size() % 3 != 0)
        return NavBuildError(where + "index count " + std::to_string(source.indices.size()) + " is not a multiple of 3");
    for (size_t i = 0; i < source.vertices.size(); ++i) {
        const Vec3& v = source.vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return NavBuildError(where + "vertex " + std::to_string(i) + " is not a finite point");
    }
    for (size_t i = 0; i < source.indices.size(); ++i) {
        const int index = source.indices[i];
        // The negative test comes first because the cast to size_t would turn -1 into a huge
        // number. In the message, index position 7 belongs to triangle 7 / 3 = 2.
        if (index < 0 || static_cast<size_t>(index) >= source.vertices.size())
            return NavBuildError(where + "triangle " + std::to_string(i / 3) + " refers to vertex " + std::to_string(index) +
                                 ", but there are " + std::to_string(source.vertices.size()) + " vertices");
    }
    return {};
}

// Whether `point` lies on the segment from `a` to `b`, within a millimetre.
bool OnSegment(Vec3 a, Vec3 b, Vec3 point) {
    const Vec3 ab = b - a;
    const float lengthSquared = glm::dot(ab, ab);
    if (lengthSquared <= 0.0f) return false;
    const float t = glm::dot(point - a, ab) / lengthSquared;
    // The ends are excluded. With a at x = 0 and b at x = 10, a point at 4 gives t = 0.4 and lies
    // on the segment; one at 12 gives t = 1.2 and does not, so a path that doubles back keeps its
    // turn.
    return t > 0.0f && t < 1.0f && glm::distance(a + ab * t, point) < 1e-3f;
}

}  // namespace

float NavPath::Length() const {
    float length = 0.0f;
    // Starting at 1 makes a path of no corners or one corner zero long. Height differences count
    // towards the length.
    for (size_t i = 1; i < corners.size(); ++i) length += glm::length(corners[i] - corners[i - 1]);
    return length;
}

namespace {

// A digest of the sources that reach a tile, in order: when it is unchanged, so is the tile.
uint64_t TileContent(const std::vector<NavVoxelSource>& voxels, int tileX, int tileZ) {
    // Xor followed by multiply makes the result depend on order as well as on membership. A tile
    // that no source reaches keeps this starting value, which differs from the 0 of a tile not yet
    // built.
    uint64_t content = 1469598103934665603ULL;
    for (const NavVoxelSource& voxel : voxels)
        if (voxel.Reaches(tileX, tileZ)) content = (content ^ voxel.content) * 1099511628211ULL;
    return content;
}

}  // namespace

struct NavMesh::Impl {
    NavMeshSettings settings;
    NavGrid grid;
    // Declared before the query, which points into it: members are destroyed in reverse order, so
    // the query goes first.
    std::unique_ptr<dtNavMesh, DetourMeshDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    dtQueryFilter filter;
    // Kept equal to the sum of the polygon counts in tiles; BuildTile adjusts both together.
    int polygonCount = 0;
    Vec3 boundsMin{0.0f}, boundsMax{0.0f};
    // Polygon count, corner box and source content of each tile, by tile index.
    struct TileExtent {
        int polygons = 0;
        Vec3 lo{0.0f}, hi{0.0f};
        // What the tile was built from (see TileContent).
        uint64_t content = 0;
    };
    // Indexed by tileZ * grid.tilesX + tileX, with an entry for empty tiles as well.
    std::vector<TileExtent> tiles;
    // Scratch space of the queries (one mesh serves one thread).
    mutable std::vector<dtPolyRef> polys = std::vector<dtPolyRef>(kMaxPathPolys);
    // Three floats per corner, in the layout findStraightPath writes.
    mutable std::vector<float> corners = std::vector<float>(kMaxCorners * 3);

    Status CreateMesh() {
        dtNavMeshParams params;
        std::memset(&params, 0, sizeof(params));
        rcVcopy(params.orig, grid.bmin);
        params.tileWidth = grid.TileSpanX();
        params.tileHeight = grid.TileSpanZ();
        params.maxTiles = grid.TileCount();
        // Detour packs a tile index, a polygon index and a salt into one 32-bit id, so polygon
        // bits are taken from the same budget as tiles. With 10 bits, a tile could hold 1 << 10 =
        // 1024 polygons.
        params.maxPolys = 1 << grid.polygonBits;
        mesh.reset(dtAllocNavMesh());
        if (!mesh) return NavBuildError("out of memory");
        if (dtStatusFailed(mesh->init(&params))) return NavBuildError("could not set up the tiles");
        query.reset(dtAllocNavMeshQuery());
        // The query binds to the mesh by pointer, so the mesh has to be set up first and must stay
        // at the same address. Moving a NavMesh keeps it there, because just the owning pointer
        // moves.
        if (!query || dtStatusFailed(query->init(mesh.get(), kMaxQueryNodes)))
            return NavBuildError("could not set up mesh queries");
        filter.setIncludeFlags(kWalkableFlag);
        filter.setExcludeFlags(0);
        tiles.assign(static_cast<size_t>(grid.TileCount()), TileExtent{});
        return {};
    }

    // Builds one tile and puts it in place of the one there, linking it to its neighbours.
    Status BuildTile(const std::vector<NavVoxelSource>& voxels, int tileX, int tileZ) {
        // Built before the old tile is touched, so a failure here leaves the old one in place and
        // still counted.
        Result<NavTileData> built = BuildNavTile(grid, settings, voxels, tileX, tileZ);
        if (!built) return Error{built.ErrorText()};
        // Where no tile exists yet, as in a first build, the reference is 0 and Detour refuses the
        // removal; that status is ignored on purpose.
        mesh->removeTile(mesh->getTileRefAt(tileX, tileZ, 0), nullptr, nullptr);
        TileExtent& extent = tiles[static_cast<size_t>(tileZ * grid.tilesX + tileX)];
        // Takes the old tile out of the total before its record is cleared. If a mesh of 100
        // polygons swaps a tile of 12 for one of 15, the total goes 100, 88, 103.
        polygonCount -= extent.polygons;
        extent = TileExtent{};
        // Recorded even when the tile turns out empty, so that Update doesn't rebuild an unchanged
        // empty tile.
        extent.content = TileContent(voxels, tileX, tileZ);
        NavTileData& tile = built.Value();
        if (!tile.bytes) return {};
        // Detour takes over the buffer only if the call succeeds. Until then tile.bytes owns it,
        // so the release has to come after this check.
        if (dtStatusFailed(mesh->addTile(tile.bytes.get(), tile.size, DT_TILE_FREE_DATA, 0, nullptr)))
            return NavBuildError("could not add tile " + std::to_string(tileX) + ", " + std::to_string(tileZ));
        tile.bytes.release();  // the mesh frees it with the tile
        extent = TileExtent{tile.polygons, tile.lo, tile.hi, extent.content};
        polygonCount += tile.polygons;
        return {};
    }

    // The search weighs each polygon by the midpoints of its edges, so where polygons are
    // large (or the start lies on a tile's seam) it can pick a corridor round a corner though
    // the way is open. When nothing blocks the straight line and it ends in the goal's
    // polygon, the polygons it crosses are the corridor: their count, 0 when it is blocked.
    int StraightCorridor(const NavMeshLocation& from, const NavMeshLocation& to) const {
        float t = 0.0f;
        float normal[3];
        int count = 0;
        // Besides testing the line, this fills polys with the polygons crossed, which FindPath
        // reads straight afterwards.
        const dtStatus status = query->raycast(from.polygon, &from.position.x, &to.position.x, &filter, &t, normal,
                                               polys.data(), &count, kMaxPathPolys);
        // Detour sets t to the largest float when the ray reaches its end without meeting a wall.
        // A list that overflowed the buffer is refused too, since its last entry would not be
        // where the ray ended.
        if (dtStatusFailed(status) || (status & DT_BUFFER_TOO_SMALL) || t != std::numeric_limits<float>::max() ||
            count == 0)
            return 0;
        const dtPolyRef last = polys[static_cast<size_t>(count - 1)];
        if (last == to.polygon) return count;
        // A goal on a seam may have been placed in the polygon across it.
        float closest[3];
        if (dtStatusFailed(query->closestPointOnPoly(last, &to.position.x, closest, nullptr))) return 0;
        const Vec3 offset = Vec3(closest[0], closest[1], closest[2]) - to.position;
        // The ray ignores height, so it may end under or over the goal on another floor. With a
        // climb of 0.4, a goal 3 m above the last polygon fails the height test and the ordinary
        // search runs instead.
        return std::hypot(offset.x, offset.z) < kOnEdge && std::abs(offset.y) < settings.agentMaxClimb ? count : 0;
    }

    // The box of the polygons themselves (the voxel fields reach an agent height higher).
    void UpdateBounds() {
        // Starts as an inside-out box that the first tile with polygons replaces. Callers make
        // sure beforehand that at least one polygon exists; otherwise the box would stay inverted.
        boundsMin = Vec3(std::numeric_limits<float>::max());
        boundsMax = Vec3(std::numeric_limits<float>::lowest());
        for (const TileExtent& extent : tiles) {
            // An empty tile's corners are both zero and would stretch the box to the origin.
            if (extent.polygons == 0) continue;
            boundsMin = glm::min(boundsMin, extent.lo);
            boundsMax = glm::max(boundsMax, extent.hi);
        }
    }
};

// The constructor, moves and destructor are defined after Impl because destroying or replacing one
// needs its full definition.
NavMesh::NavMesh(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
NavMesh::NavMesh(NavMesh&&) noexcept = default;
NavMesh& NavMesh::operator=(NavMesh&&) noexcept = default;
NavMesh::~NavMesh() = default;

Result<NavMesh> NavMesh::Build(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                               const NavMeshSettings& settings) {
    // The copies belong to this function, so it passes them on as an rvalue and they can be freed
    // while the tiles are being built.
    std::vector<NavMeshSource> sources(1);
    sources[0].vertices = vertices;
    sources[0].indices = indices;
    return Build(std::move(sources), settings);
}

// Passing no release list leaves the caller's sources untouched.
Result<NavMesh> NavMesh::Build(const std::vector<NavMeshSource>& sources, const NavMeshSettings& settings) {
    return Build(sources, settings, nullptr);
}

Result<NavMesh> NavMesh::Build(std::vector<NavMeshSource>&& sources, const NavMeshSettings& settings) {
    // A named rvalue reference is an lvalue, so the vector is read through the first argument and
    // emptied through the last. The sources it held may be gone even if the build fails partway.
    return Build(sources, settings, &sources);
}

namespace {

// What the tiles are built from: their layout, and each source ready for voxelising.
struct BuildInput {
    NavGrid grid;
    std::vector<NavVoxelSource> voxels;
};

// Runs ahead of changes to a mesh in both Build and Update, so input rejected here leaves an
// existing mesh as it was.
Result<BuildInput> PrepareBuild(const std::vector<NavMeshSource>& sources, const NavMeshSettings& settings) {
    if (Status status = CheckSettings(settings); !status) return Error{status.ErrorText()};
    Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    size_t triangleCount = 0;
    for (size_t s = 0; s < sources.size(); ++s) {
        if (Status status = CheckSource(sources[s], s, sources.size()); !status) return Error{status.ErrorText()};
        // The box grows over indexed vertices alone, so a stray vertex that no triangle uses can't
        // enlarge the grid.
        for (const int index : sources[s].indices) {
            lo = glm::min(lo, sources[s].vertices[static_cast<size_t>(index)]);
            hi = glm::max(hi, sources[s].vertices[static_cast<size_t>(index)]);
        }
        triangleCount += sources[s].indices.size() / 3;
    }
    if (triangleCount == 0) return NavBuildError(std::string(NavMesh::kNothingWalkable) + " (no triangles)");
    Result<NavGrid> planned = PlanNavGrid(lo, hi, settings);
    if (!planned) return Error{planned.ErrorText()};

    BuildInput input{planned.Value(), {}};
    input.voxels.reserve(sources.size());
    int downward = 0;
    bool anyWalkable = false;
    for (const NavMeshSource& source : sources) {
        // Pushed in source order, so voxels[s] belongs to sources[s]; Build relies on this when it
        // frees sources. The downward count runs on across all sources.
        input.voxels.push_back(PrepareNavSource(source, input.grid, settings.agentMaxSlope, downward));
        const std::vector<unsigned char>& areas = input.voxels.back().areas;
        anyWalkable = anyWalkable || std::find(areas.begin(), areas.end(), RC_WALKABLE_AREA) != areas.end();
    }
    if (!anyWalkable) {
        std::string message = std::string(NavMesh::kNothingWalkable) + " (no triangle faces up within " +
                              DescribeNumber(settings.agentMaxSlope) + " degrees";
        if (downward > 0) message += "; " + std::to_string(downward) + " face down: check their winding";
        return NavBuildError(message + ")");
    }
    return input;
}

// Reported once all tiles have been made without a polygon, whereas PrepareBuild has already ruled
// out input with no triangle of walkable slope.
Error NothingWideEnough(const NavMeshSettings& settings) {
    return NavBuildError(std::string(NavMesh::kNothingWalkable) + " (no walkable area is wide enough for an agent of radius " +
                         DescribeNumber(settings.agentRadius) + " m and height " + DescribeNumber(settings.agentHeight) +
                         " m)");
}

// Compares floats exactly: an unchanged box yields the same grid again, while the slightest shift
// of it moves the tile borders and calls for a full rebuild.
bool SameLayout(const NavGrid& a, const NavGrid& b) {
    return std::equal(a.bmin, a.bmin + 3, b.bmin) && std::equal(a.bmax, a.bmax + 3, b.bmax) && a.tilesX == b.tilesX &&
           a.tilesZ == b.tilesZ && a.tileWidth == b.tileWidth && a.tileDepth == b.tileDepth;
}

}  // namespace

// `release`, when given, is `sources` itself: each source is freed once the last tile it
// reaches is built.
Result<NavMesh> NavMesh::Build(const std::vector<NavMeshSource>& sources, const NavMeshSettings& settings,
                               std::vector<NavMeshSource>* release) {
    const ReturnFreedPages returnPages;  // first made, last gone: after every field is freed
    Result<BuildInput> input = PrepareBuild(sources, settings);
    if (!input) return Error{input.ErrorText()};
    const NavGrid& grid = input->grid;
    const std::vector<NavVoxelSource>& voxels = input->voxels;

    auto impl = std::make_unique<Impl>();
    impl->settings = settings;
    // A copy, since the prepared input is gone when this function returns while queries and
    // updates still need the layout.
    impl->grid = grid;
    if (Status status = impl->CreateMesh(); !status) return Error{status.ErrorText()};
    // Both loops must run upwards. A source reaching tiles x 1 to 2 and z 0 to 1 is then last
    // needed at (2, 1), its highest corner, which is the tile the release test below waits for.
    for (int tileZ = 0; tileZ < grid.tilesZ; ++tileZ) {
        for (int tileX = 0; tileX < grid.tilesX; ++tileX) {
            if (Status status = impl->BuildTile(voxels, tileX, tileZ); !status) return Error{status.ErrorText()};
            if (!release) continue;
            for (size_t s = 0; s < voxels.size(); ++s)
                if (voxels[s].tileX1 == tileX && voxels[s].tileZ1 == tileZ) (*release)[s] = NavMeshSource();
        }
    }
    // Tested before the bounds are taken, which need at least one polygon.
    if (impl->polygonCount == 0) return NothingWideEnough(settings);
    impl->UpdateBounds();
    return NavMesh(std::move(impl));
}

// Returns how many tiles were rebuilt, 0 when nothing changed. The settings are those of the
// original build. Locations found earlier may hold ids of polygons that have been replaced, so
// points should be located again afterwards.
Result<int> NavMesh::Update(const std::vector<NavMeshSource>& sources) {
    const ReturnFreedPages returnPages;
    Impl& impl = *m_impl;
    Result<BuildInput> input = PrepareBuild(sources, impl.settings);
    if (!input) return Error{input.ErrorText()};
    if (!SameLayout(input->grid, impl.grid)) {
        // The geometry's box changed: the tiles lie elsewhere, so all are built again.
        Result<NavMesh> rebuilt = Build(sources, impl.settings);
        // The new mesh is complete before it replaces this one, so a failed rebuild keeps the old
        // mesh usable.
        if (!rebuilt) return Error{rebuilt.ErrorText()};
        *this = std::move(rebuilt.Value());
        // Read through m_impl because the assignment has destroyed the Impl that the local
        // reference was bound to. This counts the whole grid, empty tiles included, unlike
        // TileCount().
        return m_impl->grid.TileCount();
    }
    int rebuiltTiles = 0;
    for (int tileZ = 0; tileZ < impl.grid.tilesZ; ++tileZ) {
        for (int tileX = 0; tileX < impl.grid.tilesX; ++tileX) {
            const uint64_t content = TileContent(input->voxels, tileX, tileZ);
            // When a source moves from one tile to another, both digests change: one tile loses
            // its content and the other gains it, so both are rebuilt.
            if (content == impl.tiles[static_cast<size_t>(tileZ * impl.grid.tilesX + tileX)].content) continue;
            if (Status status = impl.BuildTile(input->voxels, tileX, tileZ); !status) return Error{status.ErrorText()};
            ++rebuiltTiles;
        }
    }
    if (impl.polygonCount == 0) return NothingWideEnough(impl.settings);
    // Recomputed over all tiles rather than just widened, because a replaced tile may have shrunk
    // the box.
    impl.UpdateBounds();
    return rebuiltTiles;
}

const NavMeshSettings& NavMesh::Settings() const { return m_impl->settings; }
int NavMesh::PolygonCount() const { return m_impl->polygonCount; }
// Counts tiles that hold polygons, which can be fewer than the grid has.
int NavMesh::TileCount() const {
    return static_cast<int>(std::count_if(m_impl->tiles.begin(), m_impl->tiles.end(),
                                          [](const Impl::TileExtent& tile) { return tile.polygons > 0; }));
}
Vec3 NavMesh::BoundsMin() const { return m_impl->boundsMin; }
Vec3 NavMesh::BoundsMax() const { return m_impl->boundsMax; }

// Returns a location that is not valid when the point isn't finite or nothing lies within the box.
NavMeshLocation NavMesh::Locate(Vec3 point, Vec3 halfExtents) const {
    NavMeshLocation location;
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return location;
    dtPolyRef ref = 0;
    float nearest[3];
    const dtStatus status = m_impl->query->findNearestPoly(&point.x, &halfExtents.x, &m_impl->filter, &ref, nearest);
    if (dtStatusFailed(status) || ref == 0) return location;
    // Candidates are polygons whose bounding boxes touch the search box, so the nearest
    // point of one may still lie outside it.
    const Vec3 found(nearest[0], nearest[1], nearest[2]);
    const Vec3 offset = glm::abs(found - point);
    const Vec3 slack = halfExtents + Vec3(1e-4f);
    // Tested per axis, with a little slack for rounding. With a half extent of 2, a nearest point
    // 2.5 away along x is turned down even though its polygon's bounding box touched the search
    // box.
    if (offset.x > slack.x || offset.y > slack.y || offset.z > slack.z) return location;
    location.polygon = ref;
    location.position = found;
    return location;
}

NavMeshLocation NavMesh::Locate(Vec3 point) const {
    // Searches 2 m to each side and one agent height up and down.
    return Locate(point, Vec3(2.0f, m_impl->settings.agentHeight, 2.0f));
}

bool NavMesh::SamplePosition(Vec3 point, float maxDistance, NavMeshHit& hit) const {
    if (!(maxDistance >= 0.0f)) return false;
    const NavMeshLocation found = Locate(point, Vec3(maxDistance));
    if (!found.Valid()) return false;
    const float distance = glm::length(found.position - point);
    // The search box is a cube, whose corners lie beyond the radius: with a maximum of 1, an
    // offset of (0.8, 0.8, 0) fits the box but is 1.13 away. The hit is written only on success.
    if (distance > maxDistance) return false;
    hit.position = found.position;
    hit.distance = distance;
    return true;
}

NavPath NavMesh::FindPath(const NavMeshLocation& from, const NavMeshLocation& to) const {
    NavPath path;
    if (!from.Valid() || !to.Valid()) return path;
    const dtNavMeshQuery& query = *m_impl->query;
    // A positive count means polys already holds the corridor, and the search is skipped.
    // Otherwise findPath overwrites both the buffer and the count.
    int polyCount = m_impl->StraightCorridor(from, to);
    const bool straight = polyCount > 0;
    dtStatus status = DT_SUCCESS;
    if (!straight)
        status = query.findPath(from.polygon, to.polygon, &from.position.x, &to.position.x, &m_impl->filter,
                                m_impl->polys.data(), &polyCount, kMaxPathPolys);
    if (dtStatusFailed(status) || polyCount == 0) return path;
    // A partial corridor ends in the polygon nearest the goal: aim at its closest point.
    Vec3 end = to.position;
    // A straight corridor may rightly end in the polygon across a seam from the goal's, so it must
    // not be judged by comparing ids.
    const bool partial = !straight && m_impl->polys[static_cast<size_t>(polyCount - 1)] != to.polygon;
    if (partial) {
        float closest[3];
        if (dtStatusFailed(query.closestPointOnPoly(m_impl->polys[static_cast<size_t>(polyCount - 1)], &to.position.x,
                                                    closest, nullptr)))
            return path;
        end = Vec3(closest[0], closest[1], closest[2]);
    }
    int cornerCount = 0;
    if (dtStatusFailed(query.findStraightPath(&from.position.x, &end.x, m_impl->polys.data(), polyCount,
                                              m_impl->corners.data(), nullptr, nullptr, &cornerCount, kMaxCorners)))
        return path;
    path.corners.reserve(static_cast<size_t>(cornerCount));
    // Corners (0, 0, 0), (5, 0, 0) and (10, 0, 0) come out as two: the third finds the second on
    // the line from the first and takes its place. At least two corners must be stored for that
    // test.
    for (int i = 0; i < cornerCount; ++i) {
        const Vec3 corner(m_impl->corners[static_cast<size_t>(i) * 3], m_impl->corners[static_cast<size_t>(i) * 3 + 1],
                          m_impl->corners[static_cast<size_t>(i) * 3 + 2]);
        // A way that runs through a tile's corner turns there by nothing: not a corner.
        if (path.corners.size() >= 2 && OnSegment(path.corners[path.corners.size() - 2], corner, path.corners.back()))
            path.corners.back() = corner;
        else
            path.corners.push_back(corner);
    }
    path.status = partial || (status & DT_PARTIAL_RESULT) ? NavPathStatus::Partial : NavPathStatus::Complete;
    return path;
}

// If either point can't be located, its location is not valid and the path comes back without
// corners.
NavPath NavMesh::FindPath(Vec3 from, Vec3 to) const { return FindPath(Locate(from), Locate(to)); }

// Polygon 0 is Detour's null reference. The query looks at x and z and fails when they fall
// outside the polygon, which callers have to expect at edges.
bool NavMesh::SurfaceHeight(uint32_t polygon, Vec3 position, float& height) const {
    return polygon != 0 && dtStatusSucceed(m_impl->query->getPolyHeight(polygon, &position.x, &height));
}

// Walls stop or deflect the move, so the result may fall short of the target. A failed move
// returns the starting location unchanged.
NavMeshLocation NavMesh::MoveAlongSurface(const NavMeshLocation& from, Vec3 target) const {
    if (!from.Valid()) return from;
    dtPolyRef visited[kMaxVisited];
    int visitedCount = 0;
    float result[3];
    const dtStatus status = m_impl->query->moveAlongSurface(from.polygon, &from.position.x, &target.x, &m_impl->filter,
                                                            result, visited, &visitedCount, kMaxVisited);
    if (dtStatusFailed(status) || visitedCount == 0) return from;
    NavMeshLocation moved;
    // Detour lists the polygons in the order they were entered, so the last one holds the end
    // point.
    moved.polygon = visited[visitedCount - 1];
    moved.position = Vec3(result[0], result[1], result[2]);
    float height = 0.0f;
    // moveAlongSurface does not put its result on the surface, so the height is looked up
    // separately.
    if (SurfaceHeight(moved.polygon, moved.position, height)) {
        moved.position.y = height;
    } else {
        // Right on an edge the height query can miss by a rounding error.
        float closest[3];
        if (dtStatusSucceed(m_impl->query->closestPointOnPoly(moved.polygon, result, closest, nullptr)))
            moved.position.y = closest[1];
    }
    return moved;
}

// True means the way is blocked. A start that is off the mesh, or a query that fails, counts as
// blocked at distance 0.
bool NavMesh::Raycast(Vec3 from, Vec3 to, NavMeshHit& hit) const {
    const NavMeshLocation start = Locate(from);
    if (!start.Valid()) {
        hit.position = from;
        hit.distance = 0.0f;
        return true;
    }
    float t = 0.0f;
    float normal[3];
    int count = 0;
    const dtStatus status = m_impl->query->raycast(start.polygon, &start.position.x, &to.x, &m_impl->filter, &t, normal,
                                                   m_impl->polys.data(), &count, kMaxPathPolys);
    if (dtStatusFailed(status)) {
        hit.position = start.position;
        hit.distance = 0.0f;
        return true;
    }
    // An unhindered ray has t at the largest float, so this covers it.
    if (t > 1.0f) return false;
    // From x = 0 to x = 10 with t = 0.4, the hit is at x = 4. Its height comes from the straight
    // line at first and is then replaced by that of the last polygon crossed, if the lookup
    // succeeds.
    hit.position = start.position + (to - start.position) * t;
    if (count > 0) {
        float height = 0.0f;
        if (SurfaceHeight(m_impl->polys[static_cast<size_t>(count - 1)], hit.position, height)) hit.position.y = height;
    }
    // Measured after the height is corrected, and from the start as placed on the mesh rather than
    // from the point passed in.
    hit.distance = glm::length(hit.position - start.position);
    return true;
}

}  // namespace engine
