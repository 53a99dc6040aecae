#pragma once
// The voxel side of a navigation mesh build: the grid of tiles the geometry is cut into,
// and the packed polygons of one tile. Tiles are built one after the other, so only one
// tile's voxel fields are in memory at a time. Each tile is voxelised with a border of
// cells around it: the walls and ledges near a seam then look the same from both sides,
// and the polygons of neighbouring tiles meet edge to edge along it.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/result.h"
#include "engine/math/types.h"
#include "engine/navigation/nav_mesh.h"

namespace engine {

/// One piece of geometry ready for voxelising: its triangles, the area of each, its box
/// and the range of tiles it reaches (border included).
struct NavVoxelSource {
    const NavMeshSource* source = nullptr;
    std::vector<unsigned char> areas;
    Vec3 lo{0.0f}, hi{0.0f};
    /// A digest of the triangles and their kind: equal digests, same geometry.
    uint64_t content = 0;
    int tileX0 = 0, tileZ0 = 0, tileX1 = -1, tileZ1 = -1;
    bool Reaches(int tileX, int tileZ) const {
        return tileX >= tileX0 && tileX <= tileX1 && tileZ >= tileZ0 && tileZ <= tileZ1;
    }
};

/// Where the tiles lie. Every tile shares the grid's vertical origin, so heights agree
/// at the seams.
struct NavGrid {
    float bmin[3] = {0, 0, 0};
    float bmax[3] = {0, 0, 0};
    float cellSize = 0, cellHeight = 0;
    /// The vertical grid starts this much below a multiple of the cell height.
    float gridBias = 0;
    /// Cells across one tile (x) and deep (z), and the tile counts.
    int tileWidth = 0, tileDepth = 0, tilesX = 0, tilesZ = 0;
    /// Cells of border voxelised around each tile (none when one tile holds everything).
    int borderCells = 0;
    int walkableHeight = 0, walkableClimb = 0, walkableRadius = 0;
    /// Bits of a polygon id that number the polygon within its tile.
    int polygonBits = 0;

    int TileCount() const { return tilesX * tilesZ; }
    float TileSpanX() const { return static_cast<float>(tileWidth) * cellSize; }
    float TileSpanZ() const { return static_cast<float>(tileDepth) * cellSize; }
};

/// Plans the tiles for geometry within [lo, hi]; fails when it would take too many.
Result<NavGrid> PlanNavGrid(Vec3 lo, Vec3 hi, const NavMeshSettings& settings);

/// Marks the walkable triangles of `source` and the tiles it reaches. `downward` counts
/// faces that would be walkable but for their winding.
NavVoxelSource PrepareNavSource(const NavMeshSource& source, const NavGrid& grid, float agentMaxSlope, int& downward);

struct DetourDataDeleter {
    void operator()(unsigned char* p) const;
};

/// The packed polygons of one tile, as the tiled mesh takes them.
struct NavTileData {
    std::unique_ptr<unsigned char, DetourDataDeleter> bytes;
    int size = 0;
    int polygons = 0;
    /// Box of the tile's polygon corners.
    Vec3 lo{0.0f}, hi{0.0f};
};

/// Builds tile (tileX, tileZ) from the sources that reach it; no bytes when nothing in
/// it is walkable.
Result<NavTileData> BuildNavTile(const NavGrid& grid, const NavMeshSettings& settings,
                                 const std::vector<NavVoxelSource>& sources, int tileX, int tileZ);

}  // namespace engine
