// Runs timed routines: starts them, keeps their waits, resumes them at the frame's routine steps.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/routine.hpp"

namespace engine {

class Component;
class Engine;

class Scheduler {
  public:
    explicit Scheduler(Engine& engine);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Starts `routine` hosted by `host` and runs its first step before returning.
    RoutineRef start(Routine routine, Component& host);
    bool running(RoutineRef r) const;
    void stop(RoutineRef r);
    /// Ends every routine hosted by `host`.
    void stopHostedBy(const Component& host);
    /// Ends every routine whose host is destroyed or whose object is no longer active.
    void stopOrphans();
    /// Ends every routine (the engine shutting down).
    void stopAll();

    /// Frame step 6: routines whose one-frame or seconds wait is over, in the order they began.
    void resumeDue();
    /// Frame step 10: routines waiting for the end of the frame.
    void resumeEndOfFrame();

    std::size_t liveCount() const { return live_; }

    // Called by the awaiters.
    void waitFrame(Routine::Handle h);
    void waitSeconds(Routine::Handle h, double seconds);
    void waitEndOfFrame(Routine::Handle h);
    void awaitRoutine(RoutineRef target, Routine::Handle waiter);

  private:
    struct Waiter {
        std::uint32_t slot;
        std::uint32_t generation;
    };
    struct Slot {
        Routine::Handle handle{};
        std::uint32_t generation = 0;
        Component* host = nullptr;
        bool live = false;
        bool running = false;
        bool killed = false;
        std::vector<Waiter> waiters;  // keeps its capacity when the slot is reused
    };
    // A wait is due from frame `frame` on, and (for a wait in seconds) once game time reaches
    // `due`.
    struct Wait {
        std::uint32_t slot;
        std::uint32_t generation;
        long long frame;
        double due;
    };

    void resume(std::uint32_t slot);
    void finish(std::uint32_t slot);
    void kill(std::uint32_t slot);
    bool current(std::uint32_t slot, std::uint32_t generation) const;

    Engine& engine_;
    std::vector<Slot> slots_;  // indexed, never referenced across a resume: routines start routines
    std::vector<std::uint32_t> free_;
    std::vector<Wait> waits_, keep_, due_;
    std::vector<Waiter> endOfFrame_, endDue_;
    std::size_t live_ = 0;
};

}  // namespace engine
