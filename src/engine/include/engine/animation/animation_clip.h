#pragma once
// A keyframed animation: curves of position, rotation and scale on transforms named
// by their path below the animated object ("Arm/Hand"; "" is the object itself).
// Clips are built in code or read from files (animation_clip_reader.h). A clip is not
// changed once shared: components hold it through AnimationClipRef.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/types.h"

namespace engine {

enum class AnimatedProperty : int32_t { Position, Rotation, Scale };

/// What happens when playback passes the end of the clip.
enum class WrapMode : int32_t {
    Once,          // stops at the end, leaving the last pose
    Loop,          // starts again from the beginning
    PingPong,      // runs backwards to the beginning, then forwards again
    ClampForever,  // keeps playing, holding the last pose
};

enum class Interpolation : int32_t {
    Linear,  // straight lines between keys; rotations slerped
    Smooth,  // cubic Hermite: tangents from the neighbouring keys, flat at the ends;
             // rotations ease in and out between keys
};

struct VectorKey {
    float time = 0.0f;
    Vec3 value{0.0f};
};

struct RotationKey {
    float time = 0.0f;
    Quat value = kQuatIdentity;
};

/// One animated property of one transform. Keys are kept in time order; before the
/// first key a curve holds the first value, after the last the last value.
class AnimationCurve {
public:
    std::string path;
    AnimatedProperty property = AnimatedProperty::Position;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<VectorKey> vectorKeys;      // position and scale curves
    std::vector<RotationKey> rotationKeys;  // rotation curves

    bool IsRotation() const { return property == AnimatedProperty::Rotation; }
    bool Empty() const { return IsRotation() ? rotationKeys.empty() : vectorKeys.empty(); }
    float LastKeyTime() const;
    /// Value at `time` of a position or scale curve; zero without keys.
    Vec3 EvaluateVector(float time) const;
    /// Value at `time` of a rotation curve; identity without keys.
    Quat EvaluateRotation(float time) const;
};

class AnimationClip {
public:
    std::string name;
    /// Seconds. Adding a key later than the length extends it.
    float length = 0.0f;
    WrapMode wrapMode = WrapMode::Once;
    /// At most one curve per (path, property).
    std::vector<AnimationCurve> curves;

    /// The curve of (path, property), made (empty, linear) when missing.
    AnimationCurve& CurveFor(std::string_view path, AnimatedProperty property);
    const AnimationCurve* FindCurve(std::string_view path, AnimatedProperty property) const;

    /// Keys keep time order: a key at the time of an existing one goes after it (a step).
    void AddPositionKey(std::string_view path, float time, const Vec3& value);
    void AddScaleKey(std::string_view path, float time, const Vec3& value);
    void AddRotationKey(std::string_view path, float time, const Quat& value);
    /// A rotation key from Euler degrees; interpolation between keys takes the shorter
    /// way, so keys more than 180 degrees apart need a key between them.
    void AddEulerKey(std::string_view path, float time, const Vec3& degrees);

    /// Maps a playback time (seconds, any value) to the clip time the wrap mode gives.
    float WrapTime(double time) const;
};

/// Clip time for playback `time` under `mode` on a clip of `length` seconds (0 for a
/// clip without length).
float WrapClipTime(double time, float length, WrapMode mode);

}  // namespace engine
