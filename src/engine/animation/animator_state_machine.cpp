/*
 * Reads animator states and transitions from JSON objects. Each Read checks the object's type and
 * keys, then fills a local value member by member, and stops at the first fault with a pointer to
 * the offending key. The result is moved to `out` only once everything has passed, so a failed
 * read leaves `out` as it was.
 */
#include "engine/animation/animator_state_machine.h"

#include <cmath>
#include <initializer_list>

#include "engine/scene/field_value_json.h"

namespace engine {
namespace {

// Refusing unknown keys keeps a misspelt one from silently falling back to a default: "sped" fails
// at "/sped".
FieldStatus CheckKeys(const Json& value, std::initializer_list<const char*> known, const char* what) {
    for (const auto& [key, member] : value.items()) {
        bool found = false;
        for (const char* name : known) found = found || key == name;
        if (!found) return FieldError{"/" + key, std::string("unknown key of ") + what};
    }
    return {};
}

FieldStatus ReadName(const Json& value, const char* key, std::string& out) {
    if (!value.contains(key) || !value[key].is_string() || value[key].get<std::string>().empty())
        return FieldError{std::string("/") + key, "expected a non-empty string"};
    out = value[key].get<std::string>();
    return {};
}

// Reads value[key] with its codec when present, naming the key in a fault.
template <typename T>
FieldStatus ReadMember(const Json& value, const char* key, T& out, FieldReadContext& ctx) {
    // An absent member is no fault; `out` keeps the default of its struct.
    if (!value.contains(key)) return {};
    const std::string token = std::string("/") + key;
    ctx.PushPointer(token);
    FieldStatus error = FieldCodec<T>::Read(FieldValueOf(value[key]), out, ctx);
    ctx.PopPointer(token);
    // The codec's pointer is relative to the member, so a fault at "/x" inside "clip" becomes
    // "/clip/x".
    if (error) error->pointer = token + error->pointer;
    return error;
}

}  // namespace

FieldStatus FieldCodec<AnimatorState>::Read(const FieldValue& field, AnimatorState& out, FieldReadContext& ctx) {
    const Json& value = JsonOf(field);
    if (!value.is_object()) return FieldFail("expected a state object, found " + std::string(value.type_name()));
    if (auto error = CheckKeys(value, {"name", "clip", "speed", "loop"}, "a state")) return error;
    AnimatorState read;
    if (auto error = ReadName(value, "name", read.name)) return error;
    // A state of this name could not be told from the wildcard in a transition's "from".
    if (read.name == kAnyState) return FieldError{"/name", "'Any' is kept for transitions from any state"};
    if (auto error = ReadMember(value, "clip", read.clip, ctx)) return error;
    if (auto error = ReadMember(value, "speed", read.speed, ctx)) return error;
    // Clip time grows by frame time multiplied by speed, so one non-finite value would spoil it
    // for good.
    if (!std::isfinite(read.speed)) return FieldError{"/speed", "expected a finite number"};
    if (auto error = ReadMember(value, "loop", read.loop, ctx)) return error;
    out = std::move(read);
    return {};
}

FieldStatus FieldCodec<AnimatorTransition>::Read(const FieldValue& field, AnimatorTransition& out, FieldReadContext& ctx) {
    const Json& value = JsonOf(field);
    if (!value.is_object()) return FieldFail("expected a transition object, found " + std::string(value.type_name()));
    if (auto error = CheckKeys(value, {"from", "to", "trigger", "duration"}, "a transition")) return error;
    AnimatorTransition read;
    if (auto error = ReadName(value, "from", read.from)) return error;
    // Whether such a state exists cannot be judged from the transition alone; Animator::Rebuild
    // checks that.
    if (auto error = ReadName(value, "to", read.to)) return error;
    if (read.to == kAnyState) return FieldError{"/to", "a transition goes to a state, not to 'Any'"};
    if (auto error = ReadName(value, "trigger", read.trigger)) return error;
    if (auto error = ReadMember(value, "duration", read.duration, ctx)) return error;
    if (!std::isfinite(read.duration) || read.duration < 0.0f)
        return FieldError{"/duration", "expected a finite number of seconds, 0 or more"};
    out = std::move(read);
    return {};
}

}  // namespace engine
