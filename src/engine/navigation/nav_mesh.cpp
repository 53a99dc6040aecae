#include "engine/navigation/nav_mesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <RecastAlloc.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <limits>
#include <string>
#include <utility>

#include "engine/math/scalar.h"

namespace engine {
namespace {

constexpr unsigned short kWalkableFlag = 1;
constexpr int kMaxVertsPerPoly = 6;
constexpr int kMaxQueryNodes = 4096;
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;
constexpr int kMaxVisited = 16;
// Regions smaller than this (square metres) are merged into a neighbour when they can be.
constexpr float kMergeRegionArea = 25.0f;
// Beyond this the grid would take gigabytes; the caller should raise the cell size.
constexpr long long kMaxGridCells = 64LL * 1024 * 1024;

static_assert(sizeof(dtPolyRef) == sizeof(uint32_t), "polygon ids are kept as 32 bits");

// Keeps the library's error lines so a failed build can say why.
class BuildContext : public rcContext {
public:
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string errors;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category != RC_LOG_ERROR) return;
        if (!errors.empty()) errors += "; ";
        errors.append(msg, static_cast<size_t>(len));
    }
};

struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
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

Error Fail(std::string message) { return Error{"navigation mesh: " + std::move(message)}; }

std::string Describe(float value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

Status CheckSettings(const NavMeshSettings& s) {
    const std::pair<const char*, float> positive[] = {
        {"agentRadius", s.agentRadius}, {"agentHeight", s.agentHeight}, {"cellSize", s.cellSize},
        {"cellHeight", s.cellHeight}};
    for (const auto& [name, value] : positive)
        if (!(value > 0.0f) || !std::isfinite(value))
            return Fail(std::string(name) + " must be a positive number (got " + Describe(value) + ")");
    if (!(s.agentMaxClimb >= 0.0f) || !std::isfinite(s.agentMaxClimb))
        return Fail("agentMaxClimb must be zero or more (got " + Describe(s.agentMaxClimb) + ")");
    if (!(s.agentMaxSlope >= 0.0f && s.agentMaxSlope < 90.0f))
        return Fail("agentMaxSlope must lie in [0, 90) degrees (got " + Describe(s.agentMaxSlope) + ")");
    if (!(s.minRegionArea >= 0.0f) || !std::isfinite(s.minRegionArea))
        return Fail("minRegionArea must be zero or more (got " + Describe(s.minRegionArea) + ")");
    return {};
}

Status CheckSource(const NavMeshSource& source, size_t sourceIndex, size_t sourceCount) {
    const std::string where = sourceCount > 1 ? "source " + std::to_string(sourceIndex) + ": " : std::string();
    if (source.indices.size() % 3 != 0)
        return Fail(where + "index count " + std::to_string(source.indices.size()) + " is not a multiple of 3");
    for (size_t i = 0; i < source.vertices.size(); ++i) {
        const Vec3& v = source.vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return Fail(where + "vertex " + std::to_string(i) + " is not a finite point");
    }
    for (size_t i = 0; i < source.indices.size(); ++i) {
        const int index = source.indices[i];
        if (index < 0 || static_cast<size_t>(index) >= source.vertices.size())
            return Fail(where + "triangle " + std::to_string(i / 3) + " refers to vertex " + std::to_string(index) +
                        ", but there are " + std::to_string(source.vertices.size()) + " vertices");
    }
    return {};
}

// Walkable when the face normal points up within the slope limit; a downward or
// degenerate face never is (the library's own marking would accept neither either, but
// says nothing about why).
void MarkAreas(const NavMeshSource& source, float minUpDot, std::vector<unsigned char>& areas, int& downward) {
    const size_t count = source.indices.size() / 3;
    areas.assign(count, RC_NULL_AREA);
    for (size_t t = 0; t < count; ++t) {
        const Vec3& a = source.vertices[static_cast<size_t>(source.indices[t * 3])];
        const Vec3& b = source.vertices[static_cast<size_t>(source.indices[t * 3 + 1])];
        const Vec3& c = source.vertices[static_cast<size_t>(source.indices[t * 3 + 2])];
        const Vec3 n = glm::cross(b - a, c - a);
        const float length = glm::length(n);
        if (length <= 1e-12f) continue;
        const float up = n.y / length;
        if (up > minUpDot) areas[t] = RC_WALKABLE_AREA;
        else if (up < -minUpDot) ++downward;
    }
}

bool Rasterize(BuildContext& ctx, const NavMeshSource& source, const std::vector<unsigned char>& areas,
               rcHeightfield& hf, int mergeThreshold) {
    return rcRasterizeTriangles(&ctx, &source.vertices[0].x, static_cast<int>(source.vertices.size()),
                                source.indices.data(), areas.data(), static_cast<int>(areas.size()), hf,
                                mergeThreshold);
}

// A convex solid is rasterised on its own, then each of its columns goes into the main
// field as one span from its lowest to its highest point: rasterising only the surface
// would leave the inside hollow, and the floor under a crate would count as walkable.
bool RasterizeSolid(BuildContext& ctx, const NavMeshSource& source, const std::vector<unsigned char>& areas,
                    rcHeightfield& hf, int mergeThreshold) {
    Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const int index : source.indices) {
        lo = glm::min(lo, source.vertices[static_cast<size_t>(index)]);
        hi = glm::max(hi, source.vertices[static_cast<size_t>(index)]);
    }
    const int x0 = std::clamp(static_cast<int>(std::floor((lo.x - hf.bmin[0]) / hf.cs)) - 1, 0, hf.width - 1);
    const int z0 = std::clamp(static_cast<int>(std::floor((lo.z - hf.bmin[2]) / hf.cs)) - 1, 0, hf.height - 1);
    const int x1 = std::clamp(static_cast<int>(std::ceil((hi.x - hf.bmin[0]) / hf.cs)) + 1, x0 + 1, hf.width);
    const int z1 = std::clamp(static_cast<int>(std::ceil((hi.z - hf.bmin[2]) / hf.cs)) + 1, z0 + 1, hf.height);
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> local(rcAllocHeightfield());
    if (!local) return false;
    // Same grid as the main field, offset by whole cells, so the spans line up.
    const float bmin[3] = {hf.bmin[0] + static_cast<float>(x0) * hf.cs, hf.bmin[1], hf.bmin[2] + static_cast<float>(z0) * hf.cs};
    const float bmax[3] = {hf.bmin[0] + static_cast<float>(x1) * hf.cs, hf.bmax[1], hf.bmin[2] + static_cast<float>(z1) * hf.cs};
    const int width = x1 - x0, depth = z1 - z0;
    if (!rcCreateHeightfield(&ctx, *local, width, depth, bmin, bmax, hf.cs, hf.ch)) return false;
    if (!Rasterize(ctx, source, areas, *local, mergeThreshold)) return false;
    for (int z = 0; z < depth; ++z) {
        for (int x = 0; x < width; ++x) {
            const rcSpan* span = local->spans[x + z * width];
            if (!span) continue;
            unsigned int smin = span->smin, smax = span->smax;
            unsigned char area = static_cast<unsigned char>(span->area);
            for (; span; span = span->next) {
                smin = std::min<unsigned int>(smin, span->smin);
                if (span->smax >= smax) {
                    smax = span->smax;
                    area = static_cast<unsigned char>(span->area);
                }
            }
            if (!rcAddSpan(&ctx, hf, x0 + x, z0 + z, static_cast<unsigned short>(smin),
                           static_cast<unsigned short>(smax), area, mergeThreshold))
                return false;
        }
    }
    return true;
}

}  // namespace

float NavPath::Length() const {
    float length = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i) length += glm::length(corners[i] - corners[i - 1]);
    return length;
}

struct NavMesh::Impl {
    NavMeshSettings settings;
    std::unique_ptr<dtNavMesh, DetourMeshDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    dtQueryFilter filter;
    int polygonCount = 0;
    Vec3 boundsMin{0.0f}, boundsMax{0.0f};
    // Scratch space of the queries (one mesh serves one thread).
    mutable std::vector<dtPolyRef> polys = std::vector<dtPolyRef>(kMaxPathPolys);
    mutable std::vector<float> corners = std::vector<float>(kMaxCorners * 3);
};

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
NavMesh::NavMesh(NavMesh&&) noexcept = default;
NavMesh& NavMesh::operator=(NavMesh&&) noexcept = default;
NavMesh::~NavMesh() = default;

Result<NavMesh> NavMesh::Build(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                               const NavMeshSettings& settings) {
    std::vector<NavMeshSource> sources(1);
    sources[0].vertices = vertices;
    sources[0].indices = indices;
    return Build(std::move(sources), settings);
}

Result<NavMesh> NavMesh::Build(const std::vector<NavMeshSource>& sources, const NavMeshSettings& settings) {
    return Build(sources, settings, nullptr);
}

Result<NavMesh> NavMesh::Build(std::vector<NavMeshSource>&& sources, const NavMeshSettings& settings) {
    return Build(sources, settings, &sources);
}

// `release`, when given, is `sources` itself: freed once they are in the voxel grid.
Result<NavMesh> NavMesh::Build(const std::vector<NavMeshSource>& sources, const NavMeshSettings& settings,
                               std::vector<NavMeshSource>* release) {
    const ReturnFreedPages returnPages;  // first made, last gone: after every field is freed
    if (Status status = CheckSettings(settings); !status) return Error{status.ErrorText()};
    Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    size_t triangleCount = 0;
    for (size_t s = 0; s < sources.size(); ++s) {
        if (Status status = CheckSource(sources[s], s, sources.size()); !status) return Error{status.ErrorText()};
        for (const int index : sources[s].indices) {
            lo = glm::min(lo, sources[s].vertices[static_cast<size_t>(index)]);
            hi = glm::max(hi, sources[s].vertices[static_cast<size_t>(index)]);
        }
        triangleCount += sources[s].indices.size() / 3;
    }
    if (triangleCount == 0) return Fail(std::string(kNothingWalkable) + " (no triangles)");

    const float cs = settings.cellSize, ch = settings.cellHeight;
    const int walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / ch));
    const int walkableClimb = static_cast<int>(std::floor(settings.agentMaxClimb / ch));
    const int walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cs));

    // The vertical grid starts a hair below a multiple of the cell height: a floor at a
    // round height then lies just inside a cell, and the surface lands back on it exactly
    // once the one-cell lift of the voxel tops is taken off (below).
    const float gridBias = ch * 0.01f;
    float bmin[3] = {lo.x, std::floor(lo.y / ch) * ch - gridBias, lo.z};
    float bmax[3] = {hi.x, hi.y + ch, hi.z};
    int gridWidth = 0, gridDepth = 0;
    rcCalcGridSize(bmin, bmax, cs, &gridWidth, &gridDepth);
    gridWidth = std::max(gridWidth, 1);
    gridDepth = std::max(gridDepth, 1);
    if (static_cast<long long>(gridWidth) * gridDepth > kMaxGridCells)
        return Fail("the geometry spans " + std::to_string(gridWidth) + " x " + std::to_string(gridDepth) +
                    " cells of " + Describe(cs) + " m; raise cellSize");
    if ((bmax[1] - bmin[1]) / ch >= static_cast<float>(RC_SPAN_MAX_HEIGHT))
        return Fail("the geometry is " + Describe(hi.y - lo.y) + " m tall, more than " +
                    Describe(static_cast<float>(RC_SPAN_MAX_HEIGHT) * ch) + " m of " + Describe(ch) +
                    " m cells; raise cellHeight");

    BuildContext ctx;
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, gridWidth, gridDepth, bmin, bmax, cs, ch))
        return Fail("could not allocate the voxel grid: " + ctx.errors);

    const float minUpDot = std::cos(settings.agentMaxSlope * kDeg2Rad);
    std::vector<unsigned char> areas;
    int downward = 0;
    bool anyWalkable = false;
    for (const NavMeshSource& source : sources) {
        if (source.indices.empty()) continue;
        MarkAreas(source, minUpDot, areas, downward);
        anyWalkable = anyWalkable || std::find(areas.begin(), areas.end(), RC_WALKABLE_AREA) != areas.end();
        const bool ok = source.convexSolid ? RasterizeSolid(ctx, source, areas, *solid, walkableClimb)
                                           : Rasterize(ctx, source, areas, *solid, walkableClimb);
        if (!ok) return Fail("rasterising failed: " + ctx.errors);
    }
    if (release) std::vector<NavMeshSource>().swap(*release);
    if (!anyWalkable) {
        std::string message = std::string(kNothingWalkable) + " (no triangle faces up within " +
                              Describe(settings.agentMaxSlope) + " degrees";
        if (downward > 0) message += "; " + std::to_string(downward) + " face down: check their winding";
        return Fail(message + ")");
    }

    rcFilterLowHangingWalkableObstacles(&ctx, walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, walkableHeight, walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, walkableHeight, walkableClimb, *solid, *chf))
        return Fail("could not build the compact voxel field: " + ctx.errors);
    solid.reset();
    if (!rcErodeWalkableArea(&ctx, walkableRadius, *chf)) return Fail("erosion failed: " + ctx.errors);
    if (!rcBuildDistanceField(&ctx, *chf)) return Fail("distance field failed: " + ctx.errors);
    const int minRegion = static_cast<int>(std::ceil(settings.minRegionArea / (cs * cs)));
    const int mergeRegion = static_cast<int>(std::ceil(kMergeRegionArea / (cs * cs)));
    if (!rcBuildRegions(&ctx, *chf, 0, minRegion, mergeRegion)) return Fail("regions failed: " + ctx.errors);
    // The distance field only seeds the regions; the later stages read the regions.
    rcFree(chf->dist);
    chf->dist = nullptr;

    std::unique_ptr<rcContourSet, ContourDeleter> contours(rcAllocContourSet());
    const int maxEdgeLength = static_cast<int>(12.0f / cs);
    if (!contours || !rcBuildContours(&ctx, *chf, 1.3f, maxEdgeLength, *contours))
        return Fail("contours failed: " + ctx.errors);
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, kMaxVertsPerPoly, *pmesh))
        return Fail("polygons failed: " + ctx.errors);
    contours.reset();
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cs * 6.0f, ch, *dmesh))
        return Fail("surface detail failed: " + ctx.errors);
    chf.reset();

    if (pmesh->npolys == 0)
        return Fail(std::string(kNothingWalkable) + " (no walkable area is wide enough for an agent of radius " +
                    Describe(settings.agentRadius) + " m and height " + Describe(settings.agentHeight) + " m)");
    if (pmesh->nverts >= 0xffff)
        return Fail("the mesh has " + std::to_string(pmesh->nverts) + " vertices, more than one tile holds; raise cellSize");
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

    // Voxel tops sit one cell above the surface they were rasterised from, and the detail
    // heights one more: take both off so agents stand on the geometry, not above it.
    for (int i = 0; i < dmesh->nverts; ++i) dmesh->verts[i * 3 + 1] -= 2.0f * ch - gridBias;

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentMaxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.bmin[1] -= ch - gridBias;
    params.bmax[1] -= ch - gridBias;
    params.cs = cs;
    params.ch = ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return Fail("could not pack the mesh data");

    auto impl = std::make_unique<Impl>();
    impl->settings = settings;
    impl->mesh.reset(dtAllocNavMesh());
    if (!impl->mesh) {
        dtFree(data);
        return Fail("out of memory");
    }
    if (dtStatusFailed(impl->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return Fail("could not load the mesh data");
    }
    impl->query.reset(dtAllocNavMeshQuery());
    if (!impl->query || dtStatusFailed(impl->query->init(impl->mesh.get(), kMaxQueryNodes)))
        return Fail("could not set up mesh queries");
    impl->filter.setIncludeFlags(kWalkableFlag);
    impl->filter.setExcludeFlags(0);
    impl->polygonCount = pmesh->npolys;
    // The box of the polygons themselves (the voxel field reaches an agent height higher).
    impl->boundsMin = Vec3(std::numeric_limits<float>::max());
    impl->boundsMax = Vec3(std::numeric_limits<float>::lowest());
    for (int i = 0; i < pmesh->nverts; ++i) {
        const unsigned short* v = &pmesh->verts[i * 3];
        const Vec3 point(params.bmin[0] + v[0] * cs, params.bmin[1] + v[1] * ch, params.bmin[2] + v[2] * cs);
        impl->boundsMin = glm::min(impl->boundsMin, point);
        impl->boundsMax = glm::max(impl->boundsMax, point);
    }
    return NavMesh(std::move(impl));
}

const NavMeshSettings& NavMesh::Settings() const { return m_impl->settings; }
int NavMesh::PolygonCount() const { return m_impl->polygonCount; }
Vec3 NavMesh::BoundsMin() const { return m_impl->boundsMin; }
Vec3 NavMesh::BoundsMax() const { return m_impl->boundsMax; }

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
    if (offset.x > slack.x || offset.y > slack.y || offset.z > slack.z) return location;
    location.polygon = ref;
    location.position = found;
    return location;
}

NavMeshLocation NavMesh::Locate(Vec3 point) const {
    return Locate(point, Vec3(2.0f, m_impl->settings.agentHeight, 2.0f));
}

bool NavMesh::SamplePosition(Vec3 point, float maxDistance, NavMeshHit& hit) const {
    if (!(maxDistance >= 0.0f)) return false;
    const NavMeshLocation found = Locate(point, Vec3(maxDistance));
    if (!found.Valid()) return false;
    const float distance = glm::length(found.position - point);
    if (distance > maxDistance) return false;
    hit.position = found.position;
    hit.distance = distance;
    return true;
}

NavPath NavMesh::FindPath(const NavMeshLocation& from, const NavMeshLocation& to) const {
    NavPath path;
    if (!from.Valid() || !to.Valid()) return path;
    const dtNavMeshQuery& query = *m_impl->query;
    int polyCount = 0;
    const dtStatus status = query.findPath(from.polygon, to.polygon, &from.position.x, &to.position.x,
                                           &m_impl->filter, m_impl->polys.data(), &polyCount, kMaxPathPolys);
    if (dtStatusFailed(status) || polyCount == 0) return path;
    // A partial corridor ends in the polygon nearest the goal: aim at its closest point.
    Vec3 end = to.position;
    const bool partial = m_impl->polys[static_cast<size_t>(polyCount - 1)] != to.polygon;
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
    for (int i = 0; i < cornerCount; ++i)
        path.corners.emplace_back(m_impl->corners[static_cast<size_t>(i) * 3], m_impl->corners[static_cast<size_t>(i) * 3 + 1],
                                  m_impl->corners[static_cast<size_t>(i) * 3 + 2]);
    path.status = partial || (status & DT_PARTIAL_RESULT) ? NavPathStatus::Partial : NavPathStatus::Complete;
    return path;
}

NavPath NavMesh::FindPath(Vec3 from, Vec3 to) const { return FindPath(Locate(from), Locate(to)); }

bool NavMesh::SurfaceHeight(uint32_t polygon, Vec3 position, float& height) const {
    return polygon != 0 && dtStatusSucceed(m_impl->query->getPolyHeight(polygon, &position.x, &height));
}

NavMeshLocation NavMesh::MoveAlongSurface(const NavMeshLocation& from, Vec3 target) const {
    if (!from.Valid()) return from;
    dtPolyRef visited[kMaxVisited];
    int visitedCount = 0;
    float result[3];
    const dtStatus status = m_impl->query->moveAlongSurface(from.polygon, &from.position.x, &target.x, &m_impl->filter,
                                                            result, visited, &visitedCount, kMaxVisited);
    if (dtStatusFailed(status) || visitedCount == 0) return from;
    NavMeshLocation moved;
    moved.polygon = visited[visitedCount - 1];
    moved.position = Vec3(result[0], result[1], result[2]);
    float height = 0.0f;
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
    if (t > 1.0f) return false;
    hit.position = start.position + (to - start.position) * t;
    if (count > 0) {
        float height = 0.0f;
        if (SurfaceHeight(m_impl->polys[static_cast<size_t>(count - 1)], hit.position, height)) hit.position.y = height;
    }
    hit.distance = glm::length(hit.position - start.position);
    return true;
}

}  // namespace engine
