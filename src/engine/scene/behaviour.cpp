/*
 * Hands a behaviour's routines and delayed calls to the current engine's scheduler, which keeps
 * them. Starting checks the object first and then goes through Engine::Current; stopping,
 * cancelling and asking use TryCurrent, so they do nothing or answer false when there is no
 * engine.
 */
#include "engine/scene/behaviour.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/class_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scheduler.h"

namespace engine {

Behaviour::~Behaviour() {
    // Normally stopped by the destruction steps; a behaviour freed without them leaves
    // entries the scheduler drops because their owner reads empty.
    for (RoutineState* state : m_routines) state->owner.Reset();
}

// Logs the reason when it refuses. The enabled flag is not consulted, so a disabled behaviour on
// an active object may still start a routine.
bool Behaviour::StartRefused(std::string_view what, std::string_view name) const {
    const std::string label = std::string(what) + " " + std::string(name.empty() ? "(unnamed)" : name);
    if (!Owner().GetScene()) {
        // Nothing would ever stop it: a detached object gets no destruction steps.
        Log::Warning(label + " not started: object '" + Owner().name + "' is in no scene");
        return true;
    }
    if (!Owner().ActiveInHierarchy() || IsPendingDestroy()) {
        Log::Warning(label + " not started: object '" + Owner().name + "' is inactive");
        return true;
    }
    return false;
}

// The routine is taken by value: a refused one is destroyed with the parameter, an accepted one is
// moved to the scheduler.
RoutineHandle Behaviour::StartRoutine(Routine routine, std::string_view name) {
    if (StartRefused("Routine", name)) return {};
    return Engine::Current().Routines().Start(*this, std::move(routine), name);
}

// Looks the name up in this class and then its bases, so a derived class's routine hides a base
// one of the same name. The object's state is checked only afterwards, in the other overload, once
// the routine has been made.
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

// Needs a scene but, unlike StartRoutine, not an active object. The name is passed on unchecked.
void Behaviour::CallLater(std::string_view name, float delay) {
    if (!Owner().GetScene()) {
        Log::Warning("Delayed call " + std::string(name) + " not made: object '" + Owner().name + "' is in no scene");
        return;
    }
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
