#include "tests/engine/animation/world.hpp"

using namespace engine;
using animtest::World;

namespace {

// Idle loops, raising the object from y = 0 to 1 each second; a "fire" trigger plays Fire (0.5 s,
// moving the object from x = 0 to 1), which goes back to Idle when it has played once; ShowInfo is
// reached by play() only.
constexpr const char* kController = R"({
  "parameters": [{"name": "fire", "type": "trigger"}, {"name": "Show", "type": "bool"}],
  "layers": [{"states": [{"name": "Idle", "clip": "anim/idle.json", "loop": true},
                         {"name": "Fire", "clip": "anim/fire.json"},
                         {"name": "ShowInfo"}],
              "transitions": [
                {"from": "Idle", "to": "Fire", "conditions": [{"parameter": "fire", "mode": "if"}]},
                {"from": "Fire", "to": "Idle", "exitTime": 1}]}]})";

// A world with one object driven by kController. The order of the members matters: gun is created
// from w, so w has to be declared, and thus initialised, first.
struct Gun {
    World w;
    GameObject& gun = w.e.createObject("gun");
    Animator* animator = nullptr;

    // Both clips animate localPosition, Idle along y and Fire along x, so the position tells which
    // state is being sampled. Neither clip sets a wrap mode; Idle repeats because its state has
    // "loop".
    Gun() {
        w.write("anim/idle.json", R"({"curves": [{"property": "localPosition",
            "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 1, 0]}]}]})");
        w.write("anim/fire.json", R"({"curves": [{"property": "localPosition",
            "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [1, 0, 0]}]}]})");
        w.write("anim/gun.json", kController);
        animator = &gun.addComponent<Animator>();
        animator->controller = "anim/gun.json";
    }
};

TEST(Animator, PlaysStatesByNameAndTriggersAreUsedUpByTheirTransition) {
    Gun g;
    Animator& a = *g.animator;
    ASSERT_TRUE(a.hasController());
    EXPECT_EQ(a.currentState(), "Idle");
    // Idle's clip lasts 1 s, so after 1.5 s it is halfway through its second pass.
    g.w.run(1.5, 1.0 / 64);
    EXPECT_NEAR(g.gun.transform().localPosition().y, 0.5f, 1e-5);  // the default state plays

    a.play("ShowInfo");
    EXPECT_EQ(a.currentState(), "ShowInfo");
    EXPECT_EQ(a.currentStateHash(), Animator::stringToHash("ShowInfo"));
    g.w.run(0.5, 1.0 / 64);
    EXPECT_NEAR(a.currentNormalizedTime(), 0.5f, 1e-5);  // no clip: one second a pass
    a.play(Animator::stringToHash("Idle"));
    EXPECT_EQ(a.currentState(), "Idle");
    EXPECT_EQ(a.currentNormalizedTime(), 0.0f);

    // Setting the trigger changes no state by itself. It stays readable through getBool until the
    // next frame takes the transition to Fire and clears it.
    a.setTrigger("fire");
    EXPECT_TRUE(a.getBool("fire"));
    g.w.e.frame(1.0 / 64);
    EXPECT_EQ(a.currentState(), "Fire");
    EXPECT_FALSE(a.getBool("fire"));
    // Back in Idle after one pass of Fire, and no second Fire without a new trigger.
    g.w.run(1, 1.0 / 64);
    EXPECT_EQ(a.currentState(), "Idle");

    // The default state entered at the start is not among the traced changes.
    EXPECT_EQ(g.w.traced("animator", "\"state\"").size(), 4u);  // ShowInfo, Idle, Fire, Idle
    EXPECT_EQ(g.w.traced("animator", "\"parameter\":\"fire\",\"value\":true").size(), 1u);
}

// An exitTime of 1 means one full pass, here 0.5 s or 32 frames. After 31 frames the state is
// still Fire, and frame 32 moves on to Idle.
TEST(Animator, ExitTimeWaitsForTheStateToPlayThrough) {
    Gun g;
    Animator& a = *g.animator;
    a.play("Fire");
    g.w.run(0.25, 1.0 / 64);
    EXPECT_NEAR(g.gun.transform().localPosition().x, 0.5f, 1e-5);  // the state's clip moves it
    g.w.run(0.25 - 1.0 / 64, 1.0 / 64);
    EXPECT_EQ(a.currentState(), "Fire");
    g.w.e.frame(1.0 / 64);
    EXPECT_EQ(a.currentState(), "Idle");
    // The frame that changes state already shows Idle's pose. Its curve sets x to 0, so nothing of
    // Fire's movement is left.
    EXPECT_EQ(g.gun.transform().localPosition().x, 0.0f);
}

// Comparisons are strict: with a bound of 2, the value 2 is neither greater nor less.
TEST(Animator, ConditionsCompareParameters) {
    struct Case {
        const char* type;
        const char* condition;  // JSON of the condition on parameter "p"
        float value;
        bool moves;
    };
    const Case cases[] = {
        {"int", R"("mode": "greater", "value": 2)", 3, true},
        {"int", R"("mode": "greater", "value": 2)", 2, false},
        {"int", R"("mode": "less", "value": 2)", 1, true},
        {"int", R"("mode": "less", "value": 2)", 2, false},
        {"int", R"("mode": "equals", "value": 2)", 2, true},
        {"int", R"("mode": "equals", "value": 2)", 3, false},
        {"int", R"("mode": "notequal", "value": 2)", 3, true},
        {"int", R"("mode": "notequal", "value": 2)", 2, false},
        {"float", R"("mode": "greater", "value": 0.5)", 0.75f, true},
        {"float", R"("mode": "less", "value": 0.5)", 0.5f, false},
        {"bool", R"("mode": "if")", 1, true},
        {"bool", R"("mode": "ifnot")", 1, false},
        {"bool", R"("mode": "ifnot")", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.condition + " with " + std::to_string(c.value));
        World w;
        // The default is chosen to differ from the values set below, 7 for numbers and true for a
        // bool. If a set call had no effect, a row such as "greater than 2" with value 2 would
        // compare 7 and wrongly move to B.
        std::string text = std::string(R"({"parameters": [{"name": "p", "type": ")") + c.type +
                           R"(", "default": )" + (std::string(c.type) == "bool" ? "true" : "7") +
                           R"(}], "layers": [{"states": [{"name": "A"}, {"name": "B"}],
              "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "p", )" +
                           c.condition + "}]}]}]}";
        auto& a = w.e.createObject("o").addComponent<Animator>();
        // The controller is parsed straight from the text and handed over, so this test writes no
        // files; its states name no clips.
        a.setController(std::make_shared<const AnimatorController>(
            parseController(text, "test.json", nullptr)));
        if (std::string(c.type) == "int") a.setInteger("p", static_cast<int>(c.value));
        if (std::string(c.type) == "float") a.setFloat("p", c.value);
        if (std::string(c.type) == "bool") a.setBool("p", c.value != 0);
        // The transition has no exit time, so one frame is enough to take it when its condition
        // holds.
        w.e.frame(1.0 / 60);
        EXPECT_EQ(a.currentState(), c.moves ? "B" : "A");
    }
}

// An error in a clip refuses the whole controller that uses it. The message chains both places:
// the controller file and the state's clip entry, then the clip file and the faulty value in it.
TEST(Animator, BrokenControllerIsRefusedNamingFileAndPlace) {
    World w;
    w.write("anim/bad.json",
            R"({"curves": [{"property": "active", "keys": [{"time": 0, "value": 3}]}]})");
    w.write("anim/gun.json",
            R"({"layers": [{"states": [{"name": "A", "clip": "anim/bad.json"}]}]})");
    auto& a = w.e.createObject("o").addComponent<Animator>();
    a.controller = "anim/gun.json";
    EXPECT_FALSE(a.hasController());
    auto lines = w.logLines(
        "anim/gun.json: /layers/0/states/0/clip: anim/bad.json: "
        "/curves/0/keys/0/value: expected a bool");
    EXPECT_EQ(lines.size(), 1u);
    a.play("A");  // a warning, nothing more
    // Without a controller there is no current state, and its name is empty.
    EXPECT_EQ(a.currentState(), "");
}

}  // namespace

// A state held at the end of its clip is at rest: the clip is not sampled again (what another
// script sets stays) until the animator plays, restarts or changes state.
TEST(Animator, AStateHeldAtTheEndOfItsClipIsNotSampledAgain) {
    World w;
    w.write("anim/slide.json", R"({"curves": [{"property": "localPosition",
        "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [1, 0, 0]}]}]})");
    w.write("anim/hold.json",
            R"({"layers": [{"states": [{"name": "Hold", "clip": "anim/slide.json"}]}]})");
    GameObject& gun = w.e.createObject("gun");
    Animator& a = gun.addComponent<Animator>();
    a.controller = "anim/hold.json";
    ASSERT_TRUE(a.hasController());
    // The clip ends at 0.5 s, so the state has been held at x = 1 for half of this run.
    w.run(1, 1.0 / 64);
    EXPECT_EQ(gun.transform().localPosition().x, 1.0f);

    // Stands in for another script moving the object. Sampling the held pose again would put x
    // back to 1.
    gun.transform().setLocalPosition(Vec3(5, 0, 0));
    w.run(0.25, 1.0 / 64);
    EXPECT_EQ(gun.transform().localPosition().x, 5.0f) << "at rest: not sampled";

    a.play("Hold");
    w.e.frame(1.0 / 64);
    // One frame of 1/64 s into a clip of 0.5 s is 1/32 of the way from 0 to 1.
    EXPECT_NEAR(gun.transform().localPosition().x, 1.0f / 32, 1e-5) << "played again: sampled";
    w.run(1, 1.0 / 64);
    gun.transform().setLocalPosition(Vec3(5, 0, 0));
    // Switching the animator off and on restarts it. An x below 1 can only come from sampling near
    // the start: a state still at rest would leave 5, and sampling the end again would give 1.
    a.setEnabled(false);
    a.setEnabled(true);
    w.e.frame(1.0 / 64);
    EXPECT_LT(gun.transform().localPosition().x, 1.0f) << "restarted: sampled from the start";
}

// With nothing to play and no transition open, an animator leaves the advance step; a parameter
// wakes it, and its state's clock has run on meanwhile (exit times and normalized time hold).
TEST(Animator, AnAnimatorAtRestIsWokenByAParameterWithItsClockRunOn) {
    constexpr const char* kWaiting = R"({
      "parameters": [{"name": "go", "type": "bool"}, {"name": "late", "type": "bool"}],
      "layers": [{"states": [{"name": "A"}, {"name": "B"}, {"name": "C"}],
                  "transitions": [
                    {"from": "A", "to": "B", "conditions": [{"parameter": "go", "mode": "if"}]},
                    {"from": "A", "to": "C", "exitTime": 2,
                     "conditions": [{"parameter": "late", "mode": "if"}]}]}]})";
    for (const char* parameter : {"go", "late"}) {
        SCOPED_TRACE(parameter);
        World w;
        auto& a = w.e.createObject("o").addComponent<Animator>();
        a.setController(std::make_shared<const AnimatorController>(
            parseController(kWaiting, "test.json", nullptr)));
        w.run(1, 1.0 / 64);
        EXPECT_TRUE(a.advancing()) << "an exit time is still ahead";
        w.run(1.5, 1.0 / 64);
        EXPECT_FALSE(a.advancing());
        w.run(10, 1.0 / 64);
        EXPECT_NEAR(a.currentNormalizedTime(), 12.5f, 1e-4) << "one second a pass, at rest too";
        EXPECT_EQ(a.currentState(), "A");
        a.setBool(parameter, true);
        EXPECT_TRUE(a.advancing());
        w.e.frame(1.0 / 64);
        EXPECT_EQ(a.currentState(), std::string(parameter) == "go" ? "B" : "C");
    }
}

// A controller given while the animator rests replaces its states: it starts on the new
// controller's defaults, with no clock carried over from the old one's states.
TEST(Animator, AControllerSwappedAtRestStartsAfresh) {
    World w;
    auto& a = w.e.createObject("o").addComponent<Animator>();
    a.setController(std::make_shared<const AnimatorController>(parseController(
        R"({"layers": [{"states": [{"name": "A"}, {"name": "B"}, {"name": "C"}]}]})", "three.json",
        nullptr)));
    a.play("C");
    w.run(1, 1.0 / 64);
    ASSERT_FALSE(a.advancing());
    a.setController(std::make_shared<const AnimatorController>(
        parseController(R"({"layers": [{"states": [{"name": "X"}]}]})", "one.json", nullptr)));
    EXPECT_TRUE(a.advancing());
    EXPECT_EQ(a.currentState(), "X");
    EXPECT_EQ(a.currentNormalizedTime(), 0.0f);
    w.run(0.5, 1.0 / 64);
    EXPECT_NEAR(a.currentNormalizedTime(), 0.5f, 1e-5);
}
