#pragma once
// The shader variants a scene can draw with, worked out while it loads. A driver may
// compile a variant when it is made and again, for the state it is drawn in, at its
// first draw (Mesa's software rasteriser spends 50 to 400 ms there with an empty
// shader cache): a muzzle flash lighting a wall for the first time would stall play.
// So every mesh renderer and particle system of the running scenes and of the loaded
// templates (what the scenes can copy in later: soldiers, blasts, debris) is taken in,
// active or not, and the list holds one draw per variant each may need:
// - each part of a mesh with its material, without lamps and, where lamps can come
//   (a point or spot light anywhere, muzzle flashes and blasts included), with them;
//   a lit one per vertex and, on surfaces large and coarse enough, per pixel;
// - the same instanced, for meshes of one part that several renderers share or that
//   come from a template (a copy of it may meet another);
// - each particle look (blend and texture).
// Draws that differ in nothing the driver compiles for (variant, blending, textures)
// are listed once.

#include <memory>
#include <vector>

#include "engine/render/particle_renderer.h"

namespace engine {

class Material;
class Mesh;
class SceneObject;
class Texture;

struct WarmUpMesh {
    unsigned variant;  // shaders::MeshFeature bits, kMeshInstanced included
    bool blended;
    std::shared_ptr<const Material> material;
    std::shared_ptr<const Mesh> mesh;
};

struct WarmUpParticles {
    ParticleBlend blend;
    std::shared_ptr<const Texture> texture;  // nullptr: the soft dot
};

class ShaderWarmUp {
public:
    /// Takes in the tree's renderers, lights and particle systems, active or not; a
    /// template's tree can be copied in any number of times.
    void AddTree(const SceneObject& root, bool isTemplate);
    /// Works out the draws, fog on or off as the scene's settings say.
    void Finish(bool fog);
    const std::vector<WarmUpMesh>& Meshes() const { return m_meshes; }
    const std::vector<WarmUpParticles>& Particles() const { return m_particles; }
    /// Whether a listed draw may first come after the scene's first frame: lit by lamps,
    /// of a template unlike the scene's own surfaces, or a particle look. Without one
    /// (the menu), the first frame compiles what the scene needs and a warm-up would
    /// compile it twice, for a longer start and more memory. The scene's own surfaces
    /// count as drawn then, the inactive ones too: they show later mostly in the
    /// variants of those that are shown.
    bool ForeseesLaterDraws() const { return m_foresees; }

private:
    struct Surface {
        std::shared_ptr<const Material> material;
        std::shared_ptr<const Mesh> mesh;
        float scale;  // the largest axis scale of its object
        bool fromTemplate;
    };
    void AddObject(const SceneObject& object, bool isTemplate);
    void AddSurfaceDraws(const Surface& surface, bool fog, bool instanceable);
    void AddMesh(const Surface& surface, unsigned variant, bool onFirstFrame);
    bool AnyDrawAfterFirstFrame() const;

    std::vector<Surface> m_surfaces;
    std::vector<WarmUpMesh> m_meshes;
    std::vector<WarmUpMesh> m_firstFrameMeshes;  // what the first frame draws anyway
    std::vector<WarmUpParticles> m_particles;
    bool m_lamps = false;
    bool m_foresees = false;
};

}  // namespace engine
