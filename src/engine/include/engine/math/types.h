#pragma once
// Vector, quaternion and colour types of the engine, on glm.
// Coordinates: left-handed, +X right, +Y up, +Z forward; metres; angles in degrees
// at every interface (radians only inside the math helpers).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
/// Colour as linear RGBA in [0, 1].
using Color = glm::vec4;

inline constexpr Vec3 kVecRight{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kVecUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kVecForward{0.0f, 0.0f, 1.0f};
inline const Quat kQuatIdentity{1.0f, 0.0f, 0.0f, 0.0f};

}  // namespace engine
