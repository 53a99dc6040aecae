/*
 * Calls a registered operation on a target object, looking up the component class and the
 * operation by name at each invocation. A binding whose target, class or component cannot be found
 * logs a warning and does nothing.
 */
#include "engine/scene/binding.h"

#include "engine/core/log.h"
#include "engine/scene/class_registry.h"
#include "engine/scene/scene_object.h"

namespace engine {

void Binding::Invoke() const {
    SceneObject* object = target.Get();
    const ClassInfo* wanted = ClassRegistry::Find(component);
    if (!object || !wanted) {
        Log::Warning("Binding to " + component + "." + operation + " has no target");
        return;
    }
    for (int i = 0; i < object->ComponentCount(); ++i) {
        Component& candidate = object->ComponentAt(i);
        const ClassInfo* info = candidate.Class();
        // IsA accepts derived classes, so a binding that names a base class reaches the first live
        // component of either kind.
        if (!info || !info->IsA(*wanted) || candidate.IsPendingDestroy()) continue;
        if (const OperationInfo* op = info->FindOperation(operation)) op->call(candidate, argument);
        return;
    }
    Log::Warning("Binding to " + component + "." + operation + ": '" + object->name + "' has no " + component);
}

void Invoke(const Event& event) {
    // A copy: an operation may change the list it was called from.
    const Event calls = event;
    for (const Binding& binding : calls) binding.Invoke();
}

}  // namespace engine
