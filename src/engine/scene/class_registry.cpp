/*
 * Keeps one process-wide table of component classes, reachable by name or by C++ type, and answers
 * questions about a class by walking from it up through its bases. Insert must have stored a class
 * before Find can return it. An unregistered base simply ends the walk, so its fields, operations
 * and routines are not seen.
 */
#include "engine/scene/class_registry.h"

#include <cassert>
#include <deque>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/state_hash.h"

namespace engine {
namespace {

// Both maps point into the deque, so entries may be appended but not erased or moved.
struct Registry {
    std::deque<ClassInfo> classes;  // deque: stable addresses as classes are added
    std::unordered_map<std::string, ClassInfo*> byName;
    std::unordered_map<std::type_index, ClassInfo*> byType;
};

// Built on first use, so registrations made during static initialisation find it ready whatever
// their order.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

// A repeated name is logged but still stored: the name then leads to the newer entry, while the
// older one stays in the list and remains reachable by its type if that differs.
ClassInfo& ClassRegistry::Insert(ClassInfo info) {
    Registry& registry = TheRegistry();
    if (registry.byName.count(info.name)) {
        Log::Error("Component class registered twice: " + info.name);
    }
    ClassInfo& stored = registry.classes.emplace_back(std::move(info));
    registry.byName[stored.name] = &stored;
    registry.byType[stored.type] = &stored;
    return stored;
}

const ClassInfo* ClassRegistry::Find(std::string_view name) {
    Registry& registry = TheRegistry();
    auto it = registry.byName.find(std::string(name));
    return it == registry.byName.end() ? nullptr : it->second;
}

const ClassInfo* ClassRegistry::Find(std::type_index type) {
    Registry& registry = TheRegistry();
    auto it = registry.byType.find(type);
    return it == registry.byType.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> ClassRegistry::All() {
    std::vector<const ClassInfo*> all;
    for (const ClassInfo& info : TheRegistry().classes) all.push_back(&info);
    return all;
}

const ClassInfo* ClassInfo::Base() const {
    // Resolved on use: the base may register after the derived class at start-up.
    return baseType == typeid(void) ? nullptr : ClassRegistry::Find(baseType);
}

const FieldInfo* ClassInfo::FindField(std::string_view field) const {
    for (const ClassInfo* c = this; c; c = c->Base())
        for (const FieldInfo& info : c->fields)
            if (info.name == field) return &info;
    return nullptr;
}

const OperationInfo* ClassInfo::FindOperation(std::string_view operation) const {
    for (const ClassInfo* c = this; c; c = c->Base())
        for (const OperationInfo& info : c->operations)
            if (info.name == operation) return &info;
    return nullptr;
}

const RoutineInfo* ClassInfo::FindRoutine(std::string_view routine) const {
    for (const ClassInfo* c = this; c; c = c->Base())
        for (const RoutineInfo& info : c->routines)
            if (info.name == routine) return &info;
    return nullptr;
}

// Compares addresses, which identify a registration because stored entries don't move; a class
// counts as its own kind.
bool ClassInfo::IsA(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c; c = c->Base())
        if (c == &other) return true;
    return false;
}

void ClassInfo::VisitRefs(Component& component, const RefVisitor& visit) const {
    for (const ClassInfo* c = this; c; c = c->Base())
        for (const FieldInfo& info : c->fields)
            if (info.visitRefs) info.visitRefs(component, visit);
}

// Feeds the class's own fields first, in list order, then each base's; fields without a hash
// function are left out.
void ClassInfo::HashFields(const Component& component, StateHash& hash) const {
    for (const ClassInfo* c = this; c; c = c->Base())
        for (const FieldInfo& info : c->fields)
            if (info.hash) info.hash(component, hash);
}

}  // namespace engine
