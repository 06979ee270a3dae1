/*
 * Runs the engine frame by frame and checks what game code can observe: the order of component
 * hooks, lookups by path, tag and type, handles to destroyed or missing objects, scene changes,
 * transforms and the trace. Most tests build a few objects, attach Probe components that append
 * entries such as "a1.tick" to a shared Log, advance with step, then compare the log. Other tests
 * query the engine directly and need few frames or none. Where the log is cleared midway, the
 * later comparison covers only what happened after that point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "engine/core/engine.hpp"
#include "tests/support/probe.hpp"

using namespace engine;
using enginetest::Log;
using enginetest::Probe;
using enginetest::step;

namespace {

bool contains(const Log& log, const std::string& entry) {
    return std::find(log.begin(), log.end(), entry) != log.end();
}

// A scene of two roots: a (probes a1, a2) with child b (probe b), and c (probe c).
void loadSmallScene(Engine& e, Log& log) {
    e.setSceneBuilder([&log](Engine& eng, const std::string&) {
        std::vector<std::unique_ptr<GameObject>> roots;
        auto a = eng.makeDetached("a");
        a->addComponent<Probe>(&log, "a1");
        a->addComponent<Probe>(&log, "a2");
        auto b = eng.makeDetached("b");
        b->addComponent<Probe>(&log, "b");
        // The child goes under a before a itself is moved into the list, so only a and c are
        // returned as roots. Depth first this gives a, b, c, the order the hook entries follow.
        a->adoptChild(std::move(b));
        auto c = eng.makeDetached("c");
        c->addComponent<Probe>(&log, "c");
        roots.push_back(std::move(a));
        roots.push_back(std::move(c));
        return roots;
    });
    // The position in this list is the number loadScene takes, and it comes back as the digit in
    // entries such as "a1.loaded0".
    e.setBuildList({{"small", "small.json"}});
    e.loadScene(0);
}

}  // namespace

// Wake and enable run as a pair for one component before the next component gets its own. The
// later phases go across the whole scene instead: every loaded hook, then every start, then every
// tick. The second frame adds ticks alone, so the earlier hooks do not repeat.
TEST(Frame, HooksRunInContractOrder) {
    Engine e;
    Log log;
    loadSmallScene(e, log);
    step(e);
    Log expected = {"a1.wake",   "a1.enable", "a2.wake",  "a2.enable",  "b.wake",
                    "b.enable",  "c.wake",    "c.enable", "a1.loaded0", "a2.loaded0",
                    "b.loaded0", "c.loaded0", "a1.start", "a2.start",   "b.start",
                    "c.start",   "a1.tick",   "a2.tick",  "b.tick",     "c.tick"};
    EXPECT_EQ(log, expected);
    log.clear();
    step(e);
    EXPECT_EQ(log, (Log{"a1.tick", "a2.tick", "b.tick", "c.tick"}));
}

TEST(Frame, ObjectMadeDuringFrameWakesAtOnceAndStartsNextFrame) {
    Engine e;
    Log log;
    auto& maker = e.createObject("maker").addComponent<Probe>(&log, "maker");
    maker.tick = [&] {
        // Limits the creation to the second frame. In the third, frameCount has moved on and no
        // second "made" appears in the log.
        if (e.frameCount() != 2) return;
        e.createObject("made").addComponent<Probe>(&log, "made");
        log.push_back("after-create");
    };
    step(e, 2);
    auto at = std::find(log.begin(), log.end(), "after-create");
    ASSERT_NE(at, log.end());
    // Stepping back from the marker works because wake and enable run inside the creating call:
    // the log ends "maker.tick", "made.wake", "made.enable", "after-create".
    EXPECT_EQ(*(at - 2), "made.wake");
    EXPECT_EQ(*(at - 1), "made.enable");
    EXPECT_FALSE(contains(log, "made.start"));
    EXPECT_FALSE(contains(log, "made.tick"));
    log.clear();
    step(e);
    // The start comes before the tick of the older maker, since pending starts run ahead of all
    // ticks in a frame.
    EXPECT_EQ(log, (Log{"made.start", "maker.tick", "made.tick"}));
}

TEST(Frame, DestroyDuringAnotherTickTakesEffectAtOnce) {
    Engine e;
    Log log;
    // The killer is created first and so ticks first. The victim is still waiting for its tick
    // when it is destroyed, and the expected log has no "victim.tick".
    auto& killer = e.createObject("killer").addComponent<Probe>(&log, "killer");
    GameObject& victim = e.createObject("victim");
    victim.addComponent<Probe>(&log, "victim");
    Ref<GameObject> handle = victim.ref();
    step(e);
    log.clear();
    killer.tick = [&] {
        // The callback runs again in the last step, when the handle is already empty;
        // dereferencing it there would throw.
        if (!handle) return;
        e.destroy(*handle);
        log.push_back(std::string("found:") + (e.find("victim") ? "yes" : "no"));
        log.push_back(std::string("handle:") + (handle ? "live" : "empty"));
    };
    step(e);
    EXPECT_EQ(log,
              (Log{"killer.tick", "victim.disable", "victim.destroy", "found:no", "handle:empty"}));
    step(e);  // memory freed at the end of the previous frame; the handle stays safe
    EXPECT_FALSE(handle);
    EXPECT_THROW(handle->name(), MissingReference);
}

TEST(Handles, MissingLookupNamesWhatWasLookedUp) {
    Engine e;
    e.createObject("Canvas");
    // Canvas exists but has no menu, so the lookup fails partway. The empty handle keeps the whole
    // requested path, which the exception text must contain.
    Ref<GameObject> r = e.find("Canvas/menu/slider");
    EXPECT_FALSE(r);
    try {
        r->setActive(false);
        FAIL() << "expected MissingReference";
    } catch (const MissingReference& m) {
        EXPECT_NE(std::string(m.what()).find("Canvas/menu/slider"), std::string::npos) << m.what();
    }
    Ref<Probe> p = e.find("Canvas")->getComponent<Probe>();
    EXPECT_FALSE(p);
    EXPECT_THROW(p->enabled(), MissingReference);
}

TEST(Lookups, ActiveOnlyExactAndRelative) {
    Engine e;
    GameObject& canvas = e.createObject("Canvas");
    GameObject& menu = e.createObject("menu", &canvas);
    GameObject& slider = e.createObject("slider", &menu);
    slider.setTag("Slider");
    GameObject& other = e.createObject("other", &canvas);
    other.setTag("Slider");
    // Only menu is switched off. The slider's own flag is untouched, yet it counts as inactive
    // through its parent.
    menu.setActive(false);

    struct Case {
        const char* what;
        bool found;
    };
    EXPECT_FALSE(e.find("Canvas/menu/slider")) << "inactive parent hides it";
    EXPECT_FALSE(e.find("canvas/other")) << "case matters";
    EXPECT_TRUE(e.find("Canvas/other"));
    EXPECT_TRUE(e.find("other")) << "a name alone finds it anywhere";
    EXPECT_TRUE(canvas.child("menu/slider")) << "relative lookups see inactive children";
    EXPECT_EQ(e.findWithTag("Slider").get(), &other);
    EXPECT_EQ(e.findAllWithTag("Slider").size(), 1u);
    menu.setActive(true);
    EXPECT_EQ(e.find("Canvas/menu/slider").get(), &slider);
    EXPECT_EQ(e.findAllWithTag("Slider").size(), 2u);
    // Depth first, slider under menu comes before other, which is a later child of Canvas.
    EXPECT_EQ(e.findWithTag("Slider").get(), &slider) << "scene order";
    EXPECT_FALSE(e.findWithTag("slider"));
    EXPECT_EQ(slider.path(), "Canvas/menu/slider");
}

// Two siblings share a name and only the second has the next one: every lookup by path goes on
// to the second, and an inactive first sibling changes nothing for the relative lookup.
TEST(Lookups, RepeatedNamesTryEverySiblingInTurn) {
    Engine e;
    GameObject& root = e.createObject("root");
    GameObject& first = e.createObject("a", &root);
    GameObject& near = e.createObject("c", &first);
    GameObject& second = e.createObject("a", &root);
    GameObject& b = e.createObject("b", &second);
    GameObject& deep = e.createObject("c", &b);

    // The first "a" holds only "c", so the search has to back out of it and try the second "a",
    // which holds "b".
    EXPECT_EQ(root.child("a/b").get(), &b);
    EXPECT_EQ(e.find("root/a/b").get(), &b);
    EXPECT_EQ(root.child("a/b/c").get(), &deep);
    EXPECT_EQ(root.child("a").get(), &first) << "the first that completes the path";
    // The path must match level by level: near sits directly under an "a", while deep has "b" in
    // between.
    EXPECT_EQ(e.find("root/a/c").get(), &near);
    second.setActive(false);
    EXPECT_EQ(root.child("a/b").get(), &b) << "relative lookups see inactive children";
    EXPECT_FALSE(e.find("root/a/b")) << "find sees active objects only";
    EXPECT_FALSE(root.child("a/b/x"));
}

TEST(Lookups, ComponentsOnObjectAndBelow) {
    Engine e;
    GameObject& root = e.createObject("root");
    GameObject& kid = e.createObject("kid", &root);
    kid.addComponent<Probe>();
    EXPECT_FALSE(root.getComponent<Probe>());
    EXPECT_TRUE(root.getComponentInChildren<Probe>());
    kid.setActive(false);
    // The default search skips inactive objects; passing true, as below, includes them.
    EXPECT_FALSE(root.getComponentInChildren<Probe>());
    EXPECT_TRUE(root.getComponentInChildren<Probe>(true));
    EXPECT_EQ(e.findComponents<Probe>().size(), 0u);
}

TEST(Frame, ExceptionInOneComponentLeavesOthersRunning) {
    Engine e;
    e.trace().setRecording(true);
    Log log;
    auto& bad = e.createObject("bad").addComponent<Probe>(&log, "bad");
    bad.tick = [] { throw std::runtime_error("boom"); };
    e.createObject("good").addComponent<Probe>(&log, "good");
    step(e, 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "good.tick"), 2);
    // A throw does not disable the component: it is ticked again in the second frame. The entry is
    // written before the callback throws, so both ticks are counted.
    EXPECT_EQ(std::count(log.begin(), log.end(), "bad.tick"), 2);
    bool logged = false;
    // One single line has to hold all three parts: the log event, the component with its object,
    // and the exception text.
    for (const auto& line : e.trace().lines())
        if (line.find("\"event\":\"log\"") != std::string::npos &&
            line.find("Probe on 'bad'") != std::string::npos &&
            line.find("boom") != std::string::npos)
            logged = true;
    EXPECT_TRUE(logged);
}

TEST(Activation, WakeOnFirstActivationAndDisableOnDeactivation) {
    Engine e;
    Log log;
    GameObject& parent = e.createObject("parent");
    parent.setActive(false);
    GameObject& kid = e.createObject("kid", &parent);
    kid.addComponent<Probe>(&log, "kid");
    step(e);
    EXPECT_TRUE(log.empty());
    parent.setActive(true);
    // Activating the parent runs the hooks at once, without a frame. Start waits for the next
    // step, and the later off and on adds only disable and enable.
    EXPECT_EQ(log, (Log{"kid.wake", "kid.enable"}));
    step(e);
    parent.setActive(false);
    parent.setActive(true);
    EXPECT_EQ(
        log, (Log{"kid.wake", "kid.enable", "kid.start", "kid.tick", "kid.disable", "kid.enable"}));
}

TEST(Scenes, UnloadDestroysAllButKeptRoots) {
    Engine e;
    Log log;
    e.setBuildList({{"one", "one"}, {"two", "two"}});
    e.setSceneBuilder([&log](Engine& eng, const std::string& file) {
        std::vector<std::unique_ptr<GameObject>> roots;
        auto o = eng.makeDetached(file + "-object");
        o->addComponent<Probe>(&log, file);
        roots.push_back(std::move(o));
        return roots;
    });
    e.loadScene(0);
    step(e);
    GameObject& kept = e.createObject("kept");
    kept.addComponent<Probe>(&log, "kept");
    e.keepAcrossLoads(kept);
    log.clear();
    e.loadScene(1);
    // loadScene only requests the change; the next frame carries it out, so the old scene is still
    // in place here.
    EXPECT_TRUE(e.isLoadingScene());
    step(e);
    EXPECT_FALSE(e.isLoadingScene());
    EXPECT_TRUE(contains(log, "one.destroy"));
    EXPECT_FALSE(contains(log, "kept.destroy"));
    // A kept object is told about the new scene too, with the new index 1, though it was not built
    // by it.
    EXPECT_TRUE(contains(log, "kept.loaded1"));
    EXPECT_TRUE(e.find("kept"));
    EXPECT_TRUE(e.find("two-object"));
    EXPECT_FALSE(e.find("one-object"));
    EXPECT_EQ(e.sceneName(), "two");
}

TEST(Scenes, RefusedSceneKeepsTheRunningOne) {
    Engine e;
    e.setBuildList({{"one", "one"}, {"bad", "bad"}});
    e.setSceneBuilder(
        [](Engine& eng, const std::string& file) -> std::vector<std::unique_ptr<GameObject>> {
            if (file == "bad") throw std::runtime_error("bad: /objects/0: broken");
            std::vector<std::unique_ptr<GameObject>> roots;
            roots.push_back(eng.makeDetached("first"));
            return roots;
        });
    e.loadScene(0);
    step(e);
    // The builder's exception does not reach the caller. Its text ends up in sceneError and the
    // objects of the running scene stay.
    e.loadScene(1);
    step(e);
    EXPECT_EQ(e.sceneError(), "bad: /objects/0: broken");
    EXPECT_TRUE(e.find("first"));
}

TEST(Transforms, WorldValuesFollowParents) {
    Engine e;
    GameObject& parent = e.createObject("parent");
    GameObject& kid = e.createObject("kid", &parent);
    parent.transform().setLocalPosition({1, 2, 3});
    parent.transform().setLocalEulerAngles({0, 0, 90});
    parent.transform().setLocalScale({2, 2, 2});
    kid.transform().setLocalPosition({1, 0, 0});
    Vec3 p = kid.transform().position();
    // The local point (1, 0, 0) is scaled to (2, 0, 0), turned 90 degrees about z to (0, 2, 0),
    // then moved by (1, 2, 3) to (1, 4, 3).
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 4, 1e-5);
    EXPECT_NEAR(p.z, 3, 1e-5);
    EXPECT_NEAR(kid.transform().eulerAngles().z, 90, 1e-3);
    // Setting a world position solves for the local one under the parent, here (-1, 0.5, -1.5).
    // With the parent then moved to the origin, the same local value gives world (-1, -2, -3),
    // hence the x of -1 below.
    kid.transform().setPosition({0, 0, 0});
    EXPECT_NEAR(glm::length(kid.transform().position()), 0, 1e-5);
    parent.transform().setLocalPosition({0, 0, 0});  // the child's cached world value goes stale
    EXPECT_NEAR(kid.transform().position().x, -1, 1e-5);
    kid.transform().setRotation(identityQuat());
    EXPECT_NEAR(angleBetween(kid.transform().rotation(), identityQuat()), 0, 1e-2);
}

TEST(Trace, LinesCarryFrameTimeEventAndObjectPath) {
    Engine e;
    std::ostringstream out;
    e.trace().setOutput(&out);
    GameObject& a = e.createObject("a");
    GameObject& b = e.createObject("b \"quoted\"", &a);
    step(e);
    b.setActive(false);
    // The whole output is compared, so creating objects and stepping must write nothing. The one
    // line carries frame 1, the time after a step of 1/60 second, and the object's full path with
    // its quotes escaped for JSON.
    EXPECT_EQ(out.str(),
              "{\"frame\":1,\"time\":0.016666666666666666,\"event\":\"active\",\"object\":\"a/b "
              "\\\"quoted\\\"\",\"value\":false}\n");
}
