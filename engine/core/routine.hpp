// Timed routines: C++20 coroutines hosted by a component and resumed by the engine's frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <type_traits>

#include "engine/core/coroutine.hpp"

namespace engine {

class Scheduler;

/// A handle to a started routine. `co_await` it to wait until that routine returns (a routine
/// that already ended is no wait at all); when it is ended from outside instead (its host
/// destroyed or deactivated, a stop), the waiter ends with it without another step.
struct RoutineRef {
    Scheduler* scheduler = nullptr;
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;

    /// True while the routine runs or waits.
    bool running() const;
    explicit operator bool() const { return running(); }

    bool await_ready() const { return !running(); }
    template <class Promise>
    void await_suspend(coro::coroutine_handle<Promise> waiter);
    void await_resume() const {}
};

/// The return type of a routine. Made by calling a coroutine; it does nothing until a component
/// starts it (Component::startRoutine), which runs its first step at once.
class Routine {
  public:
    struct promise_type {
        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        // Routine frames come from a pool: starting a routine in steady state allocates nothing.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;

        Scheduler* scheduler = nullptr;
        std::uint32_t slot = 0;
        std::uint32_t generation = 0;
        std::exception_ptr error;
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    /// Hands the coroutine over to the scheduler (used by startRoutine).
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

  private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_{};
};

/// Wait one frame: resumes at the routine step of the next frame.
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Wait `seconds` of game time: resumes in the first frame in which that much time has passed
/// since the wait began (within 1e-9 s).
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Wait for the end of the frame: resumes after the frame was drawn.
struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitFrame nextFrame() {
    return {};
}
inline WaitSeconds waitSeconds(double seconds) {
    return {seconds};
}
inline WaitEndOfFrame endOfFrame() {
    return {};
}

void awaitRoutine(RoutineRef target, Routine::Handle waiter);

template <class Promise>
void RoutineRef::await_suspend(coro::coroutine_handle<Promise> waiter) {
    static_assert(std::is_same_v<Promise, Routine::promise_type>,
                  "only a routine can wait for another routine");
    awaitRoutine(*this, waiter);
}

}  // namespace engine
