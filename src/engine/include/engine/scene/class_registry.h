#pragma once
// One registration per component class: its type name, how to make and copy it, the
// fields scene files may set, the operations reachable by name (delayed calls,
// messages, bindings) and the routines that may be started by name.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/engine_object.h"
#include "engine/scene/value.h"

namespace engine {

class Component;
class Routine;
class FieldReadContext;
class FieldValue;
class StateHash;

/// Where in a field's value a read went wrong (a JSON pointer relative to the field).
struct FieldError {
    std::string pointer;
    std::string message;
};
using FieldStatus = std::optional<FieldError>;
using RefVisitor = std::function<void(RefBase&)>;

struct FieldInfo {
    std::string name;
    std::function<FieldStatus(Component&, const FieldValue&, FieldReadContext&)> read;
    /// Visits every weak reference held by the field (template copies remap them).
    std::function<void(Component&, const RefVisitor&)> visitRefs;
    /// Feeds the field's value to a state digest; empty for configuration-only types.
    std::function<void(const Component&, StateHash&)> hash;
};

struct OperationInfo {
    std::string name;
    ArgKind argument = ArgKind::None;
    std::function<void(Component&, const Value&)> call;
};

struct RoutineInfo {
    std::string name;
    std::function<Routine(Component&)> make;
};

class ClassInfo {
public:
    std::string name;
    std::type_index type{typeid(void)};
    std::type_index baseType{typeid(void)};
    std::function<std::unique_ptr<Component>()> create;                  // empty if abstract
    std::function<std::unique_ptr<Component>(const Component&)> clone;   // empty if not copyable
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    std::vector<RoutineInfo> routines;

    const ClassInfo* Base() const;
    /// Lookups walk from this class up to its bases.
    const FieldInfo* FindField(std::string_view field) const;
    const OperationInfo* FindOperation(std::string_view operation) const;
    const RoutineInfo* FindRoutine(std::string_view routine) const;
    bool IsA(const ClassInfo& other) const;
    /// Visits the references of every registered field, bases included.
    void VisitRefs(Component& component, const RefVisitor& visit) const;
    /// Feeds every registered field that has a digest, its own class's first, then its bases', to `hash`.
    void HashFields(const Component& component, StateHash& hash) const;
};

template <typename T>
class ClassBuilder;

class ClassRegistry {
public:
    static const ClassInfo* Find(std::string_view name);
    static const ClassInfo* Find(std::type_index type);
    static std::vector<const ClassInfo*> All();

    template <typename T, typename Base>
    static bool Add(const char* name, void (*describe)(ClassBuilder<T>&));

private:
    static ClassInfo& Insert(ClassInfo info);
};

}  // namespace engine
