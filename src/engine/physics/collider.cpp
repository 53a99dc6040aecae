/*
 * Turns box, sphere, capsule and mesh colliders into world-space sizes, bounds and triangles, and
 * enters them into the physics world. A subclass supplies Dims for a given scale; WorldDims feeds
 * it the transform's lossy scale, and the base class then picks the maths by the shape in the
 * result. AppendTriangles and WorldBounds both start from that, except that a mesh overrides
 * AppendTriangles and gets its bounds from the triangles it appends. Activation adds the collider
 * to the current world, and disabling removes it from the world recorded in its slot.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/registration.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = 16;     // around the axis of tessellated spheres and capsules
constexpr int kHalfRings = 4;     // from the equator to a pole

// Any axis other than 0 or 2 gives up, so callers never get a zero vector.
Vec3 AxisVector(int axis) { return axis == 0 ? kVecRight : axis == 2 ? kVecForward : kVecUp; }

// Out-of-range directions become 1 (y). Dims indexes scale components with the result, so it must
// stay within 0 to 2.
int CapsuleAxis(int direction) { return direction >= 0 && direction <= 2 ? direction : 1; }

// Appends a triangle turned so that its normal points away from the shape's core (the
// nearest point of `coreFrom`..`coreTo`), whatever order the corners came in.
void AddOutward(std::vector<Vec3>& vertices, std::vector<int>& indices, int base, int a, int b, int c,
                const Vec3& coreFrom, const Vec3& coreTo) {
    const Vec3& pa = vertices[size_t(base + a)];
    const Vec3& pb = vertices[size_t(base + b)];
    const Vec3& pc = vertices[size_t(base + c)];
    const Vec3 normal = glm::cross(pb - pa, pc - pa);
    // The squared length of the cross product is tested, so the cut-off is a cross product about
    // 1e-10 long; smaller triangles have no dependable normal to orient.
    if (glm::dot(normal, normal) < 1e-20f) return;  // degenerate (at a pole)
    const Vec3 centroid = (pa + pb + pc) / 3.0f;
    const Vec3 core = coreTo - coreFrom;
    const float len2 = glm::dot(core, core);
    // Spheres and boxes pass a core of zero length; t is then 0, which avoids dividing by zero and
    // makes the core a single point. The clamp keeps t on the segment, so a cap triangle is
    // measured from the cap's centre.
    const float t = len2 > 0 ? std::clamp(glm::dot(centroid - coreFrom, core) / len2, 0.0f, 1.0f) : 0.0f;
    const Vec3 out = centroid - (coreFrom + core * t);
    // Swapping b and c reverses the winding, and with it the normal.
    if (glm::dot(normal, out) >= 0) indices.insert(indices.end(), {base + a, base + b, base + c});
    else indices.insert(indices.end(), {base + a, base + c, base + b});
}

// A sphere (halfLength 0) or a capsule as rings of points about its axis.
void AppendRound(std::vector<Vec3>& vertices, std::vector<int>& indices, const Vec3& center, const Quat& rotation,
                 float radius, float halfLength, int axis) {
    // u runs along the axis, v and w span the plane across it. The indices wrap: axis 1 takes 2
    // for v and 0 for w.
    const Vec3 u = rotation * AxisVector(axis);
    const Vec3 v = rotation * AxisVector((axis + 1) % 3);
    const Vec3 w = rotation * AxisVector((axis + 2) % 3);
    const int base = int(vertices.size());
    int rings = 0;
    // Each half adds five rings, pole to equator and then equator to pole, pushed apart by
    // halfLength. That makes 10 rings of 16 points. For a sphere the two equator rings coincide,
    // and AddOutward drops the empty triangles between them.
    for (int half = 0; half < 2; ++half) {
        const float offset = half == 0 ? -halfLength : halfLength;
        for (int i = 0; i <= kHalfRings; ++i) {
            // The first half climbs from -90 to 0 degrees, the second from 0 to 90, in steps of
            // 22.5.
            const float lat = (half == 0 ? -1.0f + float(i) / kHalfRings : float(i) / kHalfRings) * kPi * 0.5f;
            for (int j = 0; j < kSegments; ++j) {
                const float lon = 2.0f * kPi * float(j) / kSegments;
                vertices.push_back(center + u * (offset + radius * std::sin(lat)) +
                                   (v * std::cos(lon) + w * std::sin(lon)) * (radius * std::cos(lat)));
            }
            ++rings;
        }
    }
    const Vec3 coreFrom = center - u * halfLength, coreTo = center + u * halfLength;
    for (int ring = 0; ring + 1 < rings; ++ring)
        for (int j = 0; j < kSegments; ++j) {
            // The modulo closes the ring: column 15 joins back to column 0.
            const int a = ring * kSegments + j, b = ring * kSegments + (j + 1) % kSegments;
            const int c = (ring + 1) * kSegments + (j + 1) % kSegments, d = (ring + 1) * kSegments + j;
            AddOutward(vertices, indices, base, a, b, c, coreFrom, coreTo);
            AddOutward(vertices, indices, base, a, c, d, coreFrom, coreTo);
        }
}

void AppendBox(std::vector<Vec3>& vertices, std::vector<int>& indices, const Vec3& center, const Quat& rotation,
               const Vec3& half) {
    const int base = int(vertices.size());
    // The bits of the corner number choose the signs: bit 0 for x, bit 1 for y, bit 2 for z.
    // Corner 5 is (+x, -y, +z). kFaces depends on this numbering.
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 local((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y, (corner & 4) ? half.z : -half.z);
        vertices.push_back(center + rotation * local);
    }
    // Each face as the four corners sharing one coordinate sign.
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    // The corners of a face are listed in order round its edge, so splitting along the diagonal
    // from the first to the third covers it without overlap. Their direction of travel is free, as
    // AddOutward fixes the winding.
    for (const auto& face : kFaces) {
        AddOutward(vertices, indices, base, face[0], face[1], face[2], center, center);
        AddOutward(vertices, indices, base, face[0], face[2], face[3], center, center);
    }
}

}  // namespace

// Searches the owner first and then its ancestors, so the nearest body wins. A body that is
// inactive or disabled is passed over and the search goes on upwards. Component 0 of each object
// is not examined.
RigidBody* Collider::AttachedRigidBody() const {
    for (const SceneObject* o = &Owner(); o; o = o->Parent())
        for (int i = 1; i < o->ComponentCount(); ++i)
            if (auto* body = dynamic_cast<RigidBody*>(&o->ComponentAt(i)); body && body->IsActiveAndEnabled())
                return body;
    return nullptr;
}

ColliderDims Collider::WorldDims() const { return Dims(GetTransform().LossyScale()); }

Vec3 Collider::WorldCenter() const { return GetTransform().TransformPoint(center); }

Quat Collider::WorldRotation() const { return GetTransform().Rotation(); }

// Appends to what the arrays already hold, and offsets the new indices by the vertex count found
// there, so several colliders can share one pair of arrays.
void Collider::AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    const ColliderDims d = WorldDims();
    switch (d.shape) {
        case ColliderShape::Box: AppendBox(vertices, indices, WorldCenter(), WorldRotation(), d.halfExtents); break;
        case ColliderShape::Sphere: AppendRound(vertices, indices, WorldCenter(), WorldRotation(), d.radius, 0.0f, 1); break;
        case ColliderShape::Capsule:
            AppendRound(vertices, indices, WorldCenter(), WorldRotation(), d.radius, d.halfLength, d.axis);
            break;
        case ColliderShape::Mesh: break;  // MeshCollider overrides
    }
}

Bounds Collider::WorldBounds() const {
    const ColliderDims d = WorldDims();
    const Vec3 c = WorldCenter();
    // A rotated box reaches along each world axis by the sum of its half extents weighted by the
    // absolute matrix entries. Half extents (2, 1, 1) turned 45 degrees about y reach 0.707 * 2 +
    // 0.707 * 1 = 2.12 along x.
    const glm::mat3 r = glm::mat3_cast(WorldRotation());
    glm::mat3 absolute;
    for (int i = 0; i < 3; ++i) absolute[i] = glm::abs(r[i]);
    switch (d.shape) {
        case ColliderShape::Box: return {c, absolute * d.halfExtents};
        case ColliderShape::Sphere: return {c, Vec3(d.radius)};
        // The bounds of the inner segment, widened by the radius on every side.
        case ColliderShape::Capsule: return {c, glm::abs(r * AxisVector(d.axis)) * d.halfLength + Vec3(d.radius)};
        case ColliderShape::Mesh: {
            std::vector<Vec3> vertices;
            std::vector<int> indices;
            AppendTriangles(vertices, indices);
            // A mesh that fails Validate appends nothing, so it ends here with bounds of zero size
            // at its centre.
            if (vertices.empty()) return {c, Vec3(0.0f)};
            Vec3 min = vertices.front(), max = vertices.front();
            for (const Vec3& v : vertices) {
                min = glm::min(min, v);
                max = glm::max(max, v);
            }
            return Bounds::FromMinMax(min, max);
        }
    }
    return {c, Vec3(0.0f)};
}

void Collider::OnActivate() {
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->Add(*this);
}

void Collider::OnDisable() {
    // Uses the world stored in the slot, not the current one, since that is where the collider was
    // added. Without a world there is nothing to undo.
    if (m_slot.world) m_slot.world->Remove(*this);
}

ColliderDims BoxCollider::Dims(const Vec3& scale) const {
    ColliderDims d;
    d.shape = ColliderShape::Box;
    // The absolute value keeps mirrored scales from giving negative extents: size (1, 2, 1) under
    // scale (2, -1, 1) gives (1, 1, 0.5).
    d.halfExtents = glm::abs(size * scale) * 0.5f;
    return d;
}

ColliderDims SphereCollider::Dims(const Vec3& scale) const {
    ColliderDims d;
    d.shape = ColliderShape::Sphere;
    const Vec3 s = glm::abs(scale);
    // A sphere stays round under uneven scale by taking the largest factor: radius 0.5 under scale
    // (1, 3, 2) becomes 1.5.
    d.radius = std::abs(radius) * std::max({s.x, s.y, s.z});
    return d;
}

ColliderDims CapsuleCollider::Dims(const Vec3& scale) const {
    ColliderDims d;
    d.shape = ColliderShape::Capsule;
    d.axis = CapsuleAxis(direction);
    const Vec3 s = glm::abs(scale);
    const float radial = std::max(s[(d.axis + 1) % 3], s[(d.axis + 2) % 3]);
    d.radius = std::abs(radius) * radial;
    // `height` spans the whole capsule, caps included, so the radius comes off each half. Radius
    // 0.5, height 2 along y and scale (2, 3, 1) give radius 1 and half length 3 - 1 = 2. A height
    // below the diameter stops at 0, which leaves a sphere.
    d.halfLength = std::max(0.0f, std::abs(height) * s[d.axis] * 0.5f - d.radius);
    return d;
}

void CapsuleCollider::OnActivate() {
    // Only warns: the field keeps its value, and Dims applies the same fallback each time.
    if (direction != CapsuleAxis(direction))
        Log::Warning("CapsuleCollider on '" + Owner().name + "': direction " + std::to_string(direction) +
                     " is not 0, 1 or 2; using 1 (y)");
    Collider::OnActivate();
}

// Takes over the arrays and lets go of any shared mesh, so only one source is set at a time. The
// version ends up in Dims, which tells a new mesh from an old one with equal counts.
void MeshCollider::SetMesh(std::vector<Vec3> newVertices, std::vector<int> newIndices) {
    vertices = std::move(newVertices);
    indices = std::move(newIndices);
    m_sharedVertices.reset();
    m_sharedIndices.reset();
    ++m_version;
}

void MeshCollider::SetSharedMesh(SharedVertices sharedVertices, SharedIndices sharedIndices) {
    vertices = {};
    indices = {};
    m_sharedVertices = std::move(sharedVertices);
    m_sharedIndices = std::move(sharedIndices);
    ++m_version;
}

// Returns the first problem found, or an empty string for a usable mesh. A mesh without vertices
// and indices passes.
std::string MeshCollider::Validate() const {
    const std::vector<Vec3>& points = MeshVertices();
    const std::vector<int>& corners = MeshIndices();
    if (corners.size() % 3 != 0)
        return "the index count " + std::to_string(corners.size()) + " is not a multiple of 3";
    for (size_t i = 0; i < corners.size(); ++i)
        if (corners[i] < 0 || size_t(corners[i]) >= points.size())
            return "index " + std::to_string(corners[i]) + " at position " + std::to_string(i) + " is outside the " +
                   std::to_string(points.size()) + " vertices";
    for (size_t i = 0; i < points.size(); ++i)
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y) || !std::isfinite(points[i].z))
            return "vertex " + std::to_string(i) + " is not finite";
    return {};
}

void MeshCollider::AppendTriangles(std::vector<Vec3>& outVertices, std::vector<int>& outIndices) const {
    // Checked before anything is appended, so a bad mesh leaves the caller's arrays untouched.
    if (!Validate().empty()) return;
    const Transform& t = GetTransform();
    const int base = int(outVertices.size());
    // The centre is added before the transform, so it is scaled and rotated along with the
    // vertices.
    for (const Vec3& v : MeshVertices()) outVertices.push_back(t.TransformPoint(center + v));
    for (int index : MeshIndices()) outIndices.push_back(base + index);
}

// Unlike the other shapes, the scale is passed on unapplied, and the mesh is described by its
// counts and version instead of its contents.
ColliderDims MeshCollider::Dims(const Vec3& scale) const {
    ColliderDims d;
    d.shape = ColliderShape::Mesh;
    d.scale = scale;
    d.vertexCount = MeshVertices().size();
    d.indexCount = MeshIndices().size();
    d.meshVersion = m_version;
    d.solidBelow = solidBelow;
    return d;
}

ENGINE_REGISTER(Collider, Component) {
    r.Field("isTrigger", &Collider::isTrigger);
    r.Field("center", &Collider::center);
}

ENGINE_REGISTER(BoxCollider, Collider) { r.Field("size", &BoxCollider::size); }

ENGINE_REGISTER(SphereCollider, Collider) { r.Field("radius", &SphereCollider::radius); }

ENGINE_REGISTER(CapsuleCollider, Collider) {
    r.Field("radius", &CapsuleCollider::radius);
    r.Field("height", &CapsuleCollider::height);
    r.Field("direction", &CapsuleCollider::direction);
}

// A shared mesh is not among the registered fields; after SetSharedMesh `vertices` and `indices`
// are empty.
ENGINE_REGISTER(MeshCollider, Collider) {
    r.Field("vertices", &MeshCollider::vertices);
    r.Field("indices", &MeshCollider::indices);
    r.Field("solidBelow", &MeshCollider::solidBelow);
}

}  // namespace engine
