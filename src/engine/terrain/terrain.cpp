#include "engine/terrain/terrain.h"

#include "engine/navigation/navigation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/registration.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace engine {

ENGINE_REGISTER(Terrain, engine::Component) {
    r.Field("size", &Terrain::size);
    r.Field("resolution", &Terrain::resolution);
    r.Field("chunks", &Terrain::chunks);
    r.Field("seed", &Terrain::seed);
    r.Field("featureSize", &Terrain::featureSize);
    r.Field("octaves", &Terrain::octaves);
    r.Field("height", &Terrain::height);
    r.Field("flatAreas", &Terrain::flatAreas);
    r.Field("flatBlend", &Terrain::flatBlend);
    r.Field("heightMap", &Terrain::heightMap);
    r.Field("grassTexture", &Terrain::grassTexture);
    r.Field("dirtTexture", &Terrain::dirtTexture);
    r.Field("rockTexture", &Terrain::rockTexture);
    r.Field("detailTexture", &Terrain::detailTexture);
    r.Field("tileSize", &Terrain::tileSize);
    r.Field("dirtSlope", &Terrain::dirtSlope);
    r.Field("rockSlope", &Terrain::rockSlope);
    r.Field("rockHeight", &Terrain::rockHeight);
}

namespace {

constexpr float kBlendDegrees = 6.0f;

float Ramp(float value, float from, float width) { return std::clamp((value - from) / width, 0.0f, 1.0f); }

std::string Where(const Component& c) { return "Terrain on '" + c.Owner().name + "'"; }

// Where each ground layer shows, by slope and height.
struct GroundLayers {
    float height, dirtSlope, rockSlope, rockHeight;

    Vec3 Weights(float slopeDegrees, float groundHeight) const {
        const float rockByHeight = height > 0.0f ? Ramp(groundHeight / height, rockHeight, 0.1f) : 0.0f;
        const float rock = std::max(Ramp(slopeDegrees, rockSlope - kBlendDegrees, kBlendDegrees), rockByHeight);
        const float dirt = Ramp(slopeDegrees, dirtSlope - kBlendDegrees, kBlendDegrees) * (1.0f - rock);
        return {std::max(0.0f, 1.0f - dirt - rock), dirt, rock};
    }
};

GroundLayers LayersOf(const Terrain& t) { return {t.height, t.dirtSlope, t.rockSlope, t.rockHeight}; }

// Appends the triangles of a chunk's cells to its drawn mesh, in parts.
void AddDrawnCells(MeshData& data, int cellsX, int cellsZ) {
    // The renderer lights, culls and shades each part of a chunk on its own: blocks of
    // at most kBlockCells cells a side, so a lamp lights only the blocks it reaches, and
    // within a block the cells grouped by the layers they show, so ground of one layer
    // fetches one texture. Parts with the same layers lie side by side in the indices,
    // where the renderer draws alike neighbours as one.
    constexpr int kBlockCells = 8;
    const int blocksX = (cellsX + kBlockCells - 1) / kBlockCells, blocksZ = (cellsZ + kBlockCells - 1) / kBlockCells;
    const int blockCount = blocksX * blocksZ;
    const int width = cellsX + 1;
    auto layersOf = [&data](int vertex) { return ShownChannels(data.colors[static_cast<size_t>(vertex)]); };
    std::vector<std::vector<uint32_t>> parts(static_cast<size_t>(8 * blockCount));
    for (int z = 0; z < cellsZ; ++z)
        for (int x = 0; x < cellsX; ++x) {
            const int a = z * width + x, b = a + 1;
            const int d = a + width, c = d + 1;
            const unsigned layers = layersOf(a) | layersOf(b) | layersOf(c) | layersOf(d);
            const int block = (z / kBlockCells) * blocksX + x / kBlockCells;
            std::vector<uint32_t>& part = parts[layers * static_cast<size_t>(blockCount) + static_cast<size_t>(block)];
            for (int index : {a, c, b, a, d, c}) part.push_back(static_cast<uint32_t>(index));
        }
    data.indices.reserve(static_cast<size_t>(cellsX) * static_cast<size_t>(cellsZ) * 6);
    for (const std::vector<uint32_t>& part : parts) {
        if (part.empty()) continue;
        data.sections.push_back({static_cast<uint32_t>(data.indices.size()), static_cast<uint32_t>(part.size())});
        data.indices.insert(data.indices.end(), part.begin(), part.end());
    }
}

// A chunk: samples x0..x1, z0..z1 of the field. Its drawn mesh keeps one to make its
// data again once it has dropped it, so it holds nothing of the terrain component.
struct Chunk {
    std::shared_ptr<const HeightField> field;
    GroundLayers layers;
    float tile;
    int x0, z0, x1, z1;

    int CellsX() const { return x1 - x0; }
    int CellsZ() const { return z1 - z0; }

    MeshData Drawn() const {
        const float spacing = field->Spacing();
        const float half = field->Size() * 0.5f;
        const size_t count = static_cast<size_t>(CellsX() + 1) * static_cast<size_t>(CellsZ() + 1);
        MeshData data;
        data.positions.reserve(count);
        data.normals.reserve(count);
        data.uvs.reserve(count);
        data.colors.reserve(count);
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                const float h = field->Sample(x, z);
                const Vec3 normal = field->SampleNormal(x, z);
                const float slope = glm::degrees(std::acos(std::clamp(normal.y, -1.0f, 1.0f)));
                const Vec3 local(static_cast<float>(x) * spacing - half, h, static_cast<float>(z) * spacing - half);
                data.positions.push_back(local);
                data.normals.push_back(normal);
                data.uvs.push_back(Vec2(local.x, local.z) / tile);
                data.colors.push_back(Color(layers.Weights(slope, h), 1.0f));
            }
        }
        AddDrawnCells(data, CellsX(), CellsZ());
        return data;
    }
};

// The collider's triangles over a chunk's cells, split along the (x, z)-(x+1, z+1)
// diagonal as HeightField::HeightAt is; the same for every chunk of that size.
MeshCollider::SharedIndices ColliderIndices(int cellsX, int cellsZ) {
    auto indices = std::make_shared<std::vector<int>>();
    indices->reserve(static_cast<size_t>(cellsX) * static_cast<size_t>(cellsZ) * 6);
    const int width = cellsX + 1;
    for (int z = 0; z < cellsZ; ++z)
        for (int x = 0; x < cellsX; ++x) {
            const int a = z * width + x, b = a + 1;
            const int d = a + width, c = d + 1;
            for (int index : {a, c, b, a, d, c}) indices->push_back(index);
        }
    return indices;
}

}  // namespace

Vec3 Terrain::LayerWeights(float slopeDegrees, float groundHeight) const {
    return LayersOf(*this).Weights(slopeDegrees, groundHeight);
}

void Terrain::OnCreate() {
    if (m_built) return;  // a copy of a built terrain carries its chunks already
    m_built = true;
    const int sides = std::clamp(chunks, 1, 64);
    int samples = std::clamp(resolution, 2, 4097);
    if ((samples - 1) % sides != 0) {
        const int raised = ((samples - 1) / sides + 1) * sides + 1;
        Log::Warning(Where(*this) + ": resolution " + std::to_string(samples) + " does not split into " +
                     std::to_string(sides) + " chunks; using " + std::to_string(raised));
        samples = raised;
    }
    if (!(size > 0.0f) || !std::isfinite(size)) {
        Log::Error(Where(*this) + ": size must be a positive number of metres; using 100");
        size = 100.0f;
    }
    std::vector<FlatArea> flats;
    for (const Vec4& area : flatAreas)
        flats.push_back({Vec2(area.x, area.y) + Vec2(size * 0.5f), area.z, area.w, flatBlend});
    // A height map gives one sample a pixel: the image decides the resolution.
    Result<HeightField> fromImage = heightMap ? HeightField::FromImage(*heightMap.Get(), size, height)
                                              : Result<HeightField>(Error{""});
    HeightField field;
    if (fromImage) {
        field = std::move(fromImage.Value());
        field.Flatten(flats);
    } else {
        if (heightMap) Log::Error(Where(*this) + ": " + fromImage.ErrorText() + "; generating the ground instead");
        field = HeightField::Generate(samples, size, {seed, featureSize, octaves, height}, flats);
    }
    m_field = std::make_shared<const HeightField>(std::move(field));
    BuildChunks();
    // The scene's navigation mesh was built before this ground existed.
    Navigation::Rebuild();
}

void Terrain::BuildChunks() {
    const int n = m_field->Resolution();
    const int sides = std::clamp(chunks, 1, std::max(1, n - 1));
    const int cellsPerChunk = std::max(1, (n - 1) / sides);
    const float tile = tileSize > 0.0f ? tileSize : 4.0f;

    auto material = std::make_shared<Material>();
    material->splatTextures = {grassTexture, dirtTexture, rockTexture};
    material->detailTexture = detailTexture;
    material->detailScale = 3.0f;

    std::map<std::pair<int, int>, MeshCollider::SharedIndices> colliderIndices;
    for (int cz = 0; cz * cellsPerChunk < n - 1; ++cz) {
        for (int cx = 0; cx * cellsPerChunk < n - 1; ++cx) {
            const int x0 = cx * cellsPerChunk, z0 = cz * cellsPerChunk;
            const Chunk cells{m_field, LayersOf(*this), tile, x0, z0, std::min(n - 1, x0 + cellsPerChunk),
                              std::min(n - 1, z0 + cellsPerChunk)};
            MeshData data = cells.Drawn();
            MeshCollider::SharedIndices& indices = colliderIndices[{cells.CellsX(), cells.CellsZ()}];
            if (!indices) indices = ColliderIndices(cells.CellsX(), cells.CellsZ());
            SceneObject& chunk = SceneObject::Create("Chunk " + std::to_string(cx) + "," + std::to_string(cz), &Owner());
            chunk.layer = Owner().layer;
            chunk.GetTransform().SetLocalPosition(Vec3(0.0f));
            MeshCollider& collider = chunk.AddComponent<MeshCollider>();
            collider.solidBelow = true;  // nothing belongs under the ground: debris pushed in comes back up
            collider.SetSharedMesh(std::make_shared<const std::vector<Vec3>>(data.positions), indices);
            Result<Mesh> mesh = Mesh::FromData(std::move(data), chunk.name);
            if (!mesh) {
                Log::Error(Where(*this) + ": " + mesh.ErrorText());
                continue;
            }
            mesh.Value().SetSource([cells] { return cells.Drawn(); });
            // Made again when first drawn: a chunk out of sight holds no vertex data.
            mesh.Value().DropData();
            chunk.AddComponent<MeshFilter>().SetSharedMesh(std::make_shared<const Mesh>(std::move(mesh.Value())));
            chunk.AddComponent<MeshRenderer>().SetSharedMaterial(material);
        }
    }
}

float Terrain::HeightAt(const Vec3& worldPoint) const {
    const Transform& transform = GetTransform();
    const Vec3 local = transform.InverseTransformPoint(worldPoint);
    const float half = m_field->Size() * 0.5f;
    if (std::abs(local.x) > half || std::abs(local.z) > half) return worldPoint.y;
    const float h = m_field->HeightAt(local.x + half, local.z + half);
    return transform.TransformPoint(Vec3(local.x, h, local.z)).y;
}

Vec3 Terrain::NormalAt(const Vec3& worldPoint) const {
    const Transform& transform = GetTransform();
    const Vec3 local = transform.InverseTransformPoint(worldPoint);
    const float half = m_field->Size() * 0.5f;
    return glm::normalize(transform.TransformDirection(m_field->NormalAt(local.x + half, local.z + half)));
}

}  // namespace engine
