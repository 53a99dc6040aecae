/*
 * Decides whether two posed shapes touch, computing no contact points. ConvexOverlap picks a test
 * from the two shape types: separating axes for two boxes, nearest point for a sphere and a box,
 * centre distance for two spheres. Any other pair yields Unknown, which is no verdict on touching.
 * The tolerance widens the reach in each test, so shapes with a small gap still count as touching.
 */
#include "engine/physics/trigger_overlap.h"

#include <algorithm>

namespace engine::physics_internal {

namespace {

struct Box {
    btVector3 center;
    btMatrix3x3 axes;  // columns: the box's own axes in the world
    btVector3 half;
};

// Takes the half extents with the margin, because Bullet keeps a box's inner dimensions shrunk by
// it.
Box BoxAt(const btBoxShape& shape, const btTransform& pose) {
    return {pose.getOrigin(), pose.getBasis(), shape.getHalfExtentsWithMargin()};
}

// Separating axes: the faces of both and the cross products of their edges, worked in
// the first box's frame. A gap wider than the tolerance along any of them keeps the
// boxes apart.
bool BoxesTouch(const Box& a, const Box& b, btScalar tolerance) {
    btScalar r[3][3], absolute[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Cosine between axis i of `a` and axis j of `b`; column j is b's axis seen in a's
            // frame.
            r[i][j] = a.axes.getColumn(i).dot(b.axes.getColumn(j));
            // The small addition enlarges the reaches, so rounding on nearly parallel edges cannot
            // invent a gap.
            absolute[i][j] = btFabs(r[i][j]) + btScalar(1e-6);
        }
    const btVector3 offset = b.center - a.center;
    const btScalar t[3] = {offset.dot(a.axes.getColumn(0)), offset.dot(a.axes.getColumn(1)),
                           offset.dot(a.axes.getColumn(2))};
    const btScalar ha[3] = {a.half.x(), a.half.y(), a.half.z()};
    const btScalar hb[3] = {b.half.x(), b.half.y(), b.half.z()};
    for (int i = 0; i < 3; ++i) {
        // Half the length of b's shadow on a's axis i. A unit-half-extent box turned 45 degrees
        // about z reaches 0.707 + 0.707 = 1.414 along x, so against an unturned equal box 2.5 away
        // on x, 2.5 > 1 + 1.414 + 0.01 proves them apart.
        const btScalar reachB = hb[0] * absolute[i][0] + hb[1] * absolute[i][1] + hb[2] * absolute[i][2];
        if (btFabs(t[i]) > ha[i] + reachB + tolerance) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const btScalar reachA = ha[0] * absolute[0][j] + ha[1] * absolute[1][j] + ha[2] * absolute[2][j];
        if (btFabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > reachA + hb[j] + tolerance) return false;
    }
    // Axis a_i x b_j, of length sin(angle between them): distances along it come scaled
    // by that length, so the tolerance is too.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            // Rounding can push the cosine just past 1; the clamp keeps the square root from
            // returning NaN.
            const btScalar length = btSqrt(std::max(btScalar(0), btScalar(1) - r[i][j] * r[i][j]));
            if (length < btScalar(1e-6)) continue;  // parallel edges: covered by the faces
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // Each box's own edge on this axis is perpendicular to the cross product and adds
            // nothing, so only its other two extents count.
            const btScalar reachA = ha[i1] * absolute[i2][j] + ha[i2] * absolute[i1][j];
            const btScalar reachB = hb[j1] * absolute[i][j2] + hb[j2] * absolute[i][j1];
            // With edges 30 degrees apart the length is 0.5, so a tolerance of 0.01 is compared as
            // 0.005.
            if (btFabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > reachA + reachB + tolerance * length) return false;
        }
    }
    return true;
}

bool SphereTouchesBox(const btVector3& center, btScalar radius, const Box& box, btScalar tolerance) {
    // The transpose undoes the rotation because the axes are orthonormal.
    const btVector3 local = box.axes.transpose() * (center - box.center);
    // A centre inside the box is its own nearest point, giving distance zero and therefore
    // touching.
    const btVector3 nearest(std::clamp(local.x(), -box.half.x(), box.half.x()),
                            std::clamp(local.y(), -box.half.y(), box.half.y()),
                            std::clamp(local.z(), -box.half.z(), box.half.z()));
    const btScalar reach = radius + tolerance;
    return (local - nearest).length2() <= reach * reach;
}

}  // namespace

Overlap ConvexOverlap(const btCollisionShape& a, const btTransform& poseA, const btCollisionShape& b,
                      const btTransform& poseB, btScalar tolerance) {
    const int typeA = a.getShapeType(), typeB = b.getShapeType();
    const auto verdict = [](bool touching) { return touching ? Overlap::Touching : Overlap::Apart; };
    if (typeA == BOX_SHAPE_PROXYTYPE && typeB == BOX_SHAPE_PROXYTYPE)
        return verdict(BoxesTouch(BoxAt(static_cast<const btBoxShape&>(a), poseA),
                                  BoxAt(static_cast<const btBoxShape&>(b), poseB), tolerance));
    if (typeA == SPHERE_SHAPE_PROXYTYPE && typeB == BOX_SHAPE_PROXYTYPE)
        return verdict(SphereTouchesBox(poseA.getOrigin(), static_cast<const btSphereShape&>(a).getRadius(),
                                        BoxAt(static_cast<const btBoxShape&>(b), poseB), tolerance));
    // Swaps the arguments with their poses; the second call matches the branch above, so it
    // recurses only once.
    if (typeA == BOX_SHAPE_PROXYTYPE && typeB == SPHERE_SHAPE_PROXYTYPE)
        return ConvexOverlap(b, poseB, a, poseA, tolerance);
    if (typeA == SPHERE_SHAPE_PROXYTYPE && typeB == SPHERE_SHAPE_PROXYTYPE) {
        const btScalar reach = static_cast<const btSphereShape&>(a).getRadius() +
                               static_cast<const btSphereShape&>(b).getRadius() + tolerance;
        // Comparing squares avoids a root, and equality counts as touching.
        return verdict((poseB.getOrigin() - poseA.getOrigin()).length2() <= reach * reach);
    }
    return Overlap::Unknown;
}

}  // namespace engine::physics_internal
