/*
 * Lets coroutines nest: awaiting a child routine runs it at once, and its end resumes the parent.
 * A whole chain shares one RoutineState, whose `leaf` is the innermost frame, the one
 * Scheduler::Resume continues. An exception ends the chain, not just the frame that threw.
 */
#include "engine/scene/routine.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/scene/scheduler.h"

namespace engine {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (m_handle) m_handle.destroy();
        m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle) m_handle.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    promise_type& child = m_handle.promise();
    child.state = parent.promise().state;
    child.continuation = parent;
    child.state->leaf = m_handle;
    return m_handle;
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> self) noexcept {
    promise_type& promise = self.promise();
    RoutineState& state = *promise.state;
    // After an exception `done` is already set, so the parent does not run on past a failed child.
    if (!state.done && promise.continuation) {
        // `leaf` must point at the parent before it resumes, or its next wait would later wake the
        // finished child.
        state.leaf = Handle::from_address(promise.continuation.address());
        return promise.continuation;
    }
    state.done = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    std::string name = state && !state->name.empty() ? state->name : "(unnamed)";
    Log::Error("Routine " + name + " ended by an exception: " + what);
    if (state) state->done = true;
}

}  // namespace engine
