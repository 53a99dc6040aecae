#pragma once
// A square grid of terrain heights and the surface through them. The surface is made of
// two triangles per grid cell, split along the same diagonal as the terrain's mesh, so a
// height read here is the height the mesh is drawn at and the collider stands at.

#include <vector>

#include "engine/core/result.h"
#include "engine/math/types.h"

namespace engine {

class Texture;

/// A circle of ground levelled to one height (a yard, a road, a building's plot). The
/// ground blends back to the rolling surface over `blend` metres beyond the radius.
struct FlatArea {
    Vec2 center{0.0f};  // metres in the field's space (x, z)
    float radius = 10.0f;
    float height = 0.0f;  // metres
    float blend = 8.0f;
};

/// How rolling ground is generated: fractal gradient noise of `octaves` layers, the
/// largest hills `featureSize` metres across, heights from 0 to `height` metres.
struct HeightNoise {
    int seed = 1;
    float featureSize = 60.0f;
    int octaves = 4;
    float height = 10.0f;
};

class HeightField {
public:
    /// A flat field at height 0.
    HeightField() = default;
    /// `resolution` samples a side (at least 2) spanning `size` metres; `heights` holds
    /// resolution² heights in metres, rows along +z. Bad sizes give a flat 2 x 2 field.
    HeightField(int resolution, float size, std::vector<float> heights);

    static HeightField Generate(int resolution, float size, const HeightNoise& noise,
                                const std::vector<FlatArea>& flats = {});
    /// Heights from a grey image (black 0, white `height` metres), one pixel a sample,
    /// the image's bottom row at z = 0; an error says why the image cannot be used.
    static Result<HeightField> FromImage(const Texture& image, float size, float height);

    int Resolution() const { return m_resolution; }
    float Size() const { return m_size; }
    /// Metres between two samples.
    float Spacing() const { return m_size / static_cast<float>(m_resolution - 1); }
    float Sample(int x, int z) const;
    /// Height of the surface at (x, z) metres in the field's space, clamped to its edges.
    float HeightAt(float x, float z) const;
    /// Upward unit normal of the surface at (x, z).
    Vec3 NormalAt(float x, float z) const;
    /// Normal at a sample, from its neighbours (smooth, for lighting and texture blending).
    Vec3 SampleNormal(int x, int z) const;
    /// Levels the ground under each area (blending back to the ground around it).
    void Flatten(const std::vector<FlatArea>& flats);

private:
    int m_resolution = 2;
    float m_size = 1.0f;
    std::vector<float> m_heights = std::vector<float>(4, 0.0f);
};

}  // namespace engine
