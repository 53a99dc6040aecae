#pragma once
// Rolling ground: a height field drawn as a grid of chunk meshes and collided with as the
// same triangles. In its creation step the terrain generates its heights (gradient noise
// with levelled areas, or a grey height-map image), then builds one child object per chunk
// with a mesh, a material that blends grass, dirt and rock by slope and height, and a
// static mesh collider marked as solid ground (bodies under it are pushed back up);
// navigation sees the colliders as walkable ground. The terrain is centred on its
// object: local x and z run from -size/2 to size/2, heights upwards from 0.
// The surface is held once: the chunk meshes drop their vertex data once the GPU holds
// it (and make it again from the height field if read), and the colliders share their
// vertices with the physics world and one index list between chunks of one size.

#include <memory>
#include <vector>

#include "engine/math/types.h"
#include "engine/render/texture_ref.h"
#include "engine/scene/component.h"
#include "engine/terrain/height_field.h"

namespace engine {

class Terrain : public Component {
public:
    /// Side of the square, metres.
    float size = 200.0f;
    /// Samples a side; (resolution - 1) must divide by `chunks` (else it is raised until
    /// it does, with a warning).
    int resolution = 129;
    /// Chunk meshes a side: small chunks let the renderer skip what the camera cannot see.
    int chunks = 4;
    /// Rolling ground, used when no height map is given.
    int seed = 1;
    float featureSize = 60.0f;
    int octaves = 4;
    float height = 10.0f;
    /// Levelled circles: x, z (local metres), radius, height (metres).
    std::vector<Vec4> flatAreas;
    /// Metres over which a levelled circle blends back into the hills.
    float flatBlend = 8.0f;
    /// A square grey image (black 0, white `height` metres) in place of the noise.
    TextureRef heightMap;

    /// The three ground layers and a shared detail map; metres per texture repeat.
    TextureRef grassTexture, dirtTexture, rockTexture, detailTexture;
    float tileSize = 4.0f;
    /// Slopes (degrees) where dirt, then rock, takes over from grass; fractions of
    /// `height` above which rock shows on any slope.
    float dirtSlope = 16.0f;
    float rockSlope = 32.0f;
    float rockHeight = 0.85f;

    /// World height of the ground under a world point (its x and z), or the point's own
    /// height when it lies outside the terrain.
    float HeightAt(const Vec3& worldPoint) const;
    /// Upward unit normal of the ground under a world point, in world space.
    Vec3 NormalAt(const Vec3& worldPoint) const;
    const HeightField& Field() const { return *m_field; }
    /// Blend weights (grass, dirt, rock) for a point of the given slope and height.
    Vec3 LayerWeights(float slopeDegrees, float groundHeight) const;

protected:
    void OnCreate() override;

private:
    void BuildChunks();
    bool m_built = false;
    // Shared with the chunk meshes, which make their data again from it; never changed
    // once built.
    std::shared_ptr<const HeightField> m_field = std::make_shared<const HeightField>();
};

}  // namespace engine
