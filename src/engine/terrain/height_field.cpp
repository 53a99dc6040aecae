/*
 * Keeps a square grid of heights and answers for heights and normals, at grid samples or at points
 * between them. Generate fills the grid from noise and then levels the flat areas, while FromImage
 * fills it from pixels; both hand it to the constructor, which checks it. The array is row by row
 * along z, so sample (x, z) is at z * resolution + x, and every method relies on that layout.
 */
#include "engine/terrain/height_field.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/math/noise.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

constexpr int kMaxResolution = 4097;

// Eases from 0 to 1 with no slope at either end, so a blend starts and stops without a crease:
// 0.25 gives 0.15625, 0.5 gives 0.5.
float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

HeightField::HeightField(int resolution, float size, std::vector<float> heights) {
    const bool usable = resolution >= 2 && resolution <= kMaxResolution && std::isfinite(size) && size > 0.0f &&
                        heights.size() == static_cast<size_t>(resolution) * static_cast<size_t>(resolution);
    // Unusable input is dropped whole and the members keep their defaults.
    if (!usable) return;
    m_resolution = resolution;
    m_size = size;
    m_heights = std::move(heights);
    // One NaN or infinity would spread into every height and normal interpolated from it.
    for (float& h : m_heights)
        if (!std::isfinite(h)) h = 0.0f;
}

HeightField HeightField::Generate(int resolution, float size, const HeightNoise& noise,
                                  const std::vector<FlatArea>& flats) {
    resolution = std::clamp(resolution, 2, kMaxResolution);
    std::vector<float> heights(static_cast<size_t>(resolution) * static_cast<size_t>(resolution));
    // A row of n samples has n - 1 gaps: 5 samples over 100 units lie 25 apart.
    const float spacing = size / static_cast<float>(resolution - 1);
    const int octaves = std::clamp(noise.octaves, 1, 8);
    const float feature = std::max(noise.featureSize, 1.0f);
    // The seed moves the sampling window: the noise itself repeats only every 256 units.
    const float offset = static_cast<float>((noise.seed * 37) % 256) + 0.5f;
    for (int z = 0; z < resolution; ++z) {
        for (int x = 0; x < resolution; ++x) {
            float sum = 0.0f, amplitude = 1.0f, norm = 0.0f, frequency = 1.0f / feature;
            for (int octave = 0; octave < octaves; ++octave) {
                sum += amplitude * PerlinNoise(offset + static_cast<float>(x) * spacing * frequency,
                                               offset * 1.7f + static_cast<float>(z) * spacing * frequency);
                // Dividing by the summed amplitudes keeps the range the same for any octave count;
                // three octaves add up to 1.75.
                norm += amplitude;
                amplitude *= 0.5f;
                frequency *= 2.0f;
            }
            // Noise sits near 0.5; stretch it so the hills use the whole height.
            const float value = std::clamp((sum / norm - 0.5f) * 2.2f + 0.5f, 0.0f, 1.0f);
            // After the stretch a mean of 0.6 becomes 0.72, and means above about 0.727 are cut to
            // 1, so heights stay between 0 and noise.height.
            heights[static_cast<size_t>(z) * static_cast<size_t>(resolution) + static_cast<size_t>(x)] =
                value * noise.height;
        }
    }
    HeightField field(resolution, size, std::move(heights));
    // Must follow the noise, since it blends towards the heights already there.
    field.Flatten(flats);
    return field;
}

Result<HeightField> HeightField::FromImage(const Texture& texture, float size, float height) {
    if (texture.Width() != texture.Height() || texture.Width() < 2 || texture.Width() > kMaxResolution)
        return Error{"a height map must be square, 2 to " + std::to_string(kMaxResolution) + " pixels a side, not " +
                     std::to_string(texture.Width()) + "x" + std::to_string(texture.Height())};
    const int resolution = texture.Width();
    std::vector<float> heights(static_cast<size_t>(resolution) * static_cast<size_t>(resolution));
    const std::vector<uint8_t>& pixels = texture.Pixels();
    // Image rows run top first; the field's rows run along +z from the image's bottom.
    for (int z = 0; z < resolution; ++z)
        for (int x = 0; x < resolution; ++x) {
            // Four bytes a pixel, of which only the first is used. With 3 rows, z = 0 reads image
            // row 2, starting at byte 24.
            const size_t pixel = (static_cast<size_t>(resolution - 1 - z) * static_cast<size_t>(resolution) + x) * 4;
            heights[static_cast<size_t>(z) * static_cast<size_t>(resolution) + static_cast<size_t>(x)] =
                static_cast<float>(pixels[pixel]) / 255.0f * height;
        }
    return HeightField(resolution, size, std::move(heights));
}

float HeightField::Sample(int x, int z) const {
    // Indices past the border repeat the edge sample, which lets SampleNormal ask for neighbours
    // there.
    x = std::clamp(x, 0, m_resolution - 1);
    z = std::clamp(z, 0, m_resolution - 1);
    return m_heights[static_cast<size_t>(z) * static_cast<size_t>(m_resolution) + static_cast<size_t>(x)];
}

float HeightField::HeightAt(float x, float z) const {
    const float spacing = Spacing();
    const float gx = std::clamp(x / spacing, 0.0f, static_cast<float>(m_resolution - 1));
    const float gz = std::clamp(z / spacing, 0.0f, static_cast<float>(m_resolution - 1));
    // On the far edge the last cell is used with a fraction of 1: with 5 samples, gx = 4 gives cx
    // = 3 and fx = 1, so cx + 1 stays on the grid.
    const int cx = std::min(static_cast<int>(gx), m_resolution - 2);
    const int cz = std::min(static_cast<int>(gz), m_resolution - 2);
    const float fx = gx - static_cast<float>(cx), fz = gz - static_cast<float>(cz);
    const float h00 = Sample(cx, cz), h10 = Sample(cx + 1, cz), h01 = Sample(cx, cz + 1), h11 = Sample(cx + 1, cz + 1);
    // The cell is split along its (0,0)-(1,1) diagonal, as the mesh is.
    if (fx >= fz) return h00 + (h10 - h00) * fx + (h11 - h10) * fz;
    // On the diagonal, where fx equals fz, both formulas give h00 + (h11 - h00) * fx, so the
    // halves meet without a step.
    return h00 + (h11 - h01) * fx + (h01 - h00) * fz;
}

Vec3 HeightField::NormalAt(float x, float z) const {
    // The slope is measured across 2 * e, which is why that is the y part of the unnormalized
    // normal.
    const float e = Spacing() * 0.25f;
    const float dx = HeightAt(x + e, z) - HeightAt(x - e, z);
    const float dz = HeightAt(x, z + e) - HeightAt(x, z - e);
    return glm::normalize(Vec3(-dx, 2.0f * e, -dz));
}

Vec3 HeightField::SampleNormal(int x, int z) const {
    const float dx = Sample(x + 1, z) - Sample(x - 1, z);
    const float dz = Sample(x, z + 1) - Sample(x, z - 1);
    return glm::normalize(Vec3(-dx, 2.0f * Spacing(), -dz));
}

// Areas apply in list order, so where two overlap the later one works on the earlier one's result.
void HeightField::Flatten(const std::vector<FlatArea>& flats) {
    const float spacing = Spacing();
    for (const FlatArea& flat : flats) {
        const float reach = flat.radius + std::max(flat.blend, 0.0f);
        for (int z = 0; z < m_resolution; ++z)
            for (int x = 0; x < m_resolution; ++x) {
                const float distance =
                    glm::length(Vec2(static_cast<float>(x) * spacing, static_cast<float>(z) * spacing) - flat.center);
                if (distance >= reach) continue;
                // The share of the old height that stays: 0 inside the radius, rising to 1 at
                // reach. With radius 10 and blend 4, distance 12 keeps half. Without a blend the
                // edge is a sharp step, and the division by zero is avoided.
                const float keep = flat.blend > 0.0f ? Smooth((distance - flat.radius) / flat.blend) : 0.0f;
                float& h = m_heights[static_cast<size_t>(z) * static_cast<size_t>(m_resolution) + static_cast<size_t>(x)];
                h = flat.height + (h - flat.height) * keep;
            }
    }
}

}  // namespace engine
