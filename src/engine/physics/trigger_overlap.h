#pragma once
// Whether two shapes touch, without the contact points a collision needs: what a pair
// with a trigger asks each step. The library's own narrow phase builds and refreshes a
// full contact manifold for it (a soldier's trigger box on the floor: eight points a
// step, for a yes or no). Boxes and spheres are answered here, alone or as the children
// of a compound; any other shape is left to the library.

#include <cstdint>

#include "engine/physics/bullet_convert.h"

namespace engine::physics_internal {

enum class Overlap : uint8_t { Apart, Touching, Unknown };

/// Whether two boxes or spheres at these poses are within `tolerance` of each other;
/// Unknown for any other shape.
Overlap ConvexOverlap(const btCollisionShape& a, const btTransform& poseA, const btCollisionShape& b,
                      const btTransform& poseB, btScalar tolerance);

}  // namespace engine::physics_internal
