#include "engine/physics/trigger_overlap.h"

#include <algorithm>

namespace engine::physics_internal {

namespace {

struct Box {
    btVector3 center;
    btMatrix3x3 axes;  // columns: the box's own axes in the world
    btVector3 half;
};

Box BoxAt(const btBoxShape& shape, const btTransform& pose) {
    return {pose.getOrigin(), pose.getBasis(), shape.getHalfExtentsWithMargin()};
}

// Half the box's extent along a unit direction.
btScalar Reach(const Box& box, const btVector3& direction) {
    return box.half.x() * btFabs(box.axes.getColumn(0).dot(direction)) +
           box.half.y() * btFabs(box.axes.getColumn(1).dot(direction)) +
           box.half.z() * btFabs(box.axes.getColumn(2).dot(direction));
}

// Separating axes: the faces of both and the cross products of their edges. A gap wider
// than the tolerance along any of them keeps the boxes apart.
bool BoxesTouch(const Box& a, const Box& b, btScalar tolerance) {
    const btVector3 between = b.center - a.center;
    const auto separated = [&](const btVector3& axis) {
        const btScalar length = axis.length();
        if (length < btScalar(1e-6)) return false;  // parallel edges: covered by the faces
        const btVector3 unit = axis / length;
        return btFabs(between.dot(unit)) > Reach(a, unit) + Reach(b, unit) + tolerance;
    };
    for (int i = 0; i < 3; ++i)
        if (separated(a.axes.getColumn(i)) || separated(b.axes.getColumn(i))) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separated(a.axes.getColumn(i).cross(b.axes.getColumn(j)))) return false;
    return true;
}

bool SphereTouchesBox(const btVector3& center, btScalar radius, const Box& box, btScalar tolerance) {
    const btVector3 local = box.axes.transpose() * (center - box.center);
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
    if (typeA == BOX_SHAPE_PROXYTYPE && typeB == SPHERE_SHAPE_PROXYTYPE)
        return ConvexOverlap(b, poseB, a, poseA, tolerance);
    if (typeA == SPHERE_SHAPE_PROXYTYPE && typeB == SPHERE_SHAPE_PROXYTYPE) {
        const btScalar reach = static_cast<const btSphereShape&>(a).getRadius() +
                               static_cast<const btSphereShape&>(b).getRadius() + tolerance;
        return verdict((poseB.getOrigin() - poseA.getOrigin()).length2() <= reach * reach);
    }
    return Overlap::Unknown;
}

}  // namespace engine::physics_internal
