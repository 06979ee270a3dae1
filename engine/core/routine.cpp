/*
 * Supplies pooled memory for coroutine frames, keeps each frame owned by one Routine until it is
 * released, and passes waits on to the scheduler. The awaiters find that scheduler through the
 * promise, where Scheduler::start puts it before the first resume, so a routine must be started
 * through it.
 */
#include "engine/core/routine.hpp"

#include <array>
#include <cstdlib>
#include <new>

#include "engine/core/scheduler.hpp"

namespace engine {

namespace {

// Free lists of routine frames by size class. The frame thread is the only user.
class FramePool {
  public:
    static constexpr std::size_t kGrain = 64;
    static constexpr std::size_t kClasses = 32;  // frames up to 2 KiB are pooled

    void* take(std::size_t size) {
        std::size_t c = classOf(size);
        if (c >= kClasses) return ::operator new(size);
        if (Node* n = free_[c]) {
            free_[c] = n->next;
            return n;
        }
        // Allocates the full size of the class, so that the block fits any later frame of that
        // class: 65 bytes fall in class 1 and get 128.
        return ::operator new((c + 1) * kGrain);
    }

    // Needs the same size that was given to take(), since the size alone decides which list the
    // block joins.
    void give(void* p, std::size_t size) {
        std::size_t c = classOf(size);
        if (c >= kClasses) {
            ::operator delete(p);
            return;
        }
        // The link is stored in the freed block itself, so the list needs no memory of its own.
        auto* n = static_cast<Node*>(p);
        n->next = free_[c];
        free_[c] = n;
    }

    ~FramePool() {
        for (Node* head : free_)
            while (head) {
                Node* next = head->next;
                ::operator delete(head);
                head = next;
            }
    }

  private:
    struct Node {
        Node* next;
    };
    // Rounds up to whole grains: 64 gives class 0, 65 gives 1, 2048 gives 31, and 2049 gives 32,
    // which is not pooled.
    static std::size_t classOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }
    std::array<Node*, kClasses> free_{};
};

FramePool& pool() {
    static FramePool instance;
    return instance;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    return pool().take(size);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    pool().give(p, size);
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        // The coroutine held so far would leak if its handle were just overwritten.
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    // A routine that was made but never started does nothing.
    if (handle_) handle_.destroy();
}

bool RoutineRef::running() const {
    return scheduler && scheduler->running(*this);
}

void WaitFrame::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->waitFrame(h);
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->waitSeconds(h, seconds);
}

void WaitEndOfFrame::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->waitEndOfFrame(h);
}

// Lets the await template in the header reach Scheduler, which is only declared there.
void awaitRoutine(RoutineRef target, Routine::Handle waiter) {
    waiter.promise().scheduler->awaitRoutine(target, waiter);
}

}  // namespace engine
