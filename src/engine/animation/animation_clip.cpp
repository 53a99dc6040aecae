/*
 * Samples keyframe curves and maps a running time into a clip's length. The key-adding methods
 * find or create the curve for a path and property, insert the key in time order and extend the
 * length. Evaluation depends on that order, because it finds the two surrounding keys by binary
 * search. Wrapping is separate from sampling: a player wraps its time first and passes the result
 * to the curves.
 */
#include "engine/animation/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/math/rotation.h"

namespace engine {
namespace {

// Index of the first key later than `time` (keys.size() past the last one).
template <typename Key>
size_t UpperKey(const std::vector<Key>& keys, float time) {
    // For keys at 0, 1, 1 and 2, time 1 gives index 3, so the segment starts at the later of the
    // two equal keys.
    return static_cast<size_t>(
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& key) { return t < key.time; }) -
        keys.begin());
}

// Inserts after every key at or before its time, so equal times make a step.
template <typename Key>
void InsertKey(std::vector<Key>& keys, const Key& key) {
    keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(UpperKey(keys, key.time)), key);
}

// Slope at key i from its neighbours; flat at the first and last key.
Vec3 Tangent(const std::vector<VectorKey>& keys, size_t i) {
    if (i == 0 || i + 1 >= keys.size()) return Vec3{0.0f};
    // Neighbours of value 0 at 0 s and 4 at 2 s give a slope of 2 per second. Neighbours at the
    // same time have no slope, so the result is flat.
    const float span = keys[i + 1].time - keys[i - 1].time;
    return span > 0.0f ? (keys[i + 1].value - keys[i - 1].value) / span : Vec3{0.0f};
}

}  // namespace

float AnimationCurve::LastKeyTime() const {
    if (IsRotation()) return rotationKeys.empty() ? 0.0f : rotationKeys.back().time;
    return vectorKeys.empty() ? 0.0f : vectorKeys.back().time;
}

Vec3 AnimationCurve::EvaluateVector(float time) const {
    if (vectorKeys.empty()) return Vec3{0.0f};
    const size_t next = UpperKey(vectorKeys, time);
    // Before the first key and after the last one the curve holds the end value instead of
    // extrapolating.
    if (next == 0) return vectorKeys.front().value;
    if (next == vectorKeys.size()) return vectorKeys.back().value;
    const VectorKey& a = vectorKeys[next - 1];
    const VectorKey& b = vectorKeys[next];
    const float span = b.time - a.time;
    // With sorted keys a.time <= time < b.time holds here, so s stays within 0 and 1.
    const float s = span > 0.0f ? (time - a.time) / span : 1.0f;
    if (interpolation == Interpolation::Linear) return a.value + (b.value - a.value) * s;
    // Cubic Hermite weights. Tangents are per second while s runs from 0 to 1, hence the factor
    // span. Halfway, the values count 0.5 each and the scaled tangents 0.125 and -0.125.
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f, h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2, h11 = s3 - s2;
    return h00 * a.value + h10 * span * Tangent(vectorKeys, next - 1) + h01 * b.value +
           h11 * span * Tangent(vectorKeys, next);
}

Quat AnimationCurve::EvaluateRotation(float time) const {
    if (rotationKeys.empty()) return kQuatIdentity;
    const size_t next = UpperKey(rotationKeys, time);
    if (next == 0) return rotationKeys.front().value;
    if (next == rotationKeys.size()) return rotationKeys.back().value;
    const RotationKey& a = rotationKeys[next - 1];
    const RotationKey& b = rotationKeys[next];
    const float span = b.time - a.time;
    float s = span > 0.0f ? (time - a.time) / span : 1.0f;
    // Eases each segment by itself, 0.25 becoming about 0.156, so the rotation comes to rest at
    // every key, while vector curves keep their slope through inner keys.
    if (interpolation == Interpolation::Smooth) s = s * s * (3.0f - 2.0f * s);
    return Slerp(a.value, b.value, s);
}

// The reference points into `curves` and is good until another curve is added.
AnimationCurve& AnimationClip::CurveFor(std::string_view path, AnimatedProperty property) {
    for (AnimationCurve& curve : curves)
        if (curve.path == path && curve.property == property) return curve;
    AnimationCurve& added = curves.emplace_back();
    added.path = std::string(path);
    added.property = property;
    return added;
}

const AnimationCurve* AnimationClip::FindCurve(std::string_view path, AnimatedProperty property) const {
    for (const AnimationCurve& curve : curves)
        if (curve.path == path && curve.property == property) return &curve;
    return nullptr;
}

void AnimationClip::AddPositionKey(std::string_view path, float time, const Vec3& value) {
    InsertKey(CurveFor(path, AnimatedProperty::Position).vectorKeys, VectorKey{time, value});
    // The length is only ever raised here, so a longer one set beforehand stays.
    length = std::max(length, time);
}

void AnimationClip::AddScaleKey(std::string_view path, float time, const Vec3& value) {
    InsertKey(CurveFor(path, AnimatedProperty::Scale).vectorKeys, VectorKey{time, value});
    length = std::max(length, time);
}

void AnimationClip::AddRotationKey(std::string_view path, float time, const Quat& value) {
    // Slerp works on unit quaternions, so the key is normalized once here rather than at each
    // evaluation.
    InsertKey(CurveFor(path, AnimatedProperty::Rotation).rotationKeys, RotationKey{time, glm::normalize(value)});
    length = std::max(length, time);
}

void AnimationClip::AddEulerKey(std::string_view path, float time, const Vec3& degrees) {
    AddRotationKey(path, time, FromEuler(degrees));
}

float AnimationClip::WrapTime(double time) const { return WrapClipTime(time, length, wrapMode); }

float WrapClipTime(double time, float length, WrapMode mode) {
    if (!(length > 0.0f) || !std::isfinite(time)) return 0.0f;
    const double span = length;
    switch (mode) {
        case WrapMode::Loop: {
            // floor also wraps negative times from the end: with length 1, -0.25 becomes 0.75. The
            // clamp catches rounding just outside the range.
            const double wrapped = time - std::floor(time / span) * span;
            return static_cast<float>(std::clamp(wrapped, 0.0, span));
        }
        case WrapMode::PingPong: {
            // One cycle is there and back, twice the length. With length 1, a time of 1.25 gives 1
            // - |1.25 - 1| = 0.75, on the way back.
            double wrapped = time - std::floor(time / (2.0 * span)) * (2.0 * span);
            wrapped = std::clamp(wrapped, 0.0, 2.0 * span);
            return static_cast<float>(span - std::fabs(wrapped - span));
        }
        case WrapMode::Once:
        case WrapMode::ClampForever:
            break;
    }
    // Once and ClampForever sample alike; stopping a Once clip is the player's task.
    return static_cast<float>(std::clamp(time, 0.0, span));
}

}  // namespace engine
