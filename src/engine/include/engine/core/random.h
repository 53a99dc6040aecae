#pragma once
// The process-wide random generator. Runs are deterministic: the built-in PCG32
// starts from a fixed seed until the app seeds it (with the time, say). Tests seed
// it or replace the bit source to force exact values.

#include <cstdint>
#include <functional>

#include "engine/math/types.h"

namespace engine {

class Random {
public:
    /// Restarts the built-in generator from `seed`; equal seeds give equal sequences.
    static void Seed(uint64_t seed);
    /// Replaces the source of 32-bit values; an empty function restores the built-in
    /// generator (which keeps its own state meanwhile).
    static void SetSource(std::function<uint32_t()> source);

    /// Values drawn since the last Seed(): two runs that drew differently part here first.
    static uint64_t DrawCount();

    /// Next 32 raw bits.
    static uint32_t NextUInt();
    /// Integer in [min, max); `min` when max <= min. Maps the 32 bits by
    /// multiply-and-shift, so there is no modulo bias.
    static int Range(int min, int max);
    /// Float in [min, max], both ends reachable.
    static float Range(float min, float max);
    /// Float in [0, 1], both ends reachable.
    static float Value();
    /// Uniformly distributed unit quaternion (three draws).
    static Quat Rotation();
    /// Uniform point with length <= 1 (three draws).
    static Vec3 InsideUnitSphere();
    /// Uniform point in the unit disc (two draws).
    static Vec2 InsideUnitCircle();
    /// Uniform point on the unit sphere (two draws).
    static Vec3 OnUnitSphere();
};

}  // namespace engine
