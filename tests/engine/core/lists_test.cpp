// The per-frame lists: components that join or leave a step while it runs, components that rest
// off the advance step, and scripts that tick only in frames with input.
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "tests/support/probe.hpp"

using namespace engine;
using enginetest::Log;
using enginetest::Probe;
using enginetest::step;

namespace {

// Advances at step 7 and logs it; rests when told to, and can wake any other one.
class Advancer : public Component {
  public:
    Advancer(Log* log, std::string label) : log_(log), label_(std::move(label)) {
        setPhases(PhaseAdvance);
    }
    std::function<void()> advance;
    void rest() { setAdvancing(false); }
    void wake() { setAdvancing(true); }
    using Component::leaveTickList;

  protected:
    void onAdvance(double) override {
        log_->push_back(label_ + ".advance");
        if (advance) advance();
    }

  private:
    Log* log_;
    std::string label_;
};

class InputProbe : public Probe {
  public:
    using Probe::Probe;
    InputProbe(Log* log, std::string label) : Probe(log, std::move(label)) { tickOnInputOnly(); }
};

Log ticksOf(const Log& log, const std::string& suffix) {
    Log out;
    for (const std::string& s : log)
        if (s.size() > suffix.size() && s.ends_with(suffix)) out.push_back(s);
    return out;
}

}  // namespace

TEST(Lists, ComponentsSwitchedOnDuringATickStepTickWhenTheirPlaceIsStillAhead) {
    Engine e;
    Log log;
    Probe& z = e.createObject("z").addComponent<Probe>(&log, "z");
    Probe& a = e.createObject("a").addComponent<Probe>(&log, "a");
    Probe& b = e.createObject("b").addComponent<Probe>(&log, "b");
    Probe& c = e.createObject("c").addComponent<Probe>(&log, "c");
    GameObject& d = e.createObject("d");
    d.addComponent<Probe>(&log, "d");
    step(e);
    z.setEnabled(false);
    b.setEnabled(false);
    c.setEnabled(false);
    d.setActive(false);
    log.clear();
    step(e);
    EXPECT_EQ(ticksOf(log, ".tick"), (Log{"a.tick"}));

    // Ahead of the step: b (on, off and on again: once), c, and d's object; behind it: z (from
    // the next frame) and a (off and on again: not twice).
    a.tick = [&] {
        if (e.frameCount() != 3) return;
        b.setEnabled(true);
        b.setEnabled(false);
        b.setEnabled(true);
        d.setActive(true);
        c.setEnabled(true);
    };
    c.tick = [&] {
        if (e.frameCount() != 3) return;
        z.setEnabled(true);
        a.setEnabled(false);
        a.setEnabled(true);
    };
    log.clear();
    step(e);
    EXPECT_EQ(ticksOf(log, ".tick"), (Log{"a.tick", "b.tick", "c.tick", "d.tick"}));
    log.clear();
    step(e);
    EXPECT_EQ(ticksOf(log, ".tick"), (Log{"z.tick", "a.tick", "b.tick", "c.tick", "d.tick"}))
        << "each once a frame, in scene order";
}

TEST(Lists, ARestingComponentAdvancesAgainFromTheStepItIsWokenBefore) {
    Engine e;
    Log log;
    Advancer& first = e.createObject("first").addComponent<Advancer>(&log, "first");
    Advancer& second = e.createObject("second").addComponent<Advancer>(&log, "second");
    Probe& waker = e.createObject("waker").addComponent<Probe>(&log, "waker");
    step(e);
    first.rest();
    second.rest();
    log.clear();
    step(e, 3);
    EXPECT_TRUE(ticksOf(log, ".advance").empty()) << "resting ones are passed over";

    // Woken by a tick: advances in the same frame.
    waker.tick = [&] {
        if (e.frameCount() == 5) first.wake();
    };
    log.clear();
    step(e);
    EXPECT_EQ(ticksOf(log, ".advance"), (Log{"first.advance"}));

    // Woken in step 7 by one before it: this step; by one after it: from the next frame.
    first.advance = [&] {
        if (e.frameCount() == 6) second.wake();
    };
    second.advance = [&] {
        if (e.frameCount() != 7) return;
        first.rest();
        first.wake();  // off and on again behind the step: nothing more this frame
        second.rest();
    };
    log.clear();
    step(e);
    EXPECT_EQ(ticksOf(log, ".advance"), (Log{"first.advance", "second.advance"}));
    log.clear();
    step(e);
    EXPECT_EQ(ticksOf(log, ".advance"), (Log{"first.advance", "second.advance"}));
    log.clear();
    step(e);
    EXPECT_EQ(ticksOf(log, ".advance"), (Log{"first.advance"}));

    // A resting one that is switched off and on, or made again by a scene move, stays resting.
    first.rest();
    first.setEnabled(false);
    first.setEnabled(true);
    e.createObject("new");  // the lists are made again
    log.clear();
    step(e);
    EXPECT_TRUE(ticksOf(log, ".advance").empty());
}

TEST(Lists, AnInputScriptTicksInFramesWithATouchOrTheBackKeyInSceneOrder) {
    Engine e;
    Log log;
    e.createObject("before").addComponent<Probe>(&log, "before");
    e.createObject("waiter").addComponent<InputProbe>(&log, "waiter");
    e.createObject("after").addComponent<Probe>(&log, "after");
    step(e, 2);
    log.clear();
    step(e, 2);
    EXPECT_EQ(ticksOf(log, ".tick"),
              (Log{"before.tick", "after.tick", "before.tick", "after.tick"}));

    Log all = {"before.tick", "waiter.tick", "after.tick"};
    log.clear();
    e.input().pointerDown(1, {10, 10});
    step(e);
    EXPECT_EQ(ticksOf(log, ".tick"), all) << "the touch begins";
    log.clear();
    step(e);
    EXPECT_EQ(ticksOf(log, ".tick"), all) << "the touch is held";
    e.input().pointerUp(1, {10, 10});
    log.clear();
    step(e);
    EXPECT_EQ(ticksOf(log, ".tick"), all) << "the touch ends";
    log.clear();
    step(e);
    EXPECT_EQ(ticksOf(log, ".tick"), (Log{"before.tick", "after.tick"}));
    e.input().pressBack();
    log.clear();
    step(e);
    EXPECT_EQ(ticksOf(log, ".tick"), all) << "the back key";
}

TEST(Lists, ListCallsOnAComponentOutsideTheWorldAreHarmless) {
    Log log;
    Advancer loose(&log, "loose");  // on no object, in no engine
    loose.rest();
    loose.wake();
    loose.leaveTickList();
    loose.setEnabled(false);
    EXPECT_FALSE(loose.enabled());
    EXPECT_TRUE(loose.advancing());
}
