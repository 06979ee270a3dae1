#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "tests/support/probe.hpp"

using namespace engine;
using enginetest::Probe;

namespace {

std::vector<GameObject*> allTagged(const Engine& e, std::string_view tag) {
    std::vector<GameObject*> out;
    for (const auto& r : e.findAllWithTag(tag)) out.push_back(r.get());
    return out;
}

}  // namespace

// The tag index follows the world: objects made, retagged, deactivated, moved and destroyed,
// and answers in scene order (depth first), as a walk of the tree would.
TEST(TagIndex, FollowsTheWorldInSceneOrder) {
    Engine e;
    GameObject& a = e.createObject("a");
    GameObject& b = e.createObject("b", &a);
    GameObject& c = e.createObject("c");
    for (GameObject* g : {&a, &b, &c}) g->setTag("t");
    EXPECT_EQ(allTagged(e, "t"), (std::vector<GameObject*>{&a, &b, &c}));

    a.setTag("u");
    EXPECT_EQ(e.findWithTag("t").get(), &b) << "retagged: no longer under its old tag";
    EXPECT_EQ(e.findWithTag("u").get(), &a);

    a.setActive(false);
    EXPECT_EQ(e.findWithTag("t").get(), &c) << "an inactive parent hides its children";
    EXPECT_FALSE(e.findWithTag("u"));

    e.destroy(c);
    EXPECT_FALSE(e.findWithTag("t")) << "destroyed: gone at once";
    e.frame(1.0 / 60);  // the memory goes; the index must not point at it
    EXPECT_FALSE(e.findWithTag("t"));

    a.setActive(true);
    GameObject& d = e.createObject("d");
    d.setTag("t");
    EXPECT_EQ(allTagged(e, "t"), (std::vector<GameObject*>{&b, &d}));
    b.setParent(nullptr);  // now a root after d
    EXPECT_EQ(allTagged(e, "t"), (std::vector<GameObject*>{&d, &b}));
    EXPECT_TRUE(allTagged(e, "T").empty()) << "case matters";
}

// A start hook that makes a tagged object finds it by its tag at once.
TEST(TagIndex, SeesObjectsMadeDuringAFrame) {
    Engine e;
    GameObject* made = nullptr;
    Ref<GameObject> found;
    Probe& p = e.createObject("maker").addComponent<Probe>();
    p.start = [&] {
        made = &e.createObject("made");
        EXPECT_FALSE(e.findWithTag("new"));
        made->setTag("new");
        found = e.findWithTag("new");
    };
    e.frame(1.0 / 60);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(found.get(), made);
}

// A handle that found its target carries no text, yet names it when asked; once the target is
// destroyed it names what it was, even after the memory is gone; a handle made afterwards is empty.
TEST(Handles, NameTheirTargetOnlyWhenAsked) {
    Engine e;
    GameObject& menu = e.createObject("menu");
    GameObject& slider = e.createObject("slider", &menu);
    Probe& probe = slider.addComponent<Probe>();
    Ref<GameObject> object = e.find("menu/slider");
    Ref<Probe> component = probe.refAs(&probe);
    EXPECT_EQ(object.what(), "object 'menu/slider'");
    EXPECT_EQ(component.what(), probe.describe());
    const std::string described = probe.describe();

    e.destroy(menu);
    e.frame(1.0 / 60);
    EXPECT_FALSE(object);
    EXPECT_FALSE(component);
    try {
        object->name();
        FAIL() << "expected MissingReference";
    } catch (const MissingReference& m) {
        EXPECT_EQ(std::string(m.what()), "destroyed: object 'menu/slider'");
    }
    try {
        component->enabled();
        FAIL() << "expected MissingReference";
    } catch (const MissingReference& m) {
        EXPECT_EQ(std::string(m.what()), "destroyed: " + described);
    }
    EXPECT_EQ(Ref<GameObject>().what(), "reference never set");
}

namespace {

struct Order {
    std::vector<int> gone;
};
template <int N>
struct Numbered : Service {
    explicit Numbered(Order& o) : order(&o) {}
    ~Numbered() override { order->gone.push_back(N); }
    Order* order;
};

}  // namespace

// Each service type has its own place; a replaced service goes at once; the engine removes the
// others newest first, after the objects that may use them.
TEST(Services, FoundByTypeReplacedAndRemovedNewestFirst) {
    Order order;
    {
        Engine e;
        EXPECT_EQ(e.findService<Numbered<1>>(), nullptr);
        EXPECT_THROW(e.service<Numbered<1>>(), MissingReference);
        auto& two = e.setService(std::make_unique<Numbered<2>>(order));
        auto& one = e.setService(std::make_unique<Numbered<1>>(order));
        EXPECT_EQ(e.findService<Numbered<2>>(), &two);
        EXPECT_EQ(&e.service<Numbered<1>>(), &one);
        auto& three = e.setService(std::make_unique<Numbered<3>>(order));
        auto& again = e.setService(std::make_unique<Numbered<2>>(order));
        EXPECT_EQ(order.gone, std::vector<int>{2}) << "the replaced one goes at once";
        EXPECT_EQ(e.findService<Numbered<2>>(), &again);
        EXPECT_EQ(e.findService<Numbered<3>>(), &three);
    }
    EXPECT_EQ(order.gone, (std::vector<int>{2, 3, 1, 2}));
}

TEST(Handles, HandlesThatOutliveTheirEngineTestEmpty) {
    // Class-wide handles of the game (singletons) outlive the engine of a test or a host run.
    engine::Ref<engine::GameObject> object;
    engine::Ref<enginetest::Probe> probe;
    {
        engine::Engine e;
        engine::GameObject& g = e.createObject("kept");
        enginetest::Probe& p = g.addComponent<enginetest::Probe>();
        probe = p.refAs(&p);
        object = g.ref();
        ASSERT_TRUE(object);
        ASSERT_TRUE(probe);
    }
    EXPECT_FALSE(object);
    EXPECT_FALSE(probe);
    EXPECT_THROW(object->name(), engine::MissingReference);
}

namespace {
// A script with hooks but no frame tick of its own.
struct Quiet : engine::ScriptComponent {
    static constexpr std::string_view kType = "Quiet";
    int starts = 0, enables = 0, disables = 0;
    void onStart() override { ++starts; }
    void onEnable() override { ++enables; }
    void onDisable() override { ++disables; }
};
}  // namespace

TEST(Ticks, AScriptWithoutATickLeavesTheListAndKeepsItsOtherHooks) {
    engine::Engine e;
    engine::GameObject& g = e.createObject("g");
    Quiet& quiet = g.addComponent<Quiet>();
    int ticks = 0;
    enginetest::Probe& probe = g.addComponent<enginetest::Probe>();
    probe.tick = [&] { ++ticks; };
    enginetest::step(e, 3);
    quiet.setEnabled(false);
    quiet.setEnabled(true);
    g.setActive(false);
    g.setActive(true);
    enginetest::step(e, 3);
    EXPECT_EQ(ticks, 6) << "the scripts beside it still tick every frame";
    EXPECT_EQ(quiet.starts, 1);
    EXPECT_EQ(quiet.enables, 3);
    EXPECT_EQ(quiet.disables, 2);
    bool ran = false;
    quiet.startRoutine([](bool& flag) -> engine::Routine {
        co_await engine::nextFrame();
        flag = true;
    }(ran));
    enginetest::step(e);
    EXPECT_TRUE(ran) << "its routines still run";
}
