/*
 * Turns scene values into typed C++ values, choosing a codec at compile time from the
 * destination's type; a type without a codec does not compile. A read returns an empty status on
 * success, or an error whose pointer is relative to the value it was given, and the list codec
 * prefixes its element's index as the error passes outward. References are not resolved here: the
 * context keeps the address of the slot, so a destination must stay in place until the whole file
 * is built.
 */
#pragma once
// Reading field values from scene data, one codec per field type: numbers, strings,
// flags, vectors and colours as arrays, enumerations by name or number, references
// by id or path, templates and assets by path, lists, and bindings.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/math/types.h"
#include "engine/scene/binding.h"
#include "engine/scene/class_registry.h"
#include "engine/scene/field_read_context.h"
#include "engine/scene/field_value.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/template.h"

namespace engine {

/// A file under the assets, checked to exist when the scene is read.
struct AssetPath {
    std::string path;
    bool Empty() const { return path.empty(); }
};

/// Names of an enumeration's members, for scene data that gives them by name.
template <typename E>
struct EnumTable {
    // The list is made on first use, so enumerations can be registered from static initialisers in
    // whatever order the source files run them.
    static std::vector<std::pair<std::string, int>>& Entries() {
        static std::vector<std::pair<std::string, int>> entries;
        return entries;
    }
};

// Appends without looking for duplicates; where a name or number occurs twice, the first entry
// wins in the searches below.
template <typename E>
bool RegisterEnum(std::initializer_list<std::pair<const char*, E>> members) {
    for (const auto& [memberName, value] : members)
        EnumTable<E>::Entries().emplace_back(memberName, static_cast<int>(value));
    // The constant result lets a static variable's initialiser make the call at start-up.
    return true;
}

template <typename E>
std::string EnumName(E value) {
    for (const auto& [memberName, number] : EnumTable<E>::Entries())
        if (number == static_cast<int>(value)) return memberName;
    // A number without a registered name is shown as digits, for example "7".
    return std::to_string(static_cast<int>(value));
}

// The second parameter is there for enable_if, which lets one specialisation serve a whole family
// of types, such as the enumerations.
template <typename T, typename = void>
struct FieldCodec;

// The empty pointer means the fault lies at the value itself; enclosing readers put their own
// tokens in front.
inline FieldStatus FieldFail(std::string message) { return FieldError{"", std::move(message)}; }

// The plain value types read out of line (field_codec.cpp): one copy of each, and
// the messages built in one place.
template <>
struct FieldCodec<bool> {
    static FieldStatus Read(const FieldValue& value, bool& out, FieldReadContext&);
};

template <>
struct FieldCodec<int> {
    static FieldStatus Read(const FieldValue& value, int& out, FieldReadContext&);
};

/// Any number, as a double.
FieldStatus ReadNumber(const FieldValue& value, double& out);

template <typename F>
struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static FieldStatus Read(const FieldValue& value, F& out, FieldReadContext&) {
        double read = 0.0;
        if (auto error = ReadNumber(value, read)) return error;
        // Range first: a double beyond the type's range has no value of it.
        if (!(std::abs(read) <= static_cast<double>(std::numeric_limits<F>::max())))
            return FieldFail("number " + value.Text() + " is too large");
        // The negated comparison above also refuses a NaN, for which each ordered comparison is
        // false. For a float, 1e39 stops there, while 0.1 passes and is rounded to the nearest
        // float.
        out = static_cast<F>(read);
        return {};
    }
};

template <>
struct FieldCodec<std::string> {
    static FieldStatus Read(const FieldValue& value, std::string& out, FieldReadContext&);
};

/// Vectors and colours: an array of `minCount` to `maxCount` numbers into `out`.
FieldStatus ReadNumbers(const FieldValue& value, float* out, int minCount, int maxCount);

template <>
struct FieldCodec<Vec2> {
    static FieldStatus Read(const FieldValue& value, Vec2& out, FieldReadContext&) {
        // Writes through a pointer to x, so y must directly follow x as a float.
        return ReadNumbers(value, &out.x, 2, 2);
    }
};

template <>
struct FieldCodec<Vec3> {
    static FieldStatus Read(const FieldValue& value, Vec3& out, FieldReadContext&) {
        return ReadNumbers(value, &out.x, 3, 3);
    }
};

/// A colour of three numbers is opaque.
template <>
struct FieldCodec<Vec4> {
    static FieldStatus Read(const FieldValue& value, Vec4& out, FieldReadContext&) {
        // With [0.2, 0.4, 0.6] there is no fourth number, so w keeps this 1.
        Vec4 read{0.0f, 0.0f, 0.0f, 1.0f};
        if (auto error = ReadNumbers(value, &read.x, 3, 4)) return error;
        // Assigned only after the whole array has been read, so a failed read leaves the earlier
        // colour.
        out = read;
        return {};
    }
};

template <typename E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static FieldStatus Read(const FieldValue& value, E& out, FieldReadContext&) {
        const auto& entries = EnumTable<E>::Entries();
        // Names must match exactly, including case; an enumeration with no registered names
        // refuses every string.
        if (value.IsString()) {
            for (const auto& [memberName, number] : entries)
                if (memberName == value.AsString()) {
                    out = static_cast<E>(number);
                    return {};
                }
            return FieldFail("no member named " + value.Text());
        }
        if (value.IsInteger()) {
            // The range is checked in 64 bits before narrowing: 4294967297 would otherwise wrap to
            // 1 and pass as member 1.
            const int64_t wide = value.AsInteger();
            if (wide < INT32_MIN || wide > INT32_MAX) return FieldFail("no member numbered " + value.Text());
            const int number = static_cast<int>(wide);
            // Without registered names there is nothing to check against, so any number that fits
            // an int is taken. With members 0, 1 and 2 registered, 3 is refused.
            bool known = entries.empty();
            for (const auto& entry : entries) known = known || entry.second == number;
            if (!known) return FieldFail("no member numbered " + value.Text());
            out = static_cast<E>(number);
            return {};
        }
        return FieldFail("expected a member name or number, found " + value.TypeName());
    }
};

// Packs what depends on T into a name and two plain function pointers, so the context can resolve
// references without being a template. The lambdas must therefore capture nothing.
template <typename T>
RefTargetKind RefKindOf() {
    if constexpr (std::is_same_v<T, SceneObject>) {
        // An object reference takes the named object itself and never accepts a component.
        return {"object", [](SceneObject& object) -> EngineObject* { return &object; },
                [](Component&) { return false; }};
    } else {
        static_assert(std::is_base_of_v<Component, T>, "references point at objects or components");
        const ClassInfo* info = ClassRegistry::Find(std::type_index(typeid(T)));
        // The name is only a label, with a general word for an unregistered class. The
        // dynamic_cast also accepts components derived from T.
        return {info ? info->name : "component",
                [](SceneObject& object) -> EngineObject* { return object.GetComponent<T>(); },
                [](Component& component) { return dynamic_cast<T*>(&component) != nullptr; }};
    }
}

template <typename T>
struct FieldCodec<Ref<T>> {
    static FieldStatus Read(const FieldValue& value, Ref<T>& out, FieldReadContext& ctx) {
        if (value.IsNull()) {
            out = nullptr;
            return {};
        }
        if (!value.IsString()) return FieldFail("expected an id or a path, found " + value.TypeName());
        // The target may not be built yet, so `out` is not set here and success only means that
        // the value was a string. The empty pointer stands for this very value; inside a list the
        // pushed tokens supply the element.
        ctx.DeferRef(out, value.AsString(), RefKindOf<T>(), "");
        return {};
    }
    static void VisitRefs(Ref<T>& ref, const RefVisitor& visit) { visit(ref); }
};

template <>
struct FieldCodec<TemplateRef> {
    static FieldStatus Read(const FieldValue& value, TemplateRef& out, FieldReadContext& ctx) {
        if (value.IsNull()) {
            out = {};
            return {};
        }
        if (!value.IsString()) return FieldFail("expected a template path, found " + value.TypeName());
        // Unlike a reference, a template is loaded during the read, so a failure is reported at
        // once on this field.
        auto loaded = ctx.LoadTemplate(value.AsString());
        if (!loaded) return FieldFail(loaded.ErrorText());
        out = TemplateRef(loaded.Value());
        return {};
    }
};

template <>
struct FieldCodec<AssetPath> {
    static FieldStatus Read(const FieldValue& value, AssetPath& out, FieldReadContext& ctx) {
        // Null is refused here, whereas references and templates take it as a way to clear the
        // field.
        if (!value.IsString()) return FieldFail("expected an asset path, found " + value.TypeName());
        std::string path = value.AsString();
        // An empty answer means the path is good. Only then is it stored, as written in the data
        // and not resolved to a file.
        if (std::string problem = ctx.CheckAsset(path); !problem.empty()) return FieldFail(problem);
        out.path = std::move(path);
        return {};
    }
};

template <>
struct FieldCodec<Binding> {
    static FieldStatus Read(const FieldValue& value, Binding& out, FieldReadContext& ctx);
    static void VisitRefs(Binding& binding, const RefVisitor& visit) { visit(binding.target); }
};

// Holds for types whose codec can show the references inside them; field registration uses it to
// decide whether to install a visitor.
template <typename T>
concept HasRefVisitor = requires(T& field, const RefVisitor& visit) { FieldCodec<T>::VisitRefs(field, visit); };

template <typename T>
struct FieldCodec<std::vector<T>> {
    static FieldStatus Read(const FieldValue& value, std::vector<T>& out, FieldReadContext& ctx) {
        if (!value.IsArray()) return FieldFail("expected an array, found " + value.TypeName());
        // Sized before reading: deferred references point into the elements.
        out.clear();
        // The list must not grow, shrink or be moved element by element until deferred references
        // are resolved, or their slots would dangle.
        out.resize(value.Size());
        for (size_t i = 0; i < value.Size(); ++i) {
            const std::string token = "/" + std::to_string(i);
            // Tokens travel two ways: pushed here for faults found after this read, and prefixed
            // below for faults returned by it.
            ctx.PushPointer(token);
            FieldStatus error = FieldCodec<T>::Read(value[i], out[i], ctx);
            // Popped before the error is looked at, so pushes and pops balance on both outcomes.
            ctx.PopPointer(token);
            if (error) {
                // In a list of lists, a fault at inner element 2 of outer element 1 returns as
                // "/2" and becomes "/1/2". Reading stops there, with later elements left at their
                // defaults.
                error->pointer = token + error->pointer;
                return error;
            }
        }
        return {};
    }
    // The constraint removes this function for lists such as vector<int>, so HasRefVisitor is
    // false for them too; lists of lists are followed down to their references.
    static void VisitRefs(std::vector<T>& list, const RefVisitor& visit)
        requires HasRefVisitor<T>
    {
        for (T& element : list) FieldCodec<T>::VisitRefs(element, visit);
    }
};

}  // namespace engine
