#pragma once
// A camera's flight through a scene for the timed demo: keys of time, position and the
// point looked at, read from a JSON file. Between keys both points follow a
// Catmull-Rom curve, so the camera moves and turns smoothly through every key; before
// the first key and after the last it holds still there.
//
//   { "seed": 19, "keys": [ { "time": 0, "position": [0, 3, -20], "lookAt": [0, 2, 0] }, ... ] }
//
// "seed" (optional, a whole number from 0) seeds the random generator, so the scene's
// soldiers do the same in every run.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/engine.h"

namespace app {

struct CameraKey {
    double time = 0.0;  // seconds from the start
    engine::Vec3 position{0.0f};
    engine::Vec3 lookAt{0.0f, 0.0f, 1.0f};
};

struct CameraPose {
    engine::Vec3 position{0.0f};
    engine::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

class CameraPath {
public:
    static constexpr uint64_t kDefaultSeed = 19;

    /// Keys with rising times, at least two, each looking at a point apart from itself
    /// (an assertion guards it: ReadCameraPath checks files).
    CameraPath(std::vector<CameraKey> keys, uint64_t seed = kDefaultSeed);

    /// Seconds from the first key's time 0 to the last key.
    double Duration() const { return m_keys.back().time; }
    uint64_t Seed() const { return m_seed; }
    /// Where the camera is and which way it looks `seconds` into the flight.
    CameraPose At(double seconds) const;

private:
    std::vector<CameraKey> m_keys;
    uint64_t m_seed;
};

/// Reads a path file; fails with "<file>: <JSON pointer>: <message>" for the first fault
/// (missing or non-finite numbers, times that do not rise, a key looking at itself).
engine::Result<CameraPath> ReadCameraPath(const std::filesystem::path& file);

}  // namespace app
