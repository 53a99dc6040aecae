#include "engine/navigation/nav_tile_builder.h"

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <RecastAlloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "engine/math/scalar.h"
#include "engine/navigation/nav_build_error.h"

namespace engine {
namespace {

constexpr unsigned short kWalkableFlag = 1;
constexpr int kMaxVertsPerPoly = 6;
// Regions smaller than this (square metres) are merged into a neighbour when they can be.
constexpr float kMergeRegionArea = 25.0f;
// Beyond this the grid would take gigabytes; the caller should raise the cell size.
constexpr long long kMaxGridCells = 64LL * 1024 * 1024;
// Cells of border beyond the agent's radius: the ledge filter and the erosion both read
// neighbours, so a wall just outside the tile must still be seen whole.
constexpr int kExtraBorderCells = 3;
// Cells between the surface's height samples inside a polygon. None lies within half a
// spacing of an edge, so a strip up to a spacing wide along each edge is checked only on
// the edge itself: at 6 cells, triangles hanging from a tile's straight seam over uneven
// ground missed it by 0.2 m. Sampling costs most in large polygons; small tiles keep few.
constexpr float kDetailSampleCells = 3.0f;
// A 32-bit polygon id keeps at least 10 bits for its salt; tiles and polygons share the rest.
constexpr int kTileAndPolygonBits = 22;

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

// FNV-1a over the bytes of the triangles.
uint64_t Digest(const NavMeshSource& source) {
    uint64_t digest = source.convexSolid ? 0x9e3779b97f4a7c15ULL : 1469598103934665603ULL;
    auto add = [&digest](const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) digest = (digest ^ bytes[i]) * 1099511628211ULL;
    };
    add(source.vertices.data(), source.vertices.size() * sizeof(Vec3));
    add(source.indices.data(), source.indices.size() * sizeof(int));
    return digest;
}

int BitsFor(int count) {
    int bits = 0;
    while ((1 << bits) < count) ++bits;
    return bits;
}

bool Rasterize(BuildContext& ctx, const NavVoxelSource& voxel, rcHeightfield& hf, int mergeThreshold) {
    const NavMeshSource& source = *voxel.source;
    return rcRasterizeTriangles(&ctx, &source.vertices[0].x, static_cast<int>(source.vertices.size()),
                                source.indices.data(), voxel.areas.data(), static_cast<int>(voxel.areas.size()), hf,
                                mergeThreshold);
}

// A convex solid is rasterised on its own, then each of its columns goes into the main
// field as one span from its lowest to its highest point: rasterising only the surface
// would leave the inside hollow, and the floor under a crate would count as walkable.
bool RasterizeSolid(BuildContext& ctx, const NavVoxelSource& voxel, rcHeightfield& hf, int mergeThreshold) {
    const Vec3 lo = voxel.lo, hi = voxel.hi;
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
    if (!Rasterize(ctx, voxel, *local, mergeThreshold)) return false;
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

bool Overlaps(const NavVoxelSource& voxel, const rcHeightfield& hf) {
    return voxel.lo.x <= hf.bmax[0] && voxel.hi.x >= hf.bmin[0] && voxel.lo.z <= hf.bmax[2] && voxel.hi.z >= hf.bmin[2];
}

// The voxel field of one tile and its border, with every source that reaches it.
Result<std::unique_ptr<rcHeightfield, HeightfieldDeleter>> VoxeliseTile(BuildContext& ctx, const NavGrid& grid,
                                                                        const std::vector<NavVoxelSource>& sources,
                                                                        int tileX, int tileZ) {
    const float cs = grid.cellSize, border = static_cast<float>(grid.borderCells) * cs;
    const int width = grid.tileWidth + 2 * grid.borderCells, depth = grid.tileDepth + 2 * grid.borderCells;
    float bmin[3] = {grid.bmin[0] + static_cast<float>(tileX) * grid.TileSpanX() - border, grid.bmin[1],
                     grid.bmin[2] + static_cast<float>(tileZ) * grid.TileSpanZ() - border};
    float bmax[3] = {bmin[0] + static_cast<float>(width) * cs, grid.bmax[1], bmin[2] + static_cast<float>(depth) * cs};
    if (grid.TileCount() == 1 && grid.borderCells == 0) std::memcpy(bmax, grid.bmax, sizeof(bmax));
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, width, depth, bmin, bmax, cs, grid.cellHeight))
        return NavBuildError("could not allocate the voxel grid: " + ctx.errors);
    for (const NavVoxelSource& voxel : sources) {
        if (!voxel.Reaches(tileX, tileZ) || !Overlaps(voxel, *solid)) continue;
        const bool ok = voxel.source->convexSolid ? RasterizeSolid(ctx, voxel, *solid, grid.walkableClimb)
                                                  : Rasterize(ctx, voxel, *solid, grid.walkableClimb);
        if (!ok) return NavBuildError("rasterising failed: " + ctx.errors);
    }
    return solid;
}

}  // namespace

void DetourDataDeleter::operator()(unsigned char* p) const { dtFree(p); }

Result<NavGrid> PlanNavGrid(Vec3 lo, Vec3 hi, const NavMeshSettings& settings) {
    NavGrid grid;
    const float cs = settings.cellSize, ch = settings.cellHeight;
    grid.cellSize = cs;
    grid.cellHeight = ch;
    grid.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / ch));
    grid.walkableClimb = static_cast<int>(std::floor(settings.agentMaxClimb / ch));
    grid.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cs));

    // The vertical grid starts a hair below a multiple of the cell height: a floor at a
    // round height then lies just inside a cell, and the surface lands back on it exactly
    // once the one-cell lift of the voxel tops is taken off (see BuildNavTile).
    grid.gridBias = ch * 0.01f;
    const float bmin[3] = {lo.x, std::floor(lo.y / ch) * ch - grid.gridBias, lo.z};
    const float bmax[3] = {hi.x, hi.y + ch, hi.z};
    std::memcpy(grid.bmin, bmin, sizeof(bmin));
    std::memcpy(grid.bmax, bmax, sizeof(bmax));
    int gridWidth = 0, gridDepth = 0;
    rcCalcGridSize(bmin, bmax, cs, &gridWidth, &gridDepth);
    gridWidth = std::max(gridWidth, 1);
    gridDepth = std::max(gridDepth, 1);
    if (static_cast<long long>(gridWidth) * gridDepth > kMaxGridCells)
        return NavBuildError("the geometry spans " + std::to_string(gridWidth) + " x " + std::to_string(gridDepth) +
                             " cells of " + DescribeNumber(cs) + " m; raise cellSize");
    if ((bmax[1] - bmin[1]) / ch >= static_cast<float>(RC_SPAN_MAX_HEIGHT))
        return NavBuildError("the geometry is " + DescribeNumber(hi.y - lo.y) + " m tall, more than " +
                             DescribeNumber(static_cast<float>(RC_SPAN_MAX_HEIGHT) * ch) + " m of " +
                             DescribeNumber(ch) + " m cells; raise cellHeight");

    const int tile = settings.tileCells;
    if (tile == 0 || (tile >= gridWidth && tile >= gridDepth)) {
        // One tile over everything needs no border: nothing lies beyond it.
        grid.tileWidth = gridWidth;
        grid.tileDepth = gridDepth;
        grid.tilesX = grid.tilesZ = 1;
    } else {
        grid.tileWidth = grid.tileDepth = tile;
        grid.tilesX = (gridWidth + tile - 1) / tile;
        grid.tilesZ = (gridDepth + tile - 1) / tile;
        grid.borderCells = grid.walkableRadius + kExtraBorderCells;
    }
    grid.polygonBits = kTileAndPolygonBits - BitsFor(grid.TileCount());
    if (grid.polygonBits < 10)
        return NavBuildError("the geometry takes " + std::to_string(grid.tilesX) + " x " + std::to_string(grid.tilesZ) +
                             " tiles of " + std::to_string(tile) + " cells, more than a mesh holds; raise tileCells");
    return grid;
}

NavVoxelSource PrepareNavSource(const NavMeshSource& source, const NavGrid& grid, float agentMaxSlope, int& downward) {
    NavVoxelSource voxel;
    voxel.source = &source;
    if (source.indices.empty()) return voxel;
    voxel.content = Digest(source);
    voxel.lo = Vec3(std::numeric_limits<float>::max());
    voxel.hi = Vec3(std::numeric_limits<float>::lowest());
    for (const int index : source.indices) {
        voxel.lo = glm::min(voxel.lo, source.vertices[static_cast<size_t>(index)]);
        voxel.hi = glm::max(voxel.hi, source.vertices[static_cast<size_t>(index)]);
    }

    // Walkable when the face normal points up within the slope limit; a downward or
    // degenerate face never is (the library's own marking would accept neither either,
    // but says nothing about why).
    const float minUpDot = std::cos(agentMaxSlope * kDeg2Rad);
    const size_t count = source.indices.size() / 3;
    voxel.areas.assign(count, RC_NULL_AREA);
    for (size_t t = 0; t < count; ++t) {
        const Vec3& a = source.vertices[static_cast<size_t>(source.indices[t * 3])];
        const Vec3& b = source.vertices[static_cast<size_t>(source.indices[t * 3 + 1])];
        const Vec3& c = source.vertices[static_cast<size_t>(source.indices[t * 3 + 2])];
        const Vec3 n = glm::cross(b - a, c - a);
        const float length = glm::length(n);
        if (length <= 1e-12f) continue;
        const float up = n.y / length;
        if (up > minUpDot) voxel.areas[t] = RC_WALKABLE_AREA;
        else if (up < -minUpDot) ++downward;
    }

    // A cell of slack on each side: a tile's field reaches a rounding error past its border.
    const float reach = static_cast<float>(grid.borderCells + 1) * grid.cellSize;
    auto tileOf = [](float at, float origin, float span, int tiles) {
        return std::clamp(static_cast<int>(std::floor((at - origin) / span)), 0, tiles - 1);
    };
    voxel.tileX0 = tileOf(voxel.lo.x - reach, grid.bmin[0], grid.TileSpanX(), grid.tilesX);
    voxel.tileX1 = tileOf(voxel.hi.x + reach, grid.bmin[0], grid.TileSpanX(), grid.tilesX);
    voxel.tileZ0 = tileOf(voxel.lo.z - reach, grid.bmin[2], grid.TileSpanZ(), grid.tilesZ);
    voxel.tileZ1 = tileOf(voxel.hi.z + reach, grid.bmin[2], grid.TileSpanZ(), grid.tilesZ);
    return voxel;
}

Result<NavTileData> BuildNavTile(const NavGrid& grid, const NavMeshSettings& settings,
                                 const std::vector<NavVoxelSource>& sources, int tileX, int tileZ) {
    BuildContext ctx;
    auto voxelised = VoxeliseTile(ctx, grid, sources, tileX, tileZ);
    if (!voxelised) return Error{voxelised.ErrorText()};
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid = std::move(voxelised.Value());
    const float cs = grid.cellSize, ch = grid.cellHeight;

    rcFilterLowHangingWalkableObstacles(&ctx, grid.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, grid.walkableHeight, grid.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, grid.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, grid.walkableHeight, grid.walkableClimb, *solid, *chf))
        return NavBuildError("could not build the compact voxel field: " + ctx.errors);
    solid.reset();
    NavTileData tile;
    if (chf->spanCount == 0) return tile;
    if (!rcErodeWalkableArea(&ctx, grid.walkableRadius, *chf)) return NavBuildError("erosion failed: " + ctx.errors);
    if (!rcBuildDistanceField(&ctx, *chf)) return NavBuildError("distance field failed: " + ctx.errors);
    const int minRegion = static_cast<int>(std::ceil(settings.minRegionArea / (cs * cs)));
    const int mergeRegion = static_cast<int>(std::ceil(kMergeRegionArea / (cs * cs)));
    if (!rcBuildRegions(&ctx, *chf, grid.borderCells, minRegion, mergeRegion))
        return NavBuildError("regions failed: " + ctx.errors);
    // The distance field only seeds the regions; the later stages read the regions.
    rcFree(chf->dist);
    chf->dist = nullptr;

    std::unique_ptr<rcContourSet, ContourDeleter> contours(rcAllocContourSet());
    const int maxEdgeLength = static_cast<int>(12.0f / cs);
    if (!contours || !rcBuildContours(&ctx, *chf, 1.3f, maxEdgeLength, *contours))
        return NavBuildError("contours failed: " + ctx.errors);
    if (contours->nconts == 0) return tile;
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, kMaxVertsPerPoly, *pmesh))
        return NavBuildError("polygons failed: " + ctx.errors);
    contours.reset();
    if (pmesh->npolys == 0) return tile;
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cs * kDetailSampleCells, ch, *dmesh))
        return NavBuildError("surface detail failed: " + ctx.errors);
    chf.reset();

    if (pmesh->nverts >= 0xffff)
        return NavBuildError("a tile has " + std::to_string(pmesh->nverts) +
                             " vertices, more than it holds; lower tileCells or raise cellSize");
    if (pmesh->npolys > (1 << grid.polygonBits))
        return NavBuildError("a tile has " + std::to_string(pmesh->npolys) +
                             " polygons, more than it holds; lower tileCells or raise cellSize");
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

    // Voxel tops sit one cell above the surface they were rasterised from, and the detail
    // heights one more: take both off so agents stand on the geometry, not above it.
    for (int i = 0; i < dmesh->nverts; ++i) dmesh->verts[i * 3 + 1] -= 2.0f * ch - grid.gridBias;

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
    params.tileX = tileX;
    params.tileY = tileZ;
    // The polygons' box without the border (the contours took it off).
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.bmin[1] -= ch - grid.gridBias;
    params.bmax[1] -= ch - grid.gridBias;
    params.cs = cs;
    params.ch = ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    if (!dtCreateNavMeshData(&params, &data, &tile.size)) return NavBuildError("could not pack the mesh data");
    tile.bytes.reset(data);
    tile.polygons = pmesh->npolys;
    tile.lo = Vec3(std::numeric_limits<float>::max());
    tile.hi = Vec3(std::numeric_limits<float>::lowest());
    for (int i = 0; i < pmesh->nverts; ++i) {
        const unsigned short* v = &pmesh->verts[i * 3];
        const Vec3 point(params.bmin[0] + v[0] * cs, params.bmin[1] + v[1] * ch, params.bmin[2] + v[2] * cs);
        tile.lo = glm::min(tile.lo, point);
        tile.hi = glm::max(tile.hi, point);
    }
    return tile;
}

}  // namespace engine
