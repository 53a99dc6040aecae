/*
 * Builds a description of each component class during static initialisation, so that scene
 * reading, reference visits, hashing and calls by name can work on a plain Component. The macro's
 * static constant calls ClassRegistry::Add, which stores the class entry and then runs the
 * describing body on a builder bound to it. The builder wraps member pointers in callables that
 * cast the component to T without a check, so an entry may only be used on a T or a class derived
 * from it. Order between source files is not fixed, so a describing body must not count on another
 * class being registered.
 */
#pragma once
// Registering a component class, once, in its source file:
//
//   ENGINE_REGISTER(Door, engine::Behaviour) {
//       r.Field("speed", &Door::speed);          // scene files may set it
//       r.Operation("Open", &Door::Open);        // delayed calls, messages, bindings
//       r.Routine("Swing", &Door::Swing);        // StartRoutine("Swing")
//   }
//
// The macro is used in the namespace of the class, with its unqualified name.

#include <concepts>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>

#include "engine/scene/class_registry.h"
#include "engine/scene/field_codec.h"
#include "engine/scene/field_hash.h"
#include "engine/scene/routine.h"

namespace engine {

template <typename T>
class ClassBuilder {
public:
    // Keeps a reference, so the entry must stay in place while the builder is in use.
    explicit ClassBuilder(ClassInfo& info) : m_info(info) {}

    template <typename F>
    ClassBuilder& Field(std::string fieldName, F T::*member) {
        FieldInfo field;
        field.name = std::move(fieldName);
        // Captures only the member pointer; the component is supplied at each call, so one entry
        // serves all instances.
        field.read = [member](Component& component, const FieldValue& value, FieldReadContext& ctx) {
            return FieldCodec<F>::Read(value, static_cast<T&>(component).*member, ctx);
        };
        // For a type without reference visits, such as int, visitRefs stays unset and has to be
        // tested before a call. The same goes for hash below.
        if constexpr (HasRefVisitor<F>) {
            field.visitRefs = [member](Component& component, const RefVisitor& visit) {
                FieldCodec<F>::VisitRefs(static_cast<T&>(component).*member, visit);
            };
        }
        if constexpr (StateHashable<F>) {
            field.hash = [member](const Component& component, StateHash& hash) {
                FieldHash<F>::Add(static_cast<const T&>(component).*member, hash);
            };
        }
        m_info.fields.push_back(std::move(field));
        return *this;
    }

    /// A field read through a setter (which may clamp or react), e.g. a fill amount.
    template <typename F>
    ClassBuilder& Property(std::string fieldName, void (T::*setter)(F)) {
        FieldInfo field;
        field.name = std::move(fieldName);
        field.read = [setter](Component& component, const FieldValue& value, FieldReadContext& ctx) {
            // Decay strips const and reference, so a setter taking const std::string& reads into a
            // plain string. The type must finish its work in Read: a deferred reference would
            // outlive this local.
            std::decay_t<F> read{};
            FieldStatus status = FieldCodec<std::decay_t<F>>::Read(value, read, ctx);
            // The setter runs only after a successful read, so a faulty value never reaches it. No
            // hash or visitor is installed, as a setter gives no way to read the value back.
            if (!status) (static_cast<T&>(component).*setter)(read);
            return status;
        };
        m_info.fields.push_back(std::move(field));
        return *this;
    }

    // The overload is chosen by the method's parameter, which also fixes the recorded argument
    // kind. A method that is itself overloaded needs a cast to say which one is meant.
    ClassBuilder& Operation(std::string operationName, void (T::*method)()) {
        return AddOperation(std::move(operationName), ArgKind::None,
                            [method](Component& c, const Value&) { (static_cast<T&>(c).*method)(); });
    }
    ClassBuilder& Operation(std::string operationName, void (T::*method)(float)) {
        return AddOperation(std::move(operationName), ArgKind::Float,
                            [method](Component& c, const Value& v) { (static_cast<T&>(c).*method)(ValueAsFloat(v)); });
    }
    ClassBuilder& Operation(std::string operationName, void (T::*method)(int)) {
        return AddOperation(std::move(operationName), ArgKind::Int,
                            [method](Component& c, const Value& v) { (static_cast<T&>(c).*method)(ValueAsInt(v)); });
    }
    ClassBuilder& Operation(std::string operationName, void (T::*method)(bool)) {
        return AddOperation(std::move(operationName), ArgKind::Bool,
                            [method](Component& c, const Value& v) { (static_cast<T&>(c).*method)(ValueAsBool(v)); });
    }
    ClassBuilder& Operation(std::string operationName, void (T::*method)(const std::string&)) {
        return AddOperation(std::move(operationName), ArgKind::String, [method](Component& c, const Value& v) {
            (static_cast<T&>(c).*method)(ValueAsString(v));
        });
    }

    // The return type is qualified because inside this class Routine names this function. Calling
    // a coroutine through the entry only creates it, suspended before its first line.
    ClassBuilder& Routine(std::string routineName, engine::Routine (T::*method)()) {
        m_info.routines.push_back(
            {std::move(routineName), [method](Component& c) { return (static_cast<T&>(c).*method)(); }});
        return *this;
    }

private:
    // The kind is stored beside the callable, since the uniform signature no longer shows which
    // argument the method takes.
    ClassBuilder& AddOperation(std::string operationName, ArgKind kind,
                               std::function<void(Component&, const Value&)> call) {
        m_info.operations.push_back({std::move(operationName), kind, std::move(call)});
        return *this;
    }
    ClassInfo& m_info;
};

template <typename T, typename Base>
bool ClassRegistry::Add(const char* name, void (*describe)(ClassBuilder<T>&)) {
    static_assert(std::is_base_of_v<Base, T>);
    ClassInfo info;
    info.name = name;
    info.type = std::type_index(typeid(T));
    // A class registered with itself as base is a root, marked by the type void.
    info.baseType = std::is_same_v<T, Base> ? std::type_index(typeid(void)) : std::type_index(typeid(Base));
    // An abstract class, or one without a default constructor, can still be registered, but gets
    // no create function.
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    // Copies as exactly T, so `c` must not be of a derived class, whose extra part would be cut
    // off.
    if constexpr (!std::is_abstract_v<T> && std::is_copy_constructible_v<T>)
        info.clone = [](const Component& c) { return std::unique_ptr<Component>(std::make_unique<T>(static_cast<const T&>(c))); };
    // Stored before it is described, because the builder has to write into the registry's entry;
    // `info` has been moved from after this.
    ClassInfo& stored = Insert(std::move(info));
    ClassBuilder<T> builder(stored);
    describe(builder);
    return true;
}

}  // namespace engine

// Declares the describing function, registers it through a static constant, then opens its
// definition, to which the braces after the macro belong. The class name is pasted into
// identifiers, so a qualified name would not compile.
#define ENGINE_REGISTER(Type, Base)                                                               \
    static void EngineDescribe_##Type(::engine::ClassBuilder<Type>& r);                          \
    [[maybe_unused]] static const bool kEngineRegistered_##Type =                                 \
        ::engine::ClassRegistry::Add<Type, Base>(#Type, &EngineDescribe_##Type);                  \
    static void EngineDescribe_##Type([[maybe_unused]] ::engine::ClassBuilder<Type>& r)
