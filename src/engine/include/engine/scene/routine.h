#pragma once
// Timed routines: C++20 coroutines owned by the behaviour that started them.
//
//   Routine Blink() {
//       co_await WaitSeconds(0.5f);   // scaled game time; frozen at time scale 0
//       co_await NextFrame();
//       co_await WaitUnscaled(1.0f);  // real time
//       co_await OtherRoutine();      // runs a nested routine to its end
//   }
//
// A routine does nothing until a behaviour starts it; its first step then runs
// inside the start call.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace engine {

class Behaviour;
class LoadOperation;
struct RoutineState;

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;  // the routine awaiting this one, if nested

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> self) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Awaiting a routine from another runs it as part of the awaiting routine.
    bool await_ready() const noexcept { return !m_handle || m_handle.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

private:
    friend class Scheduler;
    explicit Routine(Handle handle) : m_handle(handle) {}
    Handle Release() { return std::exchange(m_handle, {}); }
    Handle m_handle;
};

/// Identifies one started routine; stays valid (and simply stops matching) after it ends.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

namespace detail {
void WaitScaled(RoutineState& state, double seconds);
void WaitUnscaledTime(RoutineState& state, double seconds);
void WaitFrame(RoutineState& state);
void WaitCondition(RoutineState& state, std::function<bool()> condition);
}  // namespace detail

/// Suspends for a number of seconds of scaled game time (at least until the next frame).
struct WaitSeconds {
    explicit WaitSeconds(float wait) : seconds(wait) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::WaitScaled(*h.promise().state, seconds); }
    void await_resume() const noexcept {}
};

/// Suspends for a number of seconds of real (unscaled) time.
struct WaitUnscaled {
    explicit WaitUnscaled(float wait) : seconds(wait) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::WaitUnscaledTime(*h.promise().state, seconds); }
    void await_resume() const noexcept {}
};

/// Suspends until the next frame's routine pass.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::WaitFrame(*h.promise().state); }
    void await_resume() const noexcept {}
};

/// Suspends until `condition` holds, checked once per frame.
// The awaiters with owning members have constructors on purpose: g++ 12 destroys a
// brace-initialised aggregate temporary in a co_await expression twice.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> until) : condition(std::move(until)) {}
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) { detail::WaitCondition(*h.promise().state, std::move(condition)); }
    void await_resume() const noexcept {}
};

/// Suspends until a background scene load has finished (or failed).
struct WaitForLoad {
    explicit WaitForLoad(std::shared_ptr<LoadOperation> load) : operation(std::move(load)) {}
    std::shared_ptr<LoadOperation> operation;
    bool await_ready() const;
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

}  // namespace engine
