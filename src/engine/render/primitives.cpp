#include "engine/render/primitives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <numbers>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

uint32_t AddVertex(MeshData& data, Vec3 position, Vec3 normal, Vec2 uv) {
    data.positions.push_back(position);
    data.normals.push_back(normal);
    data.uvs.push_back(uv);
    return static_cast<uint32_t>(data.positions.size() - 1);
}

// Adds a triangle turned so that it faces along its vertices' normals; degenerate
// ones (the poles of a sphere) are left out.
void AddTriangle(MeshData& data, uint32_t a, uint32_t b, uint32_t c) {
    const Vec3 face = glm::cross(data.positions[b] - data.positions[a], data.positions[c] - data.positions[a]);
    if (glm::dot(face, face) < 1e-12f) return;
    const Vec3 normal = data.normals[a] + data.normals[b] + data.normals[c];
    if (glm::dot(face, normal) < 0.0f) std::swap(b, c);
    data.indices.insert(data.indices.end(), {a, b, c});
}

void AddQuad(MeshData& data, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    AddTriangle(data, a, b, c);
    AddTriangle(data, a, c, d);
}

// Rings of a sphere from the top (stack 0) to the bottom; `shift(stack)` moves a
// ring along Y (the two halves of a capsule). `vOf` maps a ring to its texture row.
template <typename Shift, typename V>
void AddSphereRings(MeshData& data, float radius, int slices, int firstStack, int lastStack, int stacks,
                    Shift shift, V vOf) {
    const uint32_t first = static_cast<uint32_t>(data.positions.size());
    for (int i = firstStack; i <= lastStack; ++i) {
        const float theta = kPi * static_cast<float>(i) / static_cast<float>(stacks);
        for (int j = 0; j <= slices; ++j) {
            const float phi = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(slices);
            const Vec3 normal{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            const Vec3 position = normal * radius + Vec3(0.0f, shift(i), 0.0f);
            AddVertex(data, position, normal, {static_cast<float>(j) / static_cast<float>(slices), vOf(position.y)});
        }
    }
    const uint32_t row = static_cast<uint32_t>(slices + 1);
    for (int i = 0; i < lastStack - firstStack; ++i)
        for (uint32_t j = 0; j < static_cast<uint32_t>(slices); ++j) {
            const uint32_t top = first + static_cast<uint32_t>(i) * row + j;
            AddQuad(data, top, top + 1, top + row + 1, top + row);
        }
}

}  // namespace

MeshData MakeBox(Vec3 size) {
    MeshData data;
    const Vec3 half = size * 0.5f;
    // Each face: its normal and two in-plane axes (u to the right, v up seen from outside).
    struct Face {
        Vec3 normal, u, v;
    };
    const std::array<Face, 6> faces = {{
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    }};
    for (const Face& face : faces) {
        const Vec3 centre = face.normal * half;
        const Vec3 u = face.u * half, v = face.v * half;
        const uint32_t a = AddVertex(data, centre - u - v, face.normal, {0, 0});
        const uint32_t b = AddVertex(data, centre + u - v, face.normal, {1, 0});
        const uint32_t c = AddVertex(data, centre + u + v, face.normal, {1, 1});
        const uint32_t d = AddVertex(data, centre - u + v, face.normal, {0, 1});
        AddQuad(data, a, b, c, d);
    }
    return data;
}

MeshData MakeSphere(float radius, int slices, int stacks) {
    MeshData data;
    slices = std::max(slices, 3);
    stacks = std::max(stacks, 2);
    AddSphereRings(
        data, radius, slices, 0, stacks, stacks, [](int) { return 0.0f; },
        [radius](float y) { return radius > 0.0f ? 0.5f + 0.5f * y / radius : 0.0f; });
    return data;
}

MeshData MakeCapsule(float radius, float height, int slices, int stacks) {
    MeshData data;
    slices = std::max(slices, 3);
    stacks = std::max(stacks + (stacks % 2), 2);  // even: the equator is a ring
    const float middle = std::max(height * 0.5f - radius, 0.0f);
    const float total = 2.0f * (middle + radius);
    auto vOf = [total](float y) { return total > 0.0f ? 0.5f + y / total : 0.0f; };
    // Top half shifted up, bottom half down; the equator ring appears in both and the
    // cylinder between them joins the two copies.
    AddSphereRings(data, radius, slices, 0, stacks / 2, stacks, [middle](int) { return middle; }, vOf);
    const uint32_t topEquator = static_cast<uint32_t>(data.positions.size()) - static_cast<uint32_t>(slices + 1);
    AddSphereRings(data, radius, slices, stacks / 2, stacks, stacks, [middle](int) { return -middle; }, vOf);
    const uint32_t bottomEquator = topEquator + static_cast<uint32_t>(slices + 1);
    for (uint32_t j = 0; j < static_cast<uint32_t>(slices); ++j)
        AddQuad(data, topEquator + j, topEquator + j + 1, bottomEquator + j + 1, bottomEquator + j);
    return data;
}

MeshData MakeCylinder(float radius, float height, int slices) {
    MeshData data;
    slices = std::max(slices, 3);
    const float half = height * 0.5f;
    const uint32_t side = static_cast<uint32_t>(data.positions.size());
    for (int j = 0; j <= slices; ++j) {
        const float phi = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(slices);
        const Vec3 normal{std::cos(phi), 0.0f, std::sin(phi)};
        const float u = static_cast<float>(j) / static_cast<float>(slices);
        AddVertex(data, normal * radius + Vec3(0, half, 0), normal, {u, 1});
        AddVertex(data, normal * radius - Vec3(0, half, 0), normal, {u, 0});
    }
    for (uint32_t j = 0; j < static_cast<uint32_t>(slices); ++j) {
        const uint32_t top = side + 2 * j;
        AddQuad(data, top, top + 2, top + 3, top + 1);
    }
    for (const float y : {half, -half}) {
        const Vec3 normal{0.0f, y >= 0.0f ? 1.0f : -1.0f, 0.0f};
        const uint32_t centre = AddVertex(data, {0, y, 0}, normal, {0.5f, 0.5f});
        for (int j = 0; j <= slices; ++j) {
            const float phi = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(slices);
            const Vec2 ring{std::cos(phi), std::sin(phi)};
            AddVertex(data, Vec3(ring.x * radius, y, ring.y * radius), normal, ring * 0.5f + 0.5f);
        }
        for (uint32_t j = 0; j < static_cast<uint32_t>(slices); ++j)
            AddTriangle(data, centre, centre + 1 + j, centre + 2 + j);
    }
    return data;
}

MeshData MakePlane(Vec2 size) {
    MeshData data;
    const Vec2 half = size * 0.5f;
    const Vec3 up = kVecUp;
    const uint32_t a = AddVertex(data, {-half.x, 0, -half.y}, up, {0, 0});
    const uint32_t b = AddVertex(data, {half.x, 0, -half.y}, up, {1, 0});
    const uint32_t c = AddVertex(data, {half.x, 0, half.y}, up, {1, 1});
    const uint32_t d = AddVertex(data, {-half.x, 0, half.y}, up, {0, 1});
    AddQuad(data, a, b, c, d);
    return data;
}

MeshData MakeQuad(Vec2 size) {
    MeshData data;
    const Vec2 half = size * 0.5f;
    const Vec3 back{0.0f, 0.0f, -1.0f};
    const uint32_t a = AddVertex(data, {-half.x, -half.y, 0}, back, {0, 0});
    const uint32_t b = AddVertex(data, {half.x, -half.y, 0}, back, {1, 0});
    const uint32_t c = AddVertex(data, {half.x, half.y, 0}, back, {1, 1});
    const uint32_t d = AddVertex(data, {-half.x, half.y, 0}, back, {0, 1});
    AddQuad(data, a, b, c, d);
    return data;
}

namespace {

// A round mesh of n slices strays from its true outline by 1 - cos(pi / n) of its
// round radius; each coarser level is used where that stays under about half a pixel.
// The renderer measures a mesh by its bounds' half diagonal (for the unit sphere 0.87,
// not 0.5), so the thresholds are given in that measure; a scale that stretches the
// round axes less than the longest one only makes them more careful.
// The round built-in meshes' radius.
constexpr float kRoundRadius = 0.5f;

std::vector<Mesh::Coarser> CoarserLevels(const Mesh& full, MeshData (*make)(int), int slices, float roundRadius) {
    const float measure = glm::length(full.Bounds().Extents()) / roundRadius;
    std::vector<Mesh::Coarser> levels;
    for (const int fewer : {16, 12, 8, 6, 4}) {
        if (fewer >= slices) continue;
        const float stray = 1.0f - std::cos(kPi / static_cast<float>(fewer));
        auto made = Mesh::FromData(make(fewer), full.name + " " + std::to_string(fewer));
        levels.push_back({std::make_shared<const Mesh>(std::move(made.Value())), 0.5f / stray * measure});
    }
    return levels;
}

}  // namespace

std::shared_ptr<const Mesh> BuiltinMesh(std::string_view name) {
    struct Builtin {
        std::string_view name;
        MeshData (*make)(int slices);
        // Round meshes: their slices, and fewer where they are small on screen.
        int slices;
        std::shared_ptr<const Mesh> mesh;
    };
    static std::mutex mutex;
    static std::array<Builtin, 8> builtins = {{
        {"Box", [](int) { return MakeBox(); }, 0, nullptr},
        {"Sphere", [](int slices) { return MakeSphere(kRoundRadius, slices, slices * 2 / 3); }, 24, nullptr},
        {"Capsule", [](int slices) { return MakeCapsule(kRoundRadius, 2.0f, slices, slices * 2 / 3); }, 24, nullptr},
        {"Cylinder", [](int slices) { return MakeCylinder(kRoundRadius, 2.0f, slices); }, 24, nullptr},
        {"Plane", [](int) { return MakePlane(); }, 0, nullptr},
        {"Quad", [](int) { return MakeQuad(); }, 0, nullptr},
        // Few faces, for what is drawn by the hundred (foliage, stones, sandbags).
        {"LowSphere", [](int slices) { return MakeSphere(kRoundRadius, slices, slices * 2 / 3); }, 12, nullptr},
        {"LowCylinder", [](int slices) { return MakeCylinder(kRoundRadius, 2.0f, slices); }, 8, nullptr},
    }};
    std::lock_guard lock(mutex);
    for (Builtin& builtin : builtins) {
        if (builtin.name != name) continue;
        if (!builtin.mesh) {
            auto made = Mesh::FromData(builtin.make(builtin.slices), std::string(builtin.name));
            if (builtin.slices > 0)
                made.Value().SetCoarser(CoarserLevels(made.Value(), builtin.make, builtin.slices, kRoundRadius));
            builtin.mesh = std::make_shared<const Mesh>(std::move(made.Value()));
        }
        return builtin.mesh;
    }
    return nullptr;
}

}  // namespace engine
