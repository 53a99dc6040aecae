#pragma once
// What a behaviour is told when its object starts touching another (OnCollisionEntered).

#include <vector>

#include "engine/math/types.h"

namespace engine {

class Collider;
class RigidBody;
class SceneObject;

struct Collision {
    /// The other collider, its object and the body it belongs to (nullptr when static).
    Collider* collider = nullptr;
    SceneObject* object = nullptr;
    RigidBody* rigidBody = nullptr;
    /// Velocity of the other body minus this one's, as they were just before the step in
    /// which they met (a static collider counts as still).
    Vec3 relativeVelocity{0.0f};
    /// Contact points in world space and, for each, the normal pointing from the other
    /// collider towards this one.
    std::vector<Vec3> contactPoints;
    std::vector<Vec3> contactNormals;
};

}  // namespace engine
