/*
 * Runs routines over many frames, along with calls and destroys that wait for a time. Start runs a
 * routine up to its first wait; the Wait functions note in its RoutineState what it waits for, and
 * RunDue resumes it when that is met. RunDue handles routines first, then calls, then destroys.
 * Code run from there can add or end entries, so entries are only marked as finished and Compact
 * removes them after the loops.
 */
#include "engine/scene/scheduler.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/class_registry.h"
#include "engine/scene/destroy.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

// Game time accumulates frame times in double; a wait of exactly n frames must not
// slip a frame through rounding.
constexpr double kTimeEpsilon = 1e-5;

}  // namespace

namespace detail {

// The frame is stored along with the time, so even a wait of 0 seconds begun in frame 10 ends in
// frame 11 at the earliest.
void WaitScaled(RoutineState& state, double seconds) {
    state.wait = WaitKind::Scaled;
    state.until = Time::GameTime() + seconds;
    state.suspendFrame = Time::FrameCount();
}

void WaitUnscaledTime(RoutineState& state, double seconds) {
    state.wait = WaitKind::Unscaled;
    state.until = Time::UnscaledTime() + seconds;
    state.suspendFrame = Time::FrameCount();
}

void WaitFrame(RoutineState& state) {
    state.wait = WaitKind::Frame;
    state.suspendFrame = Time::FrameCount();
}

// The condition is not tested here, so the routine suspends even if it already holds; RunDue tests
// it from the next frame on.
void WaitCondition(RoutineState& state, std::function<bool()> condition) {
    state.wait = WaitKind::Condition;
    state.condition = std::move(condition);
    state.suspendFrame = Time::FrameCount();
}

}  // namespace detail

Scheduler::~Scheduler() { Clear(); }

// Takes the coroutine frame over from `routine` and runs its first step before returning, so a
// routine that never waits is already finished by then. An empty routine gives an empty handle.
RoutineHandle Scheduler::Start(Behaviour& owner, Routine routine, std::string_view name) {
    Routine::Handle handle = routine.Release();
    if (!handle) return {};
    auto state = std::make_unique<RoutineState>();
    state->root = state->leaf = handle;
    state->owner = owner;
    state->name = std::string(name);
    state->id = m_nextId++;
    handle.promise().state = state.get();
    RoutineState& started = *state;
    // Both lists get the state before the first step runs, so that step can already find and stop
    // its own routine. The pointer stays good when m_routines grows, because each state has its
    // own allocation.
    owner.m_routines.push_back(&started);
    m_routines.push_back(std::move(state));
    Resume(started);
    return {started.id};
}

void Scheduler::Resume(RoutineState& state) {
    // The old wait is cleared before resuming, not after: the step itself writes the next one.
    state.wait = WaitKind::None;
    state.condition = nullptr;
    state.running = true;
    state.leaf.resume();
    state.running = false;
    // `done` was set by the coroutine's end or an exception, `stopRequested` by a Finish call
    // during the step, which could not free a frame that was still running.
    if (state.done || state.stopRequested) Finish(state);
}

void Scheduler::Finish(RoutineState& state) {
    if (state.running) {
        // Stopped from inside its own step: it ends when that step suspends.
        state.stopRequested = true;
        return;
    }
    // Leaving the owner's list and setting `done` come before the frame is destroyed, so a
    // destructor that stops routines of the same owner no longer meets this one. Only the root is
    // destroyed here; a nested frame goes with the Routine that owns it.
    Unlist(state);
    state.done = true;
    // Destroying the frame may run destructors that start or stop other routines.
    if (Routine::Handle root = std::exchange(state.root, {})) root.destroy();
    state.leaf = {};
    state.condition = nullptr;
}

void Scheduler::Unlist(RoutineState& state) {
    Behaviour* owner = state.owner.Get();
    // If the behaviour is gone, its list went with it and there is nothing to remove from.
    if (!owner) return;
    std::erase(owner->m_routines, &state);
    state.owner.Reset();
}

// Owner lists shrink as routines finish; walked from the end, every index below the
// current one stays valid even when a finishing routine starts another.
void Scheduler::Stop(const Behaviour& owner, std::string_view name) {
    const std::vector<RoutineState*>& list = owner.m_routines;
    // The size is checked again at each step because finishing one routine can end others too: if
    // the list drops from 4 entries to 1, indices 2 and 1 are skipped and 0 is still visited.
    for (size_t i = list.size(); i-- > 0;)
        if (i < list.size() && !list[i]->done && list[i]->name == name) Finish(*list[i]);
}

void Scheduler::Stop(RoutineHandle handle) {
    for (auto& state : m_routines)
        if (!state->done && state->id == handle.id) Finish(*state);
}

void Scheduler::StopAll(const Behaviour& owner) {
    const std::vector<RoutineState*>& list = owner.m_routines;
    for (size_t i = list.size(); i-- > 0;)
        if (i < list.size() && !list[i]->done) Finish(*list[i]);
}

// A routine stopped from inside its own step counts as not running from that moment, while
// RunningCount includes it until the step has ended.
bool Scheduler::IsRunning(const Behaviour& owner, std::string_view name) const {
    return std::any_of(owner.m_routines.begin(), owner.m_routines.end(), [&](const RoutineState* state) {
        return !state->done && !state->stopRequested && state->name == name;
    });
}

int Scheduler::RunningCount() const {
    return static_cast<int>(std::count_if(m_routines.begin(), m_routines.end(),
                                          [](const auto& state) { return !state->done; }));
}

// A negative delay counts as 0, and the stored frame keeps the call out of the frame that asked
// for it. The name is looked up only when the call is due, so a wrong one shows up then, as a
// warning.
void Scheduler::CallLater(Behaviour& owner, std::string_view name, float delay) {
    m_calls.push_back({Ref<Behaviour>(owner), std::string(name), Time::GameTime() + std::max(0.0f, delay),
                       Time::FrameCount()});
}

void Scheduler::Cancel(const Behaviour& owner, std::string_view name) {
    // Marks and does not erase, so the indices RunDue is using stay valid if an operation cancels
    // calls.
    for (DelayedCall& call : m_calls)
        if (call.target.Get() == &owner && call.name == name) call.cancelled = true;
}

void Scheduler::CancelAll(const Behaviour& owner) {
    for (DelayedCall& call : m_calls)
        if (call.target.Get() == &owner) call.cancelled = true;
}

bool Scheduler::IsPending(const Behaviour& owner, std::string_view name) const {
    return std::any_of(m_calls.begin(), m_calls.end(), [&](const DelayedCall& call) {
        return !call.cancelled && call.target.Get() == &owner && call.name == name;
    });
}

// Unlike a delayed call this stores no frame, so a delay of 0 can take effect in the same frame if
// RunDue is still to come. The flag records which type to cast back to.
void Scheduler::DestroyLater(SceneObject& object, float delay) {
    m_destroys.push_back({RefBase(&object), true, Time::GameTime() + std::max(0.0f, delay)});
}

void Scheduler::DestroyLater(Component& component, float delay) {
    m_destroys.push_back({RefBase(&component), false, Time::GameTime() + std::max(0.0f, delay)});
}

void Scheduler::RunDue() {
    // The times are read once, so every entry of this run is measured against the same moment.
    const uint64_t frame = Time::FrameCount();
    const double now = Time::GameTime();
    const double unscaledNow = Time::UnscaledTime();

    // The count is fixed before the loop: a routine started meanwhile has already had its first
    // step and waits for the next run.
    const size_t routineCount = m_routines.size();
    for (size_t i = 0; i < routineCount; ++i) {
        RoutineState& state = *m_routines[i];
        if (state.done || state.running) continue;
        const Behaviour* owner = state.owner.Get();
        if (!owner) {
            Finish(state);  // its behaviour was freed without stopping it
            continue;
        }
        // Routines of a behaviour marked for destruction are held, not finished; they end when it
        // stops them or is freed.
        if (frame <= state.suspendFrame || owner->IsPendingDestroy()) continue;
        bool due = true;
        // With `until` at 2.0, a clock at 1.999995 is already due, since adding the tolerance
        // gives 2.000005.
        switch (state.wait) {
            case WaitKind::Scaled: due = now + kTimeEpsilon >= state.until; break;
            case WaitKind::Unscaled: due = unscaledNow + kTimeEpsilon >= state.until; break;
            case WaitKind::Condition: due = state.condition && state.condition(); break;
            case WaitKind::None:
            case WaitKind::Frame: break;
        }
        if (due) Resume(state);
    }

    const size_t callCount = m_calls.size();
    for (size_t i = 0; i < callCount; ++i) {
        if (m_calls[i].cancelled || frame <= m_calls[i].frame || now + kTimeEpsilon < m_calls[i].due) continue;
        // Marked before the call, so IsPending is false inside the operation and an operation that
        // schedules itself again adds a fresh entry.
        m_calls[i].cancelled = true;  // consumed
        Behaviour* target = m_calls[i].target.Get();
        std::string name = m_calls[i].name;  // the vector may grow during the call
        if (!target || target->IsPendingDestroy()) continue;
        const ClassInfo* info = target->Class();
        const OperationInfo* op = info ? info->FindOperation(name) : nullptr;
        if (!op) {
            Log::Warning("Delayed call " + name + " has no operation on '" + target->Owner().name + "'");
            continue;
        }
        op->call(*target, Value{});
    }

    const size_t destroyCount = m_destroys.size();
    for (size_t i = 0; i < destroyCount; ++i) {
        DelayedDestroy& entry = m_destroys[i];
        if (now + kTimeEpsilon < entry.due) continue;
        EngineObject* target = entry.target.GetObject();
        // The empty reference marks the entry as handled for Compact. It also covers a target that
        // was freed before its time came.
        entry.target.Reset();
        if (!target) continue;
        // `entry` must not be used after Destroy: if that queues another destroy, m_destroys may
        // move.
        if (entry.isObject) Destroy(*static_cast<SceneObject*>(target));
        else Destroy(*static_cast<Component*>(target));
    }
    Compact();
}

void Scheduler::Compact() {
    // A state still inside its step is kept, because Resume goes on using it when the step
    // returns.
    std::erase_if(m_routines, [](const auto& state) { return state->done && !state->running; });
    std::erase_if(m_calls, [](const DelayedCall& call) { return call.cancelled || !call.target.WasSet(); });
    std::erase_if(m_destroys, [](const DelayedDestroy& entry) { return !entry.target.WasSet(); });
}

void Scheduler::Clear() {
    for (auto& state : m_routines) {
        // Finish only marks a running routine, so the flag is dropped to free the frame now. For
        // that reason Clear must not be called from inside a routine's step.
        state->running = false;
        Finish(*state);
    }
    m_routines.clear();
    m_calls.clear();
    m_destroys.clear();
}

}  // namespace engine
