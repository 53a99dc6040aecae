#pragma once
// Runs the timed routines and the delayed work of the current engine: delayed calls
// by name and delayed destructions. Resumed once per frame, after the per-frame steps.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine_object.h"
#include "engine/scene/routine.h"

namespace engine {

class Behaviour;
class Component;
class SceneObject;

enum class WaitKind { None, Frame, Scaled, Unscaled, Condition };

struct RoutineState {
    Routine::Handle root;
    Routine::Handle leaf;  // the innermost routine currently suspended
    Ref<Behaviour> owner;  // a dead owner's routine is dropped, never resumed
    std::string name;
    uint64_t id = 0;
    WaitKind wait = WaitKind::None;
    double until = 0.0;
    uint64_t suspendFrame = 0;
    std::function<bool()> condition;
    bool running = false;
    bool done = false;
    bool stopRequested = false;
};

class Scheduler {
public:
    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    RoutineHandle Start(Behaviour& owner, Routine routine, std::string_view name);
    void Stop(const Behaviour& owner, std::string_view name);
    void Stop(RoutineHandle handle);
    void StopAll(const Behaviour& owner);
    bool IsRunning(const Behaviour& owner, std::string_view name) const;
    int RunningCount() const;

    void CallLater(Behaviour& owner, std::string_view name, float delay);
    void Cancel(const Behaviour& owner, std::string_view name);
    void CancelAll(const Behaviour& owner);
    bool IsPending(const Behaviour& owner, std::string_view name) const;

    void DestroyLater(SceneObject& object, float delay);
    void DestroyLater(Component& component, float delay);

    /// Resumes the routines whose wait is over and runs the due delayed work.
    void RunDue();
    /// Ends every routine and drops all delayed work (engine shutdown).
    void Clear();

private:
    void Resume(RoutineState& state);
    void Finish(RoutineState& state);
    static void Unlist(RoutineState& state);
    void Compact();

    struct DelayedCall {
        Ref<Behaviour> target;
        std::string name;
        double due;
        uint64_t frame;
        bool cancelled = false;
    };
    struct DelayedDestroy {
        RefBase target;
        bool isObject;
        double due;
    };

    std::vector<std::unique_ptr<RoutineState>> m_routines;
    std::vector<DelayedCall> m_calls;
    std::vector<DelayedDestroy> m_destroys;
    uint64_t m_nextId = 1;
    bool m_resuming = false;
};

}  // namespace engine
