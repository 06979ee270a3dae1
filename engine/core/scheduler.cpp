#include "engine/core/scheduler.hpp"

#include <stdexcept>

#include "engine/core/engine.hpp"

namespace engine {

namespace {
constexpr double kTimeTolerance = 1e-9;
}

Scheduler::Scheduler(Engine& engine) : engine_(engine) {}

Scheduler::~Scheduler() {
    stopAll();
}

bool Scheduler::current(std::uint32_t slot, std::uint32_t generation) const {
    return slot < slots_.size() && slots_[slot].live && slots_[slot].generation == generation &&
           !slots_[slot].killed;
}

bool Scheduler::running(RoutineRef r) const {
    return current(r.slot, r.generation);
}

RoutineRef Scheduler::start(Routine routine, Component& host) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.handle = h;
    s.host = &host;
    s.live = true;
    s.killed = false;
    s.running = false;
    h.promise().scheduler = this;
    h.promise().slot = index;
    h.promise().generation = s.generation;
    ++live_;
    RoutineRef ref{this, index, s.generation};
    resume(index);
    return ref;
}

void Scheduler::resume(std::uint32_t index) {
    Routine::Handle h = slots_[index].handle;
    slots_[index].running = true;
    h.resume();
    Slot& s = slots_[index];  // the step may have started routines and moved the slots
    s.running = false;
    if (h.done() || s.killed) finish(index);
}

void Scheduler::finish(std::uint32_t index) {
    Slot& s = slots_[index];
    if (!s.live) return;
    Routine::Handle h = s.handle;
    std::vector<Waiter> waiters;
    waiters.swap(s.waiters);
    if (std::exception_ptr error = h.promise().error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            engine_.logException(*s.host, "routine", &e);
        } catch (...) {
            engine_.logException(*s.host, "routine", nullptr);
        }
    }
    // A routine that returned (or failed) lets its waiters go on; one ended from outside (its
    // host destroyed or deactivated, the scene unloaded, a stop) takes its waiters with it, so
    // that nothing steps on in a host that is going away.
    const bool returned = h.done();
    s.live = false;
    s.killed = false;
    s.host = nullptr;
    s.handle = {};
    ++s.generation;
    --live_;
    h.destroy();
    for (const Waiter& w : waiters) {
        if (!current(w.slot, w.generation)) continue;
        if (returned)
            resume(w.slot);  // right now, in the order they began waiting
        else
            kill(w.slot);
    }
    waiters.clear();
    slots_[index].waiters.swap(waiters);  // keep the capacity for the slot's next routine
    free_.push_back(index);
}

void Scheduler::kill(std::uint32_t index) {
    Slot& s = slots_[index];
    if (!s.live || s.killed) return;
    if (s.running) {
        s.killed = true;  // its resumer finishes it when the current step is over
        return;
    }
    finish(index);
}

void Scheduler::stop(RoutineRef r) {
    if (current(r.slot, r.generation)) kill(r.slot);
}

void Scheduler::stopHostedBy(const Component& host) {
    for (std::uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].live && slots_[i].host == &host) kill(i);
}

void Scheduler::stopOrphans() {
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        if (s.live && !s.killed &&
            (s.host->destroyed() || !s.host->gameObject().activeInHierarchy()))
            kill(i);
    }
}

void Scheduler::stopAll() {
    for (std::uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].live) kill(i);
}

void Scheduler::waitFrame(Routine::Handle h) {
    const auto& p = h.promise();
    waits_.push_back({p.slot, p.generation, engine_.frameCount() + 1, 0});
}

void Scheduler::waitSeconds(Routine::Handle h, double seconds) {
    const auto& p = h.promise();
    // Due in the first frame in which the time since now has reached the wait, within 1e-9 s.
    waits_.push_back(
        {p.slot, p.generation, engine_.frameCount(), engine_.time() + seconds - kTimeTolerance});
}

void Scheduler::waitEndOfFrame(Routine::Handle h) {
    const auto& p = h.promise();
    endOfFrame_.push_back({p.slot, p.generation});
}

void Scheduler::awaitRoutine(RoutineRef target, Routine::Handle waiter) {
    const auto& p = waiter.promise();
    slots_[target.slot].waiters.push_back({p.slot, p.generation});
}

void Scheduler::resumeDue() {
    // Waits that begin while this pass runs are kept for later frames, after the older ones.
    due_.swap(waits_);
    waits_.clear();
    keep_.clear();
    const long long frame = engine_.frameCount();
    const double now = engine_.time();
    for (std::size_t i = 0; i < due_.size(); ++i) {
        const Wait w = due_[i];
        if (!current(w.slot, w.generation)) continue;
        if (frame >= w.frame && now >= w.due)
            resume(w.slot);
        else
            keep_.push_back(w);
    }
    keep_.insert(keep_.end(), waits_.begin(), waits_.end());
    waits_.swap(keep_);
    due_.clear();
}

void Scheduler::resumeEndOfFrame() {
    endDue_.swap(endOfFrame_);
    endOfFrame_.clear();
    for (const Waiter& w : endDue_)
        if (current(w.slot, w.generation)) resume(w.slot);
    endDue_.clear();
}

}  // namespace engine
