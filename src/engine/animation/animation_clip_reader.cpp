/*
 * Turns clip JSON into an AnimationClip, or into a list of the faults found. ReadAnimationClip
 * loads the file's text and passes it to ParseAnimationClip, which parses the JSON and gives the
 * document to a ClipReader. The reader walks from document to curves to keys and, where it can,
 * carries on after a fault so that one run reports several. The shared state is the error text: if
 * it is not empty at the end, the clip is dropped.
 */
#include "engine/animation/animation_clip_reader.h"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "engine/math/rotation.h"
#include "engine/scenefile/json_document.h"
#include "engine/scenefile/json_text.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// A key may itself contain a slash, so it is escaped before it becomes part of a JSON pointer.
std::string PointerToken(const std::string& key) { return "/" + EscapePointerToken(key); }

/// Collects every fault of one file.
class ClipReader {
public:
    explicit ClipReader(std::string shownName) : m_file(std::move(shownName)) {}

    // Use a reader for one document, because m_errors is never cleared.
    Result<std::shared_ptr<AnimationClip>> Read(const Json& document) {
        auto clip = std::make_shared<AnimationClip>();
        // Default name, so "anim/Recoil.json" gives "Recoil"; a valid "name" replaces it.
        clip->name = std::filesystem::path(m_file).stem().string();
        if (!document.is_object()) {
            Fail("", "expected a clip object with \"curves\"");
            return Finish(clip);
        }
        // Unknown keys are faults, so a misspelt optional key is reported instead of silently
        // leaving the default.
        CheckKeys(document, "", {"name", "length", "wrap", "curves"});
        if (document.contains("name")) {
            if (document["name"].is_string() && !document["name"].get<std::string>().empty())
                clip->name = document["name"].get<std::string>();
            else Fail("/name", "expected a non-empty string");
        }
        ReadWrap(document, *clip);
        if (!document.contains("curves") || !document["curves"].is_array()) {
            Fail("/curves", "expected an array of curves");
        } else {
            const Json& curves = document["curves"];
            for (size_t i = 0; i < curves.size(); ++i) ReadCurve(curves[i], "/curves/" + std::to_string(i), *clip);
        }
        float lastKey = 0.0f;
        // The last key of a curve is also its latest, since decreasing times are refused.
        for (const AnimationCurve& curve : clip->curves) lastKey = std::max(lastKey, curve.LastKeyTime());
        clip->length = lastKey;
        if (document.contains("length")) {
            float length = 0.0f;
            // An explicit length wins even when it is shorter: with keys up to 0.5 s and a length
            // of 0.2, wrapped times never reach the later keys.
            if (ReadTime(document["length"], "/length", length)) clip->length = length;
        }
        return Finish(clip);
    }

private:
    // Adds one line per fault, such as "Recoil.json: /curves/0/keys/1/t: key times must not
    // decrease". An empty pointer, the whole document, is shown as "/".
    void Fail(const std::string& pointer, const std::string& message) {
        if (!m_errors.empty()) m_errors += '\n';
        m_errors += m_file + ": " + (pointer.empty() ? "/" : pointer) + ": " + message;
    }

    // The reader's single way out, which is why the other methods can report a fault and simply go
    // on.
    Result<std::shared_ptr<AnimationClip>> Finish(std::shared_ptr<AnimationClip> clip) {
        if (!m_errors.empty()) return Error{m_errors};
        return clip;
    }

    void CheckKeys(const Json& node, const std::string& pointer, std::initializer_list<const char*> known) {
        for (const auto& [key, value] : node.items()) {
            bool found = false;
            for (const char* name : known) found = found || key == name;
            if (!found) Fail(pointer + PointerToken(key), "unknown key");
        }
    }

    // `out` is written on success only, so callers keep their default after a fault.
    bool ReadTime(const Json& value, const std::string& pointer, float& out) {
        if (!value.is_number()) {
            Fail(pointer, std::string("expected a number, found ") + std::string(value.type_name()));
            return false;
        }
        // Read as the float it will be stored as, so a number too large for one turns infinite and
        // is refused below.
        const float number = value.get<float>();
        if (!std::isfinite(number) || number < 0.0f) {
            Fail(pointer, "expected a finite time of 0 or more seconds");
            return false;
        }
        out = number;
        return true;
    }

    void ReadWrap(const Json& document, AnimationClip& clip) {
        // Without the key the clip keeps the wrap mode it was constructed with.
        if (!document.contains("wrap")) return;
        static const std::pair<const char*, WrapMode> kModes[] = {{"once", WrapMode::Once},
                                                                   {"loop", WrapMode::Loop},
                                                                   {"pingPong", WrapMode::PingPong},
                                                                   {"clampForever", WrapMode::ClampForever}};
        const Json& value = document["wrap"];
        if (value.is_string())
            for (const auto& [name, mode] : kModes)
                if (value.get<std::string>() == name) {
                    clip.wrapMode = mode;
                    return;
                }
        Fail("/wrap", "expected once, loop, pingPong or clampForever, found " + value.dump());
    }

    // The property has no default, unlike wrap and interpolation: it decides whether keys go to
    // vectorKeys or rotationKeys.
    bool ReadProperty(const Json& curve, const std::string& pointer, AnimatedProperty& out) {
        static const std::pair<const char*, AnimatedProperty> kProperties[] = {
            {"position", AnimatedProperty::Position},
            {"rotation", AnimatedProperty::Rotation},
            {"scale", AnimatedProperty::Scale}};
        if (!curve.contains("property")) {
            Fail(pointer + "/property", "a curve needs its property: position, rotation or scale");
            return false;
        }
        const Json& value = curve["property"];
        if (value.is_string())
            for (const auto& [name, property] : kProperties)
                if (value.get<std::string>() == name) {
                    out = property;
                    return true;
                }
        Fail(pointer + "/property", "expected position, rotation or scale, found " + value.dump());
        return false;
    }

    void ReadInterpolation(const Json& curve, const std::string& pointer, AnimationCurve& out) {
        if (!curve.contains("interpolation")) return;
        const Json& value = curve["interpolation"];
        // Comparing a JSON value that is not a string with text is simply false, so wrong types
        // end in the Fail below without a type check.
        if (value == "linear") out.interpolation = Interpolation::Linear;
        else if (value == "smooth") out.interpolation = Interpolation::Smooth;
        else Fail(pointer + "/interpolation", "expected linear or smooth, found " + value.dump());
    }

    // Builds the curve in a local and appends it at the end, so the clip never holds a curve that
    // is still being read.
    void ReadCurve(const Json& node, const std::string& pointer, AnimationClip& clip) {
        if (!node.is_object()) {
            Fail(pointer, "expected a curve object");
            return;
        }
        CheckKeys(node, pointer, {"path", "property", "interpolation", "keys"});
        AnimationCurve curve;
        bool usable = true;
        if (!node.contains("path") || !node["path"].is_string()) {
            Fail(pointer + "/path", "a curve needs the path of its transform as a string (\"\" for the object)");
            usable = false;
        } else {
            curve.path = node["path"].get<std::string>();
        }
        // ReadProperty stands on the left so that it runs even after a bad path. The other way
        // round, && would skip it and its fault would go unreported.
        usable = ReadProperty(node, pointer, curve.property) && usable;
        ReadInterpolation(node, pointer, curve);
        if (!node.contains("keys") || !node["keys"].is_array() || node["keys"].empty()) {
            Fail(pointer + "/keys", "expected a non-empty array of keys");
            return;
        }
        if (!usable) return;  // keys cannot be checked without knowing the property
        const Json& keys = node["keys"];
        float previous = 0.0f;
        for (size_t i = 0; i < keys.size(); ++i) {
            const std::string here = pointer + "/keys/" + std::to_string(i);
            float time = 0.0f;
            if (ReadKey(keys[i], here, curve, time)) {
                // Equal times are allowed and make a step. A bad key leaves `previous` alone, so
                // for times 0, 0.5, bad, 0.4 the last is compared with 0.5.
                if (i > 0 && time < previous) Fail(here + "/t", "key times must not decrease");
                previous = time;
            }
        }
        // Two curves for the same path and property would both feed one channel of the pose and be
        // mixed together. Checked after the keys so that their faults are reported as well.
        if (clip.FindCurve(curve.path, curve.property)) {
            Fail(pointer, "another curve already animates this property of '" + curve.path + "'");
            return;
        }
        clip.curves.push_back(std::move(curve));
    }

    // Appends the key to `curve`; false (after reporting) when the key is bad.
    bool ReadKey(const Json& node, const std::string& pointer, AnimationCurve& curve, float& time) {
        if (!node.is_object()) {
            Fail(pointer, "expected a key object {\"t\": seconds, \"v\": [...]}");
            return false;
        }
        CheckKeys(node, pointer, {"t", "v"});
        bool good = true;
        if (!node.contains("t")) {
            Fail(pointer + "/t", "a key needs its time");
            good = false;
        } else {
            // A bad time does not end the method, so faults in "v" are reported in the same run.
            good = ReadTime(node["t"], pointer + "/t", time);
        }
        const size_t maxCount = curve.IsRotation() ? 4 : 3;
        const char* expected = curve.IsRotation() ? "expected 3 numbers (Euler degrees) or 4 (a quaternion x, y, z, w)"
                                                  : "expected an array of 3 numbers";
        if (!node.contains("v") || !node["v"].is_array() || node["v"].size() < 3 || node["v"].size() > maxCount) {
            Fail(pointer + "/v", expected);
            return false;
        }
        const Json& value = node["v"];
        float numbers[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_number() || !std::isfinite(value[i].get<float>())) {  // a float holds it
                Fail(pointer + "/v/" + std::to_string(i), "expected a finite number");
                good = false;
                continue;
            }
            numbers[i] = value[i].get<float>();
        }
        // Nothing is appended for a bad key. The whole file is refused in any case, so the gap is
        // never played.
        if (!good) return false;
        if (!curve.IsRotation()) {
            curve.vectorKeys.push_back({time, Vec3{numbers[0], numbers[1], numbers[2]}});
            return true;
        }
        Quat rotation = FromEuler(Vec3{numbers[0], numbers[1], numbers[2]});
        if (value.size() == 4) {
            // The constructor takes w first while the file has it last: [0, 0, 0, 1] becomes
            // Quat{1, 0, 0, 0}, the identity.
            const Quat raw{numbers[3], numbers[0], numbers[1], numbers[2]};
            const float size = glm::length(raw);
            // A quaternion near zero has no usable direction. The negated test also catches NaN,
            // and the second one a length that overflowed. Others are scaled to unit length, [0,
            // 0, 0, 2] becoming [0, 0, 0, 1].
            if (!(size > 1e-6f) || !std::isfinite(size)) {
                Fail(pointer + "/v", "a quaternion key must not be zero");
                return false;
            }
            rotation = raw / size;
        }
        curve.rotationKeys.push_back({time, rotation});
        return true;
    }

    std::string m_file;
    std::string m_errors;
};

}  // namespace

// Syntax faults end here with the parser's message; the clip's own rules are checked only on a
// document that parsed.
Result<std::shared_ptr<AnimationClip>> ParseAnimationClip(const std::string& text, const std::string& shownName) {
    auto document = ParseJsonText(text, shownName);
    if (!document) return Error{document.ErrorText()};
    try {
        return ClipReader(shownName).Read(document.Value());
    } catch (const std::exception& e) {
        // Not expected from checked values; still the file's fault, never the game's end.
        return Error{shownName + ": cannot be read: " + e.what()};
    }
}

Result<std::shared_ptr<AnimationClip>> ReadAnimationClip(const std::filesystem::path& file,
                                                         const std::string& shownName) {
    // Settled before the file is opened, so that a failure to open it is reported under the same
    // name as faults in its content.
    const std::string shown = shownName.empty() ? file.string() : shownName;
    std::ifstream in(file, std::ios::binary);
    if (!in) return Error{shown + ": cannot open the file"};
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return Error{shown + ": cannot read the file"};
    // An empty file arrives here as empty text and is left to the JSON parser to judge.
    return ParseAnimationClip(buffer.str(), shown);
}

}  // namespace engine
