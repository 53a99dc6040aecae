#pragma once
// The built-in meshes, in the sizes scene files expect: a box of 1 m, a sphere of
// 1 m diameter, a capsule and a cylinder 2 m tall and 1 m wide along Y, a plane of
// 10 × 10 m facing +Y and a quad of 1 × 1 m facing −Z (towards a camera looking
// along +Z).

#include <memory>
#include <string_view>

#include "engine/render/mesh.h"
#include "engine/render/mesh_data.h"

namespace engine {

MeshData MakeBox(Vec3 size = Vec3(1.0f));
MeshData MakeSphere(float radius = 0.5f, int slices = 24, int stacks = 16);
MeshData MakeCapsule(float radius = 0.5f, float height = 2.0f, int slices = 24, int stacks = 16);
MeshData MakeCylinder(float radius = 0.5f, float height = 2.0f, int slices = 24);
MeshData MakePlane(Vec2 size = Vec2(10.0f));
MeshData MakeQuad(Vec2 size = Vec2(1.0f));

/// "Box", "Sphere", "Capsule", "Cylinder", "Plane", "Quad", "LowSphere" or "LowCylinder"
/// (few faces, for what is drawn by the hundred): one shared mesh per
/// name for the whole process (read-only); nullptr for any other name.
std::shared_ptr<const Mesh> BuiltinMesh(std::string_view name);

}  // namespace engine
