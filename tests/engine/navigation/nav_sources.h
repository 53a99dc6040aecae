#pragma once
// Triangle input for navigation mesh tests, wound so that (b - a) x (c - a) points out
// of the solid.

#include "engine/navigation/nav_mesh.h"

namespace test {

inline void AppendQuad(engine::NavMeshSource& s, engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d) {
    const int base = static_cast<int>(s.vertices.size());
    s.vertices.insert(s.vertices.end(), {a, b, c, d});
    s.indices.insert(s.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

inline engine::NavMeshSource BoxSource(engine::Vec3 center, engine::Vec3 size) {
    const engine::Vec3 h = size * 0.5f;
    auto p = [&](float x, float y, float z) { return center + engine::Vec3(x * h.x, y * h.y, z * h.z); };
    engine::NavMeshSource s;
    AppendQuad(s, p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1));      // top
    AppendQuad(s, p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1));  // bottom
    AppendQuad(s, p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1));  // -z
    AppendQuad(s, p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), p(-1, -1, 1));      // +z
    AppendQuad(s, p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), p(-1, -1, -1));  // -x
    AppendQuad(s, p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1));      // +x
    s.convexSolid = true;
    return s;
}

}  // namespace test
