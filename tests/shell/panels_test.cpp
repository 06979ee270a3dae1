/*
 * Tests two building blocks without a full scene: a panel that shows and hides with its
 * dependants, and a call put off until a condition holds. The panel tests compare a log in which
 * hooks and completions leave their marks in order. The late call tests step the engine by hand
 * and watch how often the action ran and what was removed afterwards.
 */
#include <gtest/gtest.h>

#include "shell/panels/late_call.hpp"
#include "shell/panels/show_hidable.hpp"
#include "tests/support/probe.hpp"

using quindrel::LateCall;
using quindrel::ShowHidable;
using quindrel::ShowState;

namespace {

// A panel that records its completion hooks and takes its dependants from the test.
class Panel : public ShowHidable {
  public:
    // Has to be set before the first show or hide, since both hooks write through it unchecked.
    std::vector<std::string>* log = nullptr;
    void depend(std::vector<engine::Ref<engine::GameObject>> objects) {
        dependObjects = std::move(objects);
    }

  protected:
    void OnShowCompleted() override { log->push_back("shown"); }
    void OnHideCompleted() override { log->push_back("hidden"); }
};

struct PanelScene {
    engine::Engine e;
    std::vector<std::string> log;
    // The engine has to be declared above these references, because members are initialised in the
    // order of declaration and each of them is created by it.
    engine::GameObject& object = e.createObject("panel");
    engine::GameObject& a = e.createObject("a");
    engine::GameObject& b = e.createObject("b");
    Panel* panel;
    PanelScene() {
        // Everything starts switched off, so the panel begins in the Hide state and its first
        // `Show` is allowed.
        object.setActive(false);
        a.setActive(false);
        b.setActive(false);
        panel = &object.addComponent<Panel>();
        panel->log = &log;
        panel->depend({a.ref(), b.ref()});
    }
};

}  // namespace

TEST(Panels, ShowAndHideWithoutAnimationCompleteAtOnceInOrder) {
    PanelScene s;
    EXPECT_EQ(s.panel->CurrentShowState(), ShowState::Hide);
    // The panel's own hook runs before the caller's action, and the dependants are on before
    // either result is used. Hiding keeps the same order, "hidden" and then "closed".
    s.panel->Show(false, [&] {
        s.log.push_back("action");
        EXPECT_TRUE(s.a.activeSelf() && s.b.activeSelf()) << "dependants on before the action";
    });
    EXPECT_EQ(s.panel->CurrentShowState(), ShowState::Show);
    EXPECT_TRUE(s.panel->Showing());
    s.panel->Hide(true, [&] { s.log.push_back("closed"); });  // no animator: as if not animated
    EXPECT_EQ(s.panel->CurrentShowState(), ShowState::Hide);
    EXPECT_FALSE(s.object.activeSelf());
    EXPECT_FALSE(s.a.activeSelf() || s.b.activeSelf());
    EXPECT_EQ(s.log, (std::vector<std::string>{"shown", "action", "hidden", "closed"}));
}

// A refused call throws, leaves the state alone and drops its completion: the log keeps the one
// "shown" of the valid call.
TEST(Panels, ShowingWhileShowingAndHidingWhileHiddenAreRefusedUnchanged) {
    PanelScene s;
    EXPECT_THROW(s.panel->Hide(false, {}), quindrel::InvalidOperation);
    EXPECT_EQ(s.panel->CurrentShowState(), ShowState::Hide);
    s.panel->Show(false, {});
    EXPECT_THROW(s.panel->Show(false, [&] { s.log.push_back("never"); }),
                 quindrel::InvalidOperation);
    EXPECT_EQ(s.panel->CurrentShowState(), ShowState::Show);
    EXPECT_EQ(s.log, (std::vector<std::string>{"shown"}));
}

TEST(Panels, DependantsDestroyedOrMissingAreSkipped) {
    PanelScene s;
    // The panel still lists this object, so `Show` has to pass over it and go on to `b`.
    s.e.destroy(s.a);
    s.panel->Show(false, {});
    EXPECT_TRUE(s.b.activeSelf());
    s.e.destroy(s.b);
    EXPECT_NO_THROW(s.panel->Hide(false, {}));
    EXPECT_FALSE(s.object.activeSelf());
}

TEST(LateCall, WaitsForItsConditionThenRunsAndRemovesItsOwnObject) {
    engine::Engine e;
    bool ready = false;
    int runs = 0;
    // The empty handle makes the call create an object of its own, named "LateCall", which lives
    // only as long as the call waits.
    auto call = LateCall::Create(e, {});
    ASSERT_TRUE(call);
    EXPECT_EQ(call->gameObject().name(), "LateCall");
    call->Call([&] { return ready; }, [&] { ++runs; });
    enginetest::step(e, 3);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(e.find("LateCall"));
    ready = true;
    enginetest::step(e);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(e.find("LateCall")) << "its own object goes with it";
    // Two further steps with the condition still true show that the action is not repeated.
    enginetest::step(e, 2);
    EXPECT_EQ(runs, 1);
}

TEST(LateCall, OnAGivenObjectOnlyTheComponentGoes) {
    engine::Engine e;
    auto& host = e.createObject("host");
    int runs = 0;
    auto call = LateCall::Create(e, host.ref());
    call->Call([] { return true; }, [&] { ++runs; });
    EXPECT_EQ(runs, 1) << "a condition true at once runs inside Call";
    // The handle turns empty within `Call`, without a step, while the host object lives on.
    EXPECT_FALSE(call);
    EXPECT_TRUE(host.live());
    EXPECT_FALSE(host.getComponent<LateCall>());
}

// Without a condition the call never becomes due, so it stays on its host with the action not run.
TEST(LateCall, AnEmptyConditionCallsAndRemovesNothing) {
    engine::Engine e;
    auto& host = e.createObject("host");
    int runs = 0;
    auto call = LateCall::Create(e, host.ref());
    call->Call({}, [&] { ++runs; });
    enginetest::step(e, 2);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(call);
}
