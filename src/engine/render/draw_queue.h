#pragma once
// The meshes one camera draws in a frame, in the order they are drawn. Culling keeps
// what the camera's layer mask sees, whose bounding sphere touches its frustum and that
// lies within its material's draw distance and is not too small to see, and picks each mesh's shader variant (the
// features its material uses, the point-light loop only where a lamp reaches it, per
// vertex on small surfaces) and the mesh's coarser level where it is small on screen.
// Lamps are chosen as light_choice.h tells. A
// mesh made of parts (a terrain chunk) is culled part by part, each part with the
// splat layers it shows and the lamps that reach it; neighbouring parts that come out
// alike are drawn as one. Lamps whose reach misses the frustum are left out.
// Sorting groups opaque meshes by variant, texture, mesh, material and the lamps that
// reach them, so the renderer changes state as seldom as it can, nearest first within
// a group so the depth test rejects hidden pixels before they are shaded; blended
// meshes go farthest first. Whole copies of one mesh with materials alike but for their
// colour, next to each other after sorting (blended ones too, drawn in their order), are
// marked to be drawn in one instanced call, each copy with its colour.
// Lamps and draws: a surface lit per pixel pays for every lamp it takes at every pixel,
// so copies and neighbouring parts lit per pixel join only when the same lamps reach
// them; lit per vertex a lamp costs a few vertices, so they join while all the lamps
// that reach any of them fit one draw (a lamp out of a surface's reach adds nothing to
// its light). The lists keep their storage from frame to frame; entries point into the
// RenderScene and are valid as long as its gathering is.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/types.h"
#include "engine/render/mesh.h"
#include "engine/render/render_scene.h"

namespace engine {

class Camera;
class Light;
class Material;

/// The six planes of a view-projection, normals inward.
struct Frustum {
    Frustum() = default;
    explicit Frustum(const Mat4& viewProjection);
    /// Whether a sphere lies at least partly inside.
    bool Touches(const Vec3& center, float radius) const;
    std::array<Vec4, 6> planes{};
};

struct QueuedMesh {
    const MeshDraw* draw;
    /// What is drawn: the renderer's mesh, or a coarser level of it where it is small on screen.
    const std::shared_ptr<const Mesh>* mesh;
    float key;       // squared distance from the eye
    uint64_t order;  // shader variant, texture and mesh
    uint64_t look;   // the rest of the material that decides whether copies draw as one
    unsigned variant;
    /// The triangles drawn, their world bounding sphere and world box (the lamps that
    /// reach it).
    MeshSection section;
    Vec3 center;
    float radius;
    MeshBounds box;
    /// After Sort: how many entries from this one on are copies drawn in one instanced
    /// call (1: drawn alone; 0: drawn with an earlier entry), in their order.
    uint32_t copies = 1;
    /// The lamps that reach it, one bit per index into DrawQueue::Lights() (kAllLamps:
    /// more than a mask holds; never instanced). Entries drawn as one (parts merged,
    /// copies) hold the lamps of all of them, the first copy for its run.
    uint64_t lamps = 0;
};
inline constexpr uint64_t kAllLamps = ~uint64_t{0};

/// The mesh shader variant (shaders::MeshFeature bits) a material is drawn with; a
/// splatted one fetches the layers whose channels (bit 0 red, 1 green, 2 blue) show.
unsigned MeshVariantOf(const Material& material, bool pointLights, bool fog, unsigned channels = 7u);

class DrawQueue {
public:
    /// Replaces the lists with `scene`'s meshes that the camera at `eye` with this
    /// view-projection would draw.
    void Cull(const RenderScene& scene, const Camera& camera, const Mat4& viewProjection, const Vec3& eye, bool fog);
    /// Pixels a metre spans one metre from the eye (half the viewport's height over the
    /// tangent of half the field of view): meshes whose bounding sphere would cover less
    /// than kSmallestPixels of radius on screen are left out, so far small props and
    /// soldiers cost nothing. 0 (the default): none is too small.
    void SetPixelScale(float pixelsPerMetreAtOneMetre) { m_pixelScale = pixelsPerMetreAtOneMetre; }
    static constexpr float kSmallestPixels = 0.75f;
    void Sort();

    const std::vector<QueuedMesh>& Opaque() const { return m_opaque; }
    const std::vector<QueuedMesh>& Blended() const { return m_blended; }
    bool Empty() const { return m_opaque.empty() && m_blended.empty(); }
    /// The frustum of the last Cull.
    const engine::Frustum& Frustum() const { return m_frustum; }
    /// The scene's point and spot lights whose reach touches the frustum.
    const LocalLights& Lights() const { return m_lights; }
    /// Of those, the ones a queued mesh is lit by: those of its lamps, or when they are
    /// more than kMaxPointLights, the ones nearest the centre of its box, nearest first.
    /// The first copy of a run answers for the run.
    void LightsOn(const QueuedMesh& queued, std::vector<const RenderScene::LocalLight*>& out) const;
    /// Surfaces whose bounding sphere is at most this radius (metres), or covers fewer
    /// pixels of radius on screen than kVertexLitPixels, or that are cut into triangles
    /// about kFineSpacing metres apart or closer (at least kFineTriangles of them spread
    /// over their bounds, or their part's measured spacing), have their light (sun,
    /// ambient and lamps) and fog distance taken per vertex; the others per pixel.
    static constexpr float kVertexLitRadius = 1.0f;
    static constexpr float kVertexLitPixels = 24.0f;
    static constexpr uint32_t kFineTriangles = 32;
    static constexpr float kFineSpacing = 3.0f;
    /// Whether a surface of this world radius and this many triangles has its lamps summed
    /// per vertex wherever it is seen from (small in the world, or finely cut).
    static bool AlwaysLitPerVertex(float radius, uint32_t triangles);
    /// The same, also per vertex where the part's vertices lie `spacing` metres apart in
    /// the world (Mesh::Part::spacing times the scale) within kFineSpacing.
    static bool AlwaysLitPerVertex(float radius, uint32_t triangles, float spacing);

private:
    /// The per-vertex bit of a lit surface of this radius at this squared distance.
    unsigned LightingBits(float radius, float distance, uint32_t triangles, float spacing) const;
    /// Whether entries of this variant reached by these lamps may be drawn as one.
    static bool MayShareLamps(unsigned variant, uint64_t lamps, uint64_t otherLamps);
    void Queue(const MeshDraw& draw, const std::shared_ptr<const Mesh>& mesh, const Mesh::Part& part, Vec3 center,
               float radius, float distance, bool fog);
    /// The mesh to draw for a whole-mesh draw at this squared distance.
    const std::shared_ptr<const Mesh>& LevelFor(const MeshDraw& draw, float distance) const;
    void MarkCopies(std::vector<QueuedMesh>& list);
    /// Which of the frustum's lamps touch the box (QueuedMesh::lamps).
    uint64_t LampsOnBox(const MeshBounds& box) const;

    std::vector<QueuedMesh> m_opaque, m_blended;
    engine::Frustum m_frustum;
    float m_pixelScale = 0.0f;
    LocalLights m_lights;
    mutable std::vector<std::pair<float, size_t>> m_byDistance;
};

}  // namespace engine
