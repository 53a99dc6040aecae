#include "engine/scene/field_codec.h"

#include "engine/scene/behaviour.h"
#include "engine/scene/registration.h"
#include "engine/scene/transform.h"

namespace engine {

FieldStatus FieldCodec<Binding>::Read(const Json& value, Binding& out, FieldReadContext& ctx) {
    if (!value.is_object()) return FieldFail("expected a binding object, found " + JsonTypeName(value));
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

    out.argument = Value{};
    if (value.contains("argument")) {
        const Json& argument = value["argument"];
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
    ctx.DeferRef(out.target, value["target"].get<std::string>(), RefKindOf<SceneObject>(), "/target");
    return {};
}

// The engine's own component classes.
ENGINE_REGISTER(Component, Component) {}
ENGINE_REGISTER(Transform, Component) {}
ENGINE_REGISTER(Behaviour, Component) {}

}  // namespace engine
