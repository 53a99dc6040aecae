#pragma once
// A behaviour is a component with per-frame steps, timed routines and delayed
// calls by name. Game classes derive from it.

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/component_list.h"
#include "engine/scene/routine.h"

namespace engine {

class Collider;
struct Collision;

class Behaviour : public Component {
public:
    Behaviour() = default;
    /// A copy has no routines: they belong to the original.
    Behaviour(const Behaviour& other) : Component(other) {}
    ~Behaviour() override;

    /// Runs the routine's first step inside this call; it then resumes between frames
    /// until it ends, is stopped, or this behaviour's object is deactivated or destroyed.
    /// Returns an invalid handle (and logs a warning) when the object is inactive.
    RoutineHandle StartRoutine(Routine routine, std::string_view name = {});
    /// Starts a routine this class registered under `name`.
    RoutineHandle StartRoutine(std::string_view name);
    /// Stops every running routine started under `name`.
    void StopRoutine(std::string_view name);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRoutineRunning(std::string_view name) const;

    /// Runs the operation registered under `name` after `delay` seconds of scaled time.
    void CallLater(std::string_view name, float delay);
    /// Cancels every pending delayed call of `name` on this behaviour.
    void CancelCall(std::string_view name);
    void CancelAllCalls();
    bool IsCallPending(std::string_view name) const;

    bool HasStarted() const { return m_started; }

    /// Physics delivers contacts through these; they reach the steps only while the
    /// behaviour is active and enabled.
    void ReceiveTriggerEntered(Collider& other) {
        if (IsActiveAndEnabled() && !IsPendingDestroy()) OnTriggerEntered(other);
    }
    void ReceiveCollisionEntered(const Collision& collision) {
        if (IsActiveAndEnabled() && !IsPendingDestroy()) OnCollisionEntered(collision);
    }

protected:
    virtual void OnStart() {}
    virtual void OnFrame() {}
    virtual void OnAfterFrame() {}
    virtual void OnTriggerEntered(Collider& /*other*/) {}
    virtual void OnCollisionEntered(const Collision& /*collision*/) {}

private:
    friend class Engine;
    friend class Lifecycle;
    friend class Scheduler;
    bool StartRefused(std::string_view what, std::string_view name) const;

    std::vector<RoutineState*> m_routines;  // running ones; the scheduler keeps this list
    ListEntry m_frameEntry;                 // in the engine's frame list while active and enabled
    bool m_started = false;
    bool m_startQueued = false;
};

}  // namespace engine
