/*
 * Checks when coroutine routines run and what ends them. A routine is started through a component,
 * takes its first step inside startRoutine, then gives up control at a co_await until the engine's
 * frame loop resumes it. The tests start routines, advance frames with step(), and compare frame
 * numbers, step counts or the scheduler's live count with exact values. Routines report through
 * references to test locals, so those locals have to outlive the last step that uses them.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "tests/support/allocation_counter.hpp"
#include "tests/support/probe.hpp"

using namespace engine;
using enginetest::Probe;
using enginetest::step;

namespace {

// Members are initialised in declaration order and each one after the engine is made from the one
// above it, so the order matters. SetUp has already run a frame when a test body begins, so tests
// measure from frameCount() and not from 0.
struct Fixture : ::testing::Test {
    Engine e;
    GameObject* host = &e.createObject("host");
    Probe* probe = &host->addComponent<Probe>();
    void SetUp() override { step(e); }
};

Routine setFlagThenWait(bool& flag) {
    flag = true;
    co_await nextFrame();
    flag = false;
}

Routine recordFrames(Engine& e, std::vector<long long>& frames, int count) {
    for (int i = 0; i < count; ++i) {
        co_await nextFrame();
        frames.push_back(e.frameCount());
    }
}

Routine waitThenRecord(Engine& e, double seconds, long long& endedAt) {
    co_await waitSeconds(seconds);
    endedAt = e.frameCount();
}

// Counts its own steps: 1 in the starting call and 1 in each later frame, so n frames leave steps
// at n + 1. It has no end of its own, so a count that stops growing means something outside ended
// it.
Routine forever(int& steps) {
    for (;;) {
        ++steps;
        co_await nextFrame();
    }
}

}  // namespace

using Routines = Fixture;

TEST_F(Routines, FirstStepRunsInsideTheStartingCall) {
    bool flag = false;
    probe->startRoutine(setFlagThenWait(flag));
    EXPECT_TRUE(flag);
    step(e);
    EXPECT_FALSE(flag);
}

// Calling the coroutine only creates it; the body waits for startRoutine. Destroying it unstarted
// must leave flag untouched.
TEST_F(Routines, RoutineMadeButNeverStartedDoesNothing) {
    bool flag = false;
    { Routine r = setFlagThenWait(flag); }
    EXPECT_FALSE(flag);
}

TEST_F(Routines, WaitKindsEndInTheRightFrame) {
    // A wait of s seconds begun in frame f ends in frame f + round(s * 60) at dt 1/60.
    struct Case {
        // 0.07 s is 4.2 frames and is expected to end in the fifth, so part of a frame costs a
        // whole one. A wait of 0 still takes one frame.
        double seconds;
        long long frames;
    } cases[] = {{0.2, 12}, {0.07, 5}, {1.0 / 60.0, 1}, {0.0, 1}, {2.5, 150}, {1.5, 90}};
    for (const Case& c : cases) {
        long long endedAt = -1;
        long long begun = e.frameCount();
        probe->startRoutine(waitThenRecord(e, c.seconds, endedAt));
        // Two frames more than needed, so an end that is slightly late shows as a wrong count,
        // while a wait still running leaves the -1. The routine must also be over before endedAt,
        // which it holds by reference, goes out of scope.
        step(e, static_cast<int>(c.frames) + 2);
        EXPECT_EQ(endedAt - begun, c.frames) << "wait " << c.seconds;
    }
    std::vector<long long> frames;
    long long begun = e.frameCount();
    probe->startRoutine(recordFrames(e, frames, 3));
    // One frame more than the three waits: a fourth entry would show a routine that runs on too
    // long.
    step(e, 4);
    EXPECT_EQ(frames, (std::vector<long long>{begun + 1, begun + 2, begun + 3}));
}

TEST_F(Routines, EndOfFrameResumesAfterTheFrameWasDrawn) {
    std::vector<std::string> order;
    e.setDrawer([&](Engine&) { order.push_back("draw"); });
    probe->tick = [&] {
        if (order.empty()) {
            order.push_back("tick");
            // The list is a parameter, not a capture: captures live in the closure, a temporary
            // that is gone when the routine resumes, while parameters are kept in the coroutine
            // itself.
            probe->startRoutine([](std::vector<std::string>& o) -> Routine {
                co_await endOfFrame();
                o.push_back("end of frame");
            }(order));
        }
    };
    step(e);
    EXPECT_EQ(order, (std::vector<std::string>{"tick", "draw", "end of frame"}));
}

TEST_F(Routines, WaitingForAnotherRoutineResumesInTheSamePass) {
    std::vector<std::string> order;
    // Both lambdas capture by reference and the routines reach those captures through the
    // closures, so inner and outer are named locals that last until the test ends.
    auto inner = [&]() -> Routine {
        co_await waitSeconds(0.05);
        order.push_back("inner done");
    };
    auto outer = [&]() -> Routine {
        co_await probe->startRoutine(inner());
        order.push_back("outer resumed at " + std::to_string(e.frameCount()));
        RoutineRef ended = probe->startRoutine([]() -> Routine { co_return; }());
        co_await ended;  // already over: no wait
        order.push_back("no wait at " + std::to_string(e.frameCount()));
    };
    long long begun = e.frameCount();
    probe->startRoutine(outer());
    step(e, 5);
    // 0.05 s is 3 frames. The outer routine must resume in the frame that ends the inner one, and
    // awaiting a finished routine must not cost another frame, so both entries carry the same
    // number.
    std::string at = std::to_string(begun + 3);
    EXPECT_EQ(order, (std::vector<std::string>{"inner done", "outer resumed at " + at,
                                               "no wait at " + at}));
}

TEST_F(Routines, EndWithDeactivationDestroyAndUnloadButNotDisable) {
    int steps = 0;
    probe->startRoutine(forever(steps));
    probe->setEnabled(false);
    // 1 step from the starting call plus 2 frames gives 3.
    step(e, 2);
    EXPECT_EQ(steps, 3) << "disabling the host does not stop its routines";
    probe->setEnabled(true);

    host->setActive(false);
    step(e, 2);
    EXPECT_EQ(steps, 3) << "deactivation ends them";
    EXPECT_EQ(e.scheduler().liveCount(), 0u);

    host->setActive(true);
    // Reactivating the host doesn't revive the ended routine: the new one's first step makes 4,
    // and the destroy stops it before a fifth.
    probe->startRoutine(forever(steps));
    e.destroy(*probe);
    step(e);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(e.scheduler().liveCount(), 0u);
}

TEST(RoutineUnload, SceneUnloadEndsRoutines) {
    Engine e;
    e.setBuildList({{"a", "a"}, {"b", "b"}});
    e.setSceneBuilder([](Engine& eng, const std::string&) {
        std::vector<std::unique_ptr<GameObject>> roots;
        auto o = eng.makeDetached("o");
        o->addComponent<Probe>();
        roots.push_back(std::move(o));
        return roots;
    });
    e.loadScene(0);
    step(e);
    int steps = 0;
    e.find("o")->getComponent<Probe>()->startRoutine(forever(steps));
    // The builder ignores the scene name, so scene 1 has an "o" with a Probe as well. The count
    // staying at 1 shows that the old routine isn't carried over to it.
    e.loadScene(1);
    step(e, 3);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(e.scheduler().liveCount(), 0u);
}

TEST_F(Routines, StartingOnAnInactiveObjectIsAClearError) {
    host->setActive(false);
    int steps = 0;
    try {
        probe->startRoutine(forever(steps));
        FAIL();
    } catch (const std::logic_error& err) {
        EXPECT_NE(std::string(err.what()).find("inactive"), std::string::npos);
        EXPECT_NE(std::string(err.what()).find("'host'"), std::string::npos);
    }
    // The refusal comes before the first step, so the body never ran.
    EXPECT_EQ(steps, 0);
}

TEST_F(Routines, ExceptionInAStepEndsThatRoutineOnly) {
    e.trace().setRecording(true);
    int steps = 0;
    probe->startRoutine(forever(steps));
    probe->startRoutine([]() -> Routine {
        co_await nextFrame();
        throw std::runtime_error("routine broke");
    }());
    step(e, 3);
    // 1 step at the start plus 3 frames: the other routine's throw in the first of them cost this
    // one nothing.
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(e.scheduler().liveCount(), 1u);
    bool logged = false;
    for (const auto& l : e.trace().lines())
        logged |= l.find("routine broke") != std::string::npos &&
                  l.find("Probe on 'host'") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(Routines, RoutineDestroyingItsOwnHostEndsSafely) {
    int after = 0;
    probe->startRoutine([](Engine& eng, Probe& p, int& a) -> Routine {
        co_await nextFrame();
        eng.destroy(p.gameObject());
        ++a;  // the step goes on to its next wait, then the routine ends
        co_await nextFrame();
        ++a;
    }(e, *probe, after));
    step(e, 3);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(e.scheduler().liveCount(), 0u);
}

TEST_F(Routines, WaitsAllocateNothing) {
    int steps = 0;
    auto waiter = [](int& s) -> Routine {
        for (;;) {
            ++s;
            co_await waitSeconds(0.05);
            co_await nextFrame();
            co_await endOfFrame();
        }
    };
    probe->startRoutine(forever(steps));
    probe->startRoutine(waiter(steps));
    // Growth of the lists during the first frames is not counted; from then on the difference must
    // be exactly 0.
    step(e, 10);  // warm up the scheduler's lists
    long before = testsupport::heapAllocations.load();
    step(e, 100);
    EXPECT_EQ(testsupport::heapAllocations.load() - before, 0);
    // Guards against a test that passes because nothing ran: forever() alone makes 1 + 10 + 100 =
    // 111 steps.
    EXPECT_GT(steps, 100);
}

#include "engine/core/interpolation.hpp"

TEST_F(Routines, InterpolationEndsOnTheFrameAfterReachingOne) {
    // rate 1/0.1 at dt 1/60: t reaches 1 in the 6th step (the first runs in the starting call),
    // and the routine ends in the frame after that step.
    GameObject& part = e.createObject("part");
    Quat cocked = eulerToQuat({0, 0, 35});
    RoutineRef r = probe->startRoutine(turnWorldRotation(part, identityQuat(), cocked, 0.1f));
    EXPECT_GT(angleBetween(part.transform().rotation(), identityQuat()), 0.0f)
        << "first step at once";
    int frames = 0;
    // The reference turns false once its routine has ended, so the loop counts the frames up to
    // that end.
    while (r) {
        step(e);
        ++frames;
    }
    EXPECT_EQ(frames, 6);
    EXPECT_NEAR(angleBetween(part.transform().rotation(), cocked), 0, 1e-2);

    RoutineRef back = probe->startRoutine(turnWorldRotation(part, cocked, identityQuat(), 0.07f));
    // Each step adds (1/60) / 0.07, about 0.24, so the fifth overshoots to about 1.19. The exact
    // comparison below holds only if the end value is not passed or approximated.
    step(e, 6);
    EXPECT_FALSE(back);
    EXPECT_EQ(part.transform().rotation(), identityQuat()) << "exact end: the identity itself";

    probe->startRoutine(moveLocalPosition(part, {0, 0, 0}, {2, 0, 0}, 0.05f));
    step(e, 4);
    EXPECT_EQ(part.transform().localPosition(), Vec3(2, 0, 0));
    probe->startRoutine(moveLocalPosition(part, {2, 0, 0}, {0, 0, 0}, 0.0f));
    EXPECT_EQ(part.transform().localPosition(), Vec3(0, 0, 0)) << "no time: the end value at once";
}

TEST_F(Routines, AWaiterOfARoutineEndedFromOutsideEndsWithoutAnotherStep) {
    GameObject& other = e.createObject("other");
    Probe& otherProbe = other.addComponent<Probe>();
    step(e);
    for (bool sameHost : {false, true}) {
        Probe& innerHost = sameHost ? *probe : otherProbe;
        int innerSteps = 0;
        bool resumed = false;
        auto outer = [&]() -> Routine {
            co_await innerHost.startRoutine(forever(innerSteps));
            resumed = true;
        };
        probe->startRoutine(outer());
        step(e, 2);
        // Ending the inner routine the way a destroy does (the host's routines stopped).
        e.scheduler().stopHostedBy(innerHost);
        step(e, 2);
        EXPECT_FALSE(resumed) << (sameHost ? "same host" : "another host");
        // Nothing may be left for the next round, since outer and the locals it captures belong to
        // this one.
        EXPECT_EQ(e.scheduler().liveCount(), 0u);
    }
    // Destroying the inner routine's host ends the waiter too.
    int innerSteps = 0;
    bool resumed = false;
    auto outer = [&]() -> Routine {
        co_await otherProbe.startRoutine(forever(innerSteps));
        resumed = true;
    };
    probe->startRoutine(outer());
    e.destroy(other);
    step(e, 2);
    EXPECT_FALSE(resumed);
    EXPECT_EQ(e.scheduler().liveCount(), 0u);
}
