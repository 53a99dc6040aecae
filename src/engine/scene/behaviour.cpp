#include "engine/scene/behaviour.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/class_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scheduler.h"

namespace engine {

RoutineHandle Behaviour::StartRoutine(Routine routine, std::string_view name) {
    if (!Owner().ActiveInHierarchy() || IsPendingDestroy()) {
        Log::Warning("Routine " + std::string(name.empty() ? "(unnamed)" : name) +
                     " not started: object '" + Owner().name + "' is inactive");
        return {};
    }
    return Engine::Current().Routines().Start(*this, std::move(routine), name);
}

RoutineHandle Behaviour::StartRoutine(std::string_view name) {
    const ClassInfo* info = Class();
    const RoutineInfo* routine = info ? info->FindRoutine(name) : nullptr;
    if (!routine) {
        Log::Warning("No routine " + std::string(name) + " on '" + Owner().name + "'");
        return {};
    }
    return StartRoutine(routine->make(*this), name);
}

void Behaviour::StopRoutine(std::string_view name) {
    if (Engine* engine = Engine::TryCurrent()) engine->Routines().Stop(*this, name);
}

void Behaviour::StopRoutine(RoutineHandle handle) {
    if (Engine* engine = Engine::TryCurrent()) engine->Routines().Stop(handle);
}

void Behaviour::StopAllRoutines() {
    if (Engine* engine = Engine::TryCurrent()) engine->Routines().StopAll(*this);
}

bool Behaviour::IsRoutineRunning(std::string_view name) const {
    Engine* engine = Engine::TryCurrent();
    return engine && engine->Routines().IsRunning(*this, name);
}

void Behaviour::CallLater(std::string_view name, float delay) {
    Engine::Current().Routines().CallLater(*this, name, delay);
}

void Behaviour::CancelCall(std::string_view name) {
    if (Engine* engine = Engine::TryCurrent()) engine->Routines().Cancel(*this, name);
}

void Behaviour::CancelAllCalls() {
    if (Engine* engine = Engine::TryCurrent()) engine->Routines().CancelAll(*this);
}

bool Behaviour::IsCallPending(std::string_view name) const {
    Engine* engine = Engine::TryCurrent();
    return engine && engine->Routines().IsPending(*this, name);
}

}  // namespace engine
