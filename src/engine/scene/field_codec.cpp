/*
 * Implements the codecs that need no template, plus the number and binding readers, and registers
 * the engine's base component classes. Each reader checks the kind of the value before converting
 * it and reports a mismatch as a FieldError. A binding is checked against the ClassRegistry while
 * it is read, but its target is only handed to the context for later resolution.
 */
#include "engine/scene/field_codec.h"

#include <cmath>
#include <limits>

#include "engine/scene/behaviour.h"
#include "engine/scene/field_value_json.h"
#include "engine/scene/registration.h"
#include "engine/scene/transform.h"

namespace engine {

FieldStatus FieldCodec<bool>::Read(const FieldValue& value, bool& out, FieldReadContext&) {
    if (!value.IsBool()) return FieldFail("expected true or false, found " + value.TypeName());
    out = value.AsBool();
    return {};
}

FieldStatus FieldCodec<int>::Read(const FieldValue& value, int& out, FieldReadContext&) {
    if (value.IsInteger()) {
        // Read at 64 bits so that the range can be tested before narrowing: 3000000000 is refused
        // here instead of wrapping to a negative int.
        const int64_t number = value.AsInteger();
        if (number < INT32_MIN || number > INT32_MAX) return FieldFail("integer out of range");
        out = static_cast<int>(number);
        return {};
    }
    // Reached only by numbers written as floating point. 3.0 equals its truncation and is stored
    // as 3, while 3.5 is refused with its text in the message.
    if (value.IsNumber()) {
        const double number = value.AsNumber();
        // Range first: converting a double outside an integer's range is undefined.
        if (number >= INT32_MIN && number <= INT32_MAX && number == std::trunc(number)) {
            out = static_cast<int>(number);
            return {};
        }
        return FieldFail("expected a whole number, found " + value.Text());
    }
    return FieldFail("expected a whole number, found " + value.TypeName());
}

FieldStatus ReadNumber(const FieldValue& value, double& out) {
    if (!value.IsNumber()) return FieldFail("expected a number, found " + value.TypeName());
    out = value.AsNumber();
    return {};
}

FieldStatus FieldCodec<std::string>::Read(const FieldValue& value, std::string& out, FieldReadContext&) {
    if (!value.IsString()) return FieldFail("expected a string, found " + value.TypeName());
    out = value.AsString();
    return {};
}

FieldStatus ReadNumbers(const FieldValue& value, float* out, int minCount, int maxCount) {
    const int count = static_cast<int>(value.Size());
    // The array test is needed besides the count, because Size() also counts the members of an
    // object.
    if (!value.IsArray() || count < minCount || count > maxCount) {
        const std::string counts = minCount == maxCount ? std::to_string(maxCount)
                                                        : std::to_string(minCount) + " to " + std::to_string(maxCount);
        return FieldFail("expected an array of " + counts + " numbers");
    }
    for (int i = 0; i < count; ++i) {
        const FieldValue element = value[static_cast<size_t>(i)];
        if (!element.IsNumber()) return FieldError{"/" + std::to_string(i), "expected a number"};
        const double number = element.AsNumber();
        // Compared as a double before narrowing, since converting a value beyond float's range is
        // undefined. 1e39 exceeds the float maximum of about 3.4e38 and is refused; the negated
        // form would refuse NaN too.
        if (!(std::abs(number) <= static_cast<double>(std::numeric_limits<float>::max())))
            return FieldError{"/" + std::to_string(i), "number " + element.Text() + " is too large"};
        // Elements are stored as they pass, so a failure at index 2 leaves out[0] and out[1]
        // already changed. Slots from count onwards are not touched, which lets a caller preset
        // defaults.
        out[i] = static_cast<float>(number);
    }
    return {};
}

// Checks the shape first, then the component type, then the operation within that type, as each
// lookup depends on the one before. The fields of `out` are filled along the way, so after an
// error it may be half written.
FieldStatus FieldCodec<Binding>::Read(const FieldValue& field, Binding& out, FieldReadContext& ctx) {
    const Json& value = JsonOf(field);
    if (!value.is_object()) return FieldFail("expected a binding object, found " + std::string(value.type_name()));
    // Unknown keys are errors, so a misspelt "argment" is reported instead of silently leaving the
    // binding without its argument.
    for (const auto& [key, member] : value.items())
        if (key != "target" && key != "component" && key != "operation" && key != "argument")
            return FieldError{"/" + key, "unknown key of a binding"};
    for (const char* key : {"target", "component", "operation"})
        if (!value.contains(key) || !value[key].is_string())
            return FieldError{std::string("/") + key, "a binding needs a string here"};

    out.component = value["component"].get<std::string>();
    const ClassInfo* info = ClassRegistry::Find(out.component);
    if (!info) return FieldError{"/component", "unknown component type '" + out.component + "'"};
    out.operation = value["operation"].get<std::string>();
    const OperationInfo* op = info->FindOperation(out.operation);
    if (!op) return FieldError{"/operation", out.component + " has no operation '" + out.operation + "'"};

    // Cleared first so that no earlier argument survives; a missing or null "argument" leaves this
    // empty Value.
    out.argument = Value{};
    if (value.contains("argument")) {
        const Json& argument = value["argument"];
        // The integer test must precede the general number test, which integers also satisfy: 2 is
        // stored as an int and 2.0 as a float.
        if (argument.is_boolean()) {
            out.argument = argument.get<bool>();
        } else if (argument.is_number_integer()) {
            const int64_t number = argument.get<int64_t>();
            if (number < INT32_MIN || number > INT32_MAX) return FieldError{"/argument", "integer out of range"};
            out.argument = static_cast<int>(number);
        } else if (argument.is_number()) {
            const float number = argument.get<float>();
            if (!std::isfinite(number)) return FieldError{"/argument", "number " + argument.dump() + " is too large"};
            out.argument = number;
        } else if (argument.is_string()) {
            out.argument = argument.get<std::string>();
        } else if (!argument.is_null()) {
            return FieldError{"/argument", "expected a number, string or flag"};
        }
    }
    // Done last, so a binding that failed a check above registers no reference. The context is
    // given out.target itself to fill in, so `out` must not move before references are resolved.
    ctx.DeferRef(out.target, value["target"].get<std::string>(), RefKindOf<SceneObject>(), "/target");
    return {};
}

// The engine's own component classes.
ENGINE_REGISTER(Component, Component) {}
ENGINE_REGISTER(Transform, Component) {}
ENGINE_REGISTER(Behaviour, Component) {}

}  // namespace engine
