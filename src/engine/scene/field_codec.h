/*
 * Chooses a FieldCodec specialisation at compile time from the field's C++ type; its Read checks a
 * JSON value and stores it in the field. Errors carry a pointer relative to the value being read,
 * and the list codec puts the element's index in front as an error passes up. References given as
 * text are not resolved during reading: they are deferred through the FieldReadContext, so their
 * fields must keep their addresses until then. Codecs of fields that hold references also offer
 * VisitRefs, which reaches those references in place.
 */
#pragma once
// Reading field values from scene data, one codec per field type: numbers, strings,
// flags, vectors and colours as arrays, enumerations by name or number, references
// by id or path, templates and assets by path, lists, and bindings.

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/math/types.h"
#include "engine/scene/binding.h"
#include "engine/scene/class_registry.h"
#include "engine/scene/field_read_context.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/template.h"

namespace engine {

using Json = nlohmann::json;

/// A file under the assets, checked to exist when the scene is read.
struct AssetPath {
    std::string path;
    bool Empty() const { return path.empty(); }
};

/// Names of an enumeration's members, for scene data that gives them by name.
template <typename E>
struct EnumTable {
    // A function-local static is built on first use, so enumerations can register during static
    // initialisation in any order. Each E has its own list.
    static std::vector<std::pair<std::string, int>>& Entries() {
        static std::vector<std::pair<std::string, int>> entries;
        return entries;
    }
};

// Returns true so that a call can initialise a static variable and run at start-up. Entries are
// appended without a duplicate check, so registering the same members twice lists them twice.
template <typename E>
bool RegisterEnum(std::initializer_list<std::pair<const char*, E>> members) {
    for (const auto& [memberName, value] : members)
        EnumTable<E>::Entries().emplace_back(memberName, static_cast<int>(value));
    return true;
}

// The first entry with the number wins when two names share it; a value without an entry is given
// as its number in text.
template <typename E>
std::string EnumName(E value) {
    for (const auto& [memberName, number] : EnumTable<E>::Entries())
        if (number == static_cast<int>(value)) return memberName;
    return std::to_string(static_cast<int>(value));
}

// Left undefined, so a field type without a codec fails to compile. The second parameter exists
// for specialisations that select a whole family of types through enable_if.
template <typename T, typename = void>
struct FieldCodec;

// The empty pointer means the value itself is at fault, not something inside it; an enclosing
// reader can put its own path in front.
inline FieldStatus FieldFail(std::string message) { return FieldError{"", std::move(message)}; }

inline std::string JsonTypeName(const Json& value) { return value.type_name(); }

template <>
struct FieldCodec<bool> {
    static FieldStatus Read(const Json& value, bool& out, FieldReadContext&) {
        if (!value.is_boolean()) return FieldFail("expected true or false, found " + JsonTypeName(value));
        out = value.get<bool>();
        return {};
    }
};

template <>
struct FieldCodec<int> {
    // Accepts integers within int's range and floating-point numbers without a fraction, so 4.0
    // reads as 4 while 4.5 is refused. `out` keeps its old value on failure.
    static FieldStatus Read(const Json& value, int& out, FieldReadContext&) {
        if (value.is_number_integer()) {
            const auto number = value.get<int64_t>();
            if (number < INT32_MIN || number > INT32_MAX) return FieldFail("integer out of range");
            out = static_cast<int>(number);
            return {};
        }
        if (value.is_number_float()) {
            // Range first: converting a double outside an integer's range is undefined.
            const double number = value.get<double>();
            if (number >= INT32_MIN && number <= INT32_MAX && number == std::trunc(number)) {
                out = static_cast<int>(number);
                return {};
            }
            return FieldFail("expected a whole number, found " + value.dump());
        }
        return FieldFail("expected a whole number, found " + JsonTypeName(value));
    }
};

template <typename F>
struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static FieldStatus Read(const Json& value, F& out, FieldReadContext&) {
        if (!value.is_number()) return FieldFail("expected a number, found " + JsonTypeName(value));
        const F number = value.get<F>();
        // A number too large for F, such as 1e39 for a float, turns into infinity on conversion
        // and is caught here before `out` is changed.
        if (!std::isfinite(number)) return FieldFail("number " + value.dump() + " is too large");
        out = number;
        return {};
    }
};

template <>
struct FieldCodec<std::string> {
    static FieldStatus Read(const Json& value, std::string& out, FieldReadContext&) {
        if (!value.is_string()) return FieldFail("expected a string, found " + JsonTypeName(value));
        out = value.get<std::string>();
        return {};
    }
};

/// Vectors and colours: arrays of numbers (a colour of three numbers is opaque).
template <int N>
inline FieldStatus ReadNumbers(const Json& value, float* out, int minCount, FieldReadContext&) {
    // N is the capacity of `out` and minCount the fewest numbers accepted; the size check keeps
    // the loop below from writing past N floats.
    if (!value.is_array() || static_cast<int>(value.size()) < minCount || static_cast<int>(value.size()) > N)
        return FieldFail("expected an array of " + (minCount == N ? std::to_string(N)
                                                                  : std::to_string(minCount) + " to " + std::to_string(N)) +
                         " numbers");
    for (size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number()) return FieldError{"/" + std::to_string(i), "expected a number"};
        const float number = value[i].get<float>();
        if (!std::isfinite(number))
            return FieldError{"/" + std::to_string(i), "number " + value[i].dump() + " is too large"};
        // Written one at a time, so an error further on leaves earlier elements stored, and a
        // shorter array leaves the remaining slots as the caller set them.
        out[i] = number;
    }
    return {};
}

template <>
struct FieldCodec<Vec2> {
    static FieldStatus Read(const Json& value, Vec2& out, FieldReadContext& ctx) {
        // Passes the address of x as a float array, which relies on the members lying one after
        // another in memory; the other vector codecs do the same.
        return ReadNumbers<2>(value, &out.x, 2, ctx);
    }
};

template <>
struct FieldCodec<Vec3> {
    static FieldStatus Read(const Json& value, Vec3& out, FieldReadContext& ctx) {
        return ReadNumbers<3>(value, &out.x, 3, ctx);
    }
};

template <>
struct FieldCodec<Vec4> {
    static FieldStatus Read(const Json& value, Vec4& out, FieldReadContext& ctx) {
        // Read into a local whose fourth number starts at 1: [0.2, 0.4, 0.6] gives 0.2, 0.4, 0.6,
        // 1. The local also keeps `out` unchanged when an element is refused.
        Vec4 read{0.0f, 0.0f, 0.0f, 1.0f};
        if (auto error = ReadNumbers<4>(value, &read.x, 3, ctx)) return error;
        out = read;
        return {};
    }
};

template <typename E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static FieldStatus Read(const Json& value, E& out, FieldReadContext&) {
        const auto& entries = EnumTable<E>::Entries();
        if (value.is_string()) {
            for (const auto& [memberName, number] : entries)
                if (memberName == value.get<std::string>()) {
                    out = static_cast<E>(number);
                    return {};
                }
            return FieldFail("no member named " + value.dump());
        }
        if (value.is_number_integer()) {
            const int64_t wide = value.get<int64_t>();
            // Checked before narrowing, or 4294967296 would become 0 and could match a member
            // numbered 0.
            if (wide < INT32_MIN || wide > INT32_MAX) return FieldFail("no member numbered " + value.dump());
            const int number = static_cast<int>(wide);
            // An enumeration with no registered names accepts any int, as there is nothing to
            // check against. With entries numbered 0 and 1, a 2 is refused.
            bool known = entries.empty();
            for (const auto& entry : entries) known = known || entry.second == number;
            if (!known) return FieldFail("no member numbered " + value.dump());
            out = static_cast<E>(number);
            return {};
        }
        return FieldFail("expected a member name or number, found " + JsonTypeName(value));
    }
};

// Describes what a Ref<T> may point at: a name for the kind, a function that gets the target from
// an object, and a test of whether a component fits. For a component type, naming an object leads
// to its T through GetComponent, and the test accepts classes derived from T.
template <typename T>
RefTargetKind RefKindOf() {
    if constexpr (std::is_same_v<T, SceneObject>) {
        return {"object", [](SceneObject& object) -> EngineObject* { return &object; },
                [](Component&) { return false; }};
    } else {
        static_assert(std::is_base_of_v<Component, T>, "references point at objects or components");
        // T may not be registered, in which case the name falls back to "component".
        const ClassInfo* info = ClassRegistry::Find(std::type_index(typeid(T)));
        return {info ? info->name : "component",
                [](SceneObject& object) -> EngineObject* { return object.GetComponent<T>(); },
                [](Component& component) { return dynamic_cast<T*>(&component) != nullptr; }};
    }
}

template <typename T>
struct FieldCodec<Ref<T>> {
    static FieldStatus Read(const Json& value, Ref<T>& out, FieldReadContext& ctx) {
        // Null clears the reference at once and defers nothing.
        if (value.is_null()) {
            out = nullptr;
            return {};
        }
        if (!value.is_string()) return FieldFail("expected an id or a path, found " + JsonTypeName(value));
        // Hands over the reference itself along with its text, so `out` must still be at this
        // address when the context resolves it. The empty pointer says the error location is this
        // very value.
        ctx.DeferRef(out, value.get<std::string>(), RefKindOf<T>(), "");
        return {};
    }
    static void VisitRefs(Ref<T>& ref, const RefVisitor& visit) { visit(ref); }
};

template <>
struct FieldCodec<TemplateRef> {
    static FieldStatus Read(const Json& value, TemplateRef& out, FieldReadContext& ctx) {
        if (value.is_null()) {
            out = {};
            return {};
        }
        if (!value.is_string()) return FieldFail("expected a template path, found " + JsonTypeName(value));
        // The template is loaded during reading, so a failed load is reported at this field and
        // leaves `out` as it was.
        auto loaded = ctx.LoadTemplate(value.get<std::string>());
        if (!loaded) return FieldFail(loaded.ErrorText());
        out = TemplateRef(loaded.Value());
        return {};
    }
};

template <>
struct FieldCodec<AssetPath> {
    static FieldStatus Read(const Json& value, AssetPath& out, FieldReadContext& ctx) {
        if (!value.is_string()) return FieldFail("expected an asset path, found " + JsonTypeName(value));
        std::string path = value.get<std::string>();
        // An empty string from CheckAsset means no problem; the path is stored only after that.
        if (std::string problem = ctx.CheckAsset(path); !problem.empty()) return FieldFail(problem);
        out.path = std::move(path);
        return {};
    }
};

template <>
struct FieldCodec<Binding> {
    static FieldStatus Read(const Json& value, Binding& out, FieldReadContext& ctx);
    // Only the target is a reference; component and operation are stored as names.
    static void VisitRefs(Binding& binding, const RefVisitor& visit) { visit(binding.target); }
};

// True only for types whose codec has VisitRefs. It lets the list codec offer its own VisitRefs
// just for such elements, and nested lists follow the same rule.
template <typename T>
concept HasRefVisitor = requires(T& field, const RefVisitor& visit) { FieldCodec<T>::VisitRefs(field, visit); };

template <typename T>
struct FieldCodec<std::vector<T>> {
    static FieldStatus Read(const Json& value, std::vector<T>& out, FieldReadContext& ctx) {
        if (!value.is_array()) return FieldFail("expected an array, found " + JsonTypeName(value));
        // Sized before reading: deferred references point into the elements.
        out.clear();
        // Elements start out value-initialised and the list must not be resized afterwards until
        // references are resolved, as that could move them.
        out.resize(value.size());
        for (size_t i = 0; i < value.size(); ++i) {
            const std::string token = "/" + std::to_string(i);
            // The context tracks the path for whatever the element defers. The pop comes before
            // the error test, so the path is restored on failure too.
            ctx.PushPointer(token);
            FieldStatus error = FieldCodec<T>::Read(value[i], out[i], ctx);
            ctx.PopPointer(token);
            if (error) {
                // Builds the path from the inside out: an error at "/target" in element 2 becomes
                // "/2/target", and an outer list adds its own index in front.
                error->pointer = token + error->pointer;
                return error;
            }
        }
        return {};
    }
    static void VisitRefs(std::vector<T>& list, const RefVisitor& visit)
        requires HasRefVisitor<T>
    {
        for (T& element : list) FieldCodec<T>::VisitRefs(element, visit);
    }
};

}  // namespace engine
