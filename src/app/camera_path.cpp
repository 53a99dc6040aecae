/*
 * Reads a camera path from JSON and works out the camera's pose at a given time. ReadCameraPath
 * loads the text, ParsePath and ReadKey check it key by key and stop at the first fault, and the
 * CameraPath they build is not changed afterwards. At relies on what those checks establish: at
 * least two keys, rising times, and a look direction in every key. Each parser adds its part of
 * the JSON pointer to the message, and ReadCameraPath puts the file name in front.
 */
#include "app/camera_path.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace app {
namespace {

using Json = nlohmann::json;

// A key must look at a point at least this far from itself to have a direction.
constexpr float kMinLookDistance = 1e-3f;

// Gives p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the slopes there. The curve can leave
// the range of its points: at t = 0.5 it is (9 * (p1 + p2) - p0 - p3) / 16, so 0, 0, 10, 0 gives
// 5.625.
engine::Vec3 CatmullRom(const engine::Vec3& p0, const engine::Vec3& p1, const engine::Vec3& p2,
                        const engine::Vec3& p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

// The type test must come first, since get<double> throws on a value that is not a number.
bool IsFinite(const Json& value) { return value.is_number() && std::isfinite(value.get<double>()); }

engine::Status ReadPoint(const Json& key, const char* name, const std::string& where, engine::Vec3& out) {
    const auto found = key.find(name);
    if (found == key.end()) return engine::Error{where + ": missing '" + name + "'"};
    if (!found->is_array() || found->size() != 3 || !std::all_of(found->begin(), found->end(), IsFinite))
        return engine::Error{where + "/" + name + ": expected three finite numbers"};
    out = engine::Vec3((*found)[0].get<float>(), (*found)[1].get<float>(), (*found)[2].get<float>());
    return {};
}

// A negative previousTime means there is no key before this one. That cannot be mistaken for a
// real time, because the first key must be at 0 and the later ones must rise. Times of 0, 2, 2
// fail at /keys/2/time.
engine::Status ReadKey(const Json& key, const std::string& where, double previousTime, CameraKey& out) {
    if (!key.is_object()) return engine::Error{where + ": expected an object with time, position and lookAt"};
    const auto time = key.find("time");
    if (time == key.end()) return engine::Error{where + ": missing 'time'"};
    if (!IsFinite(*time)) return engine::Error{where + "/time: expected a finite number of seconds"};
    out.time = time->get<double>();
    if (previousTime < 0.0 && out.time != 0.0) return engine::Error{where + "/time: the first key is at time 0"};
    if (previousTime >= 0.0 && out.time <= previousTime)
        return engine::Error{where + "/time: times must rise from key to key"};
    if (engine::Status s = ReadPoint(key, "position", where, out.position); !s) return s;
    if (engine::Status s = ReadPoint(key, "lookAt", where, out.lookAt); !s) return s;
    if (glm::length(out.lookAt - out.position) < kMinLookDistance)
        return engine::Error{where + "/lookAt: the camera must look at a point away from its position"};
    return {};
}

engine::Result<CameraPath> ParsePath(const Json& root) {
    if (!root.is_object()) return engine::Error{"expected an object with keys"};
    uint64_t seed = CameraPath::kDefaultSeed;
    if (const auto found = root.find("seed"); found != root.end()) {
        // Refuses negative numbers and also fractions, even one written as 19.0.
        if (!found->is_number_unsigned()) return engine::Error{"/seed: expected a whole number from 0"};
        seed = found->get<uint64_t>();
    }
    const auto keys = root.find("keys");
    if (keys == root.end()) return engine::Error{"/keys: missing"};
    if (!keys->is_array() || keys->size() < 2) return engine::Error{"/keys: expected an array of at least two keys"};
    std::vector<CameraKey> read(keys->size());
    for (size_t i = 0; i < keys->size(); ++i) {
        const double previous = i ? read[i - 1].time : -1.0;
        if (engine::Status s = ReadKey((*keys)[i], "/keys/" + std::to_string(i), previous, read[i]); !s)
            return engine::Error{s.ErrorText()};
    }
    return CameraPath(std::move(read), seed);
}

}  // namespace

// The assertion looks at m_keys because keys has already been moved from. With fewer than two keys
// At would have no segment to work on.
CameraPath::CameraPath(std::vector<CameraKey> keys, uint64_t seed) : m_keys(std::move(keys)), m_seed(seed) {
    assert(m_keys.size() >= 2);
}

// Finds the first key later than the time and blends from the key before it. With keys at 0, 2 and
// 5, time 3 picks the segment from 2 to 5 and t = 1/3. Time 7 finds no later key, stays on that
// segment and has t cut to 1; time -1 uses the first segment with t = 0.
CameraPose CameraPath::At(double seconds) const {
    const auto after = std::upper_bound(m_keys.begin(), m_keys.end(), seconds,
                                        [](double t, const CameraKey& key) { return t < key.time; });
    // Clamped to the segment that holds the time: the ends hold still.
    const size_t next = std::clamp<size_t>(static_cast<size_t>(after - m_keys.begin()), 1, m_keys.size() - 1);
    const size_t i1 = next - 1, i2 = next;
    // The end segments lack an outer neighbour, so their own end key is used twice.
    const size_t i0 = i1 ? i1 - 1 : i1, i3 = std::min(i2 + 1, m_keys.size() - 1);
    // Greater than zero because the times strictly rise, so the division below is sound.
    const double span = m_keys[i2].time - m_keys[i1].time;
    const float t = static_cast<float>(std::clamp((seconds - m_keys[i1].time) / span, 0.0, 1.0));
    CameraPose pose;
    pose.position = CatmullRom(m_keys[i0].position, m_keys[i1].position, m_keys[i2].position, m_keys[i3].position, t);
    const engine::Vec3 target =
        CatmullRom(m_keys[i0].lookAt, m_keys[i1].lookAt, m_keys[i2].lookAt, m_keys[i3].lookAt, t);
    const engine::Vec3 forward = target - pose.position;
    // The curves can bring the two points together between keys: keep looking the way
    // the nearer key looks.
    const CameraKey& nearer = t < 0.5f ? m_keys[i1] : m_keys[i2];
    // The fallback uses the same minimum distance that ReadKey demands of every key, so a key read
    // from a file gives a usable direction here.
    pose.rotation = engine::LookRotation(glm::length(forward) > kMinLookDistance ? forward
                                                                                  : nearer.lookAt - nearer.position);
    return pose;
}

engine::Result<CameraPath> ReadCameraPath(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::ifstream in(file, std::ios::binary);
    if (!in) return engine::Error{name + ": cannot open the file"};
    std::stringstream text;
    text << in.rdbuf();
    const std::string contents = text.str();
    // With exceptions turned off, bad text comes back as a discarded value. An empty file ends up
    // here too.
    Json root = Json::parse(contents, nullptr, false);
    if (root.is_discarded()) return engine::Error{name + ": not valid JSON"};
    auto path = ParsePath(root);
    if (!path) return engine::Error{name + ": " + path.ErrorText()};
    return path;
}

}  // namespace app
