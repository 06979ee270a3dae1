/*
 * Checks event handlers written in scene JSON from the file to the tap. The fixture registers the
 * UI types and a small recording component, writes a scene into a temporary asset root with the
 * button's handler list spliced in, and then either loads and taps it or collects the loader's
 * refusal. The registry must be in place with its types and operations before a scene is read,
 * since handlers are looked up there by component and method name. A last, separate test uses the
 * same loader for a rect's landscape values.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/scene/scene_loader.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/register_ui.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/toggle.hpp"
#include "tests/support/probe.hpp"
#include "tests/support/temp_dir.hpp"

using namespace engine;
using enginetest::step;

namespace {

// Its operations write to one list in call order, so a test can compare which handlers ran, with
// which argument and in what sequence.
class Receiver : public ScriptComponent {
  public:
    static constexpr std::string_view kType = "Receiver";
    std::vector<std::string> calls;
    void Hit(int n) { calls.push_back("Hit " + std::to_string(n)); }
    void Changed() { calls.push_back("Changed"); }
    void Fail() { throw std::runtime_error("refused on purpose"); }
};

// The scene: a receiver, and a canvas with a button at (540, 960), a toggle at (540, 400) and a
// slider below them. HANDLERS stands for the button's onClick.
constexpr const char* kScene = R"({"objects": [
  {"name": "Receiver", "components": [{"type": "Receiver"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
    {"name": "fire", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [540, 960], "sizeDelta": [200, 200]},
      {"type": "Button", "onClick": HANDLERS}]},
    {"name": "option", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [540, 400], "sizeDelta": [200, 200]},
      {"type": "Toggle", "isOn": false,
       "onValueChanged": [{"target": "Receiver", "component": "Receiver", "method": "Changed"}]}]},
    {"name": "slow", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, -700]},
      {"type": "Slider", "minValue": 1, "maxValue": 3, "value": 0.2, "wholeNumbers": true}]}
  ]}
]})";

// The throwing handler sits between two Hits, so "Hit 4" in the record proves that the list went
// on after the failure.
constexpr const char* kGoodHandlers = R"([
  {"target": "Receiver", "component": "Receiver", "method": "Hit", "arg": 3},
  {"target": "Receiver", "component": "Receiver", "method": "Fail"},
  {"target": "Receiver", "component": "Receiver", "method": "Hit", "arg": 4}])";

// Members are initialised in the order declared, so dir has to stay above root, which copies its
// path.
struct SceneHandlers : ::testing::Test {
    Engine e;
    testsupport::TempDir dir{"quindrel-ui"};
    std::filesystem::path root = dir.path;
    // Does not own the registry: setService takes the unique_ptr and this keeps the reference it
    // returns.
    Registry* registry = nullptr;

    void SetUp() override {
        e.setAssetRoot(root.string());
        // The handler failures are counted from recorded trace lines, so recording has to be on
        // before any tap.
        e.trace().setRecording(true);
        registry = &e.setService(std::make_unique<Registry>());
        registerUi(*registry);
        // The order of the op calls is visible outside: the refusal for an unknown method lists
        // "Hit, Changed, Fail" in just this order.
        registry->add<Receiver>()
            .op("Hit", &Receiver::Hit)
            .op("Changed", &Receiver::Changed)
            .op("Fail", &Receiver::Fail);
        installSceneLoader(e);
    }

    void writeScene(const std::string& handlers) {
        std::string text = kScene;
        // 8 is the length of "HANDLERS"; a different placeholder needs a different count, or part
        // of it stays in the JSON.
        text.replace(text.find("HANDLERS"), 8, handlers);
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before anything reads it.
        std::ofstream(root / "ui.json") << text;
    }
    // Gives the SceneError text, or "accepted" if the scene builds, so a handler wrongly let
    // through shows up as a plain text mismatch. Other exception types pass through and fail the
    // test.
    std::string refusal(const std::string& handlers) {
        writeScene(handlers);
        try {
            buildScene(e, *registry, "ui.json");
        } catch (const SceneError& err) {
            return err.what();
        }
        return "accepted";
    }
    // Press and release each get their own step, so the engine sees the pointer down in one frame
    // and up in a later one.
    void tap(Vec2 at) {
        e.input().pointerDown(1, at);
        step(e);
        e.input().pointerUp(1, at);
        step(e);
    }
};

TEST_F(SceneHandlers, StayWhenCodeHandlersAreRemoved) {
    writeScene(kGoodHandlers);
    e.loadSceneFile("ui.json");
    step(e);
    // Asserted before the lookups below, which dereference what find returns and would crash if
    // the scene had not loaded.
    ASSERT_EQ(e.sceneError(), "");
    Button& fire = *e.find("Canvas/fire")->getComponent<Button>();
    Receiver& receiver = *e.find("Receiver")->getComponent<Receiver>();
    // Two listeners take the count from 0 to 2 on the first tap; it staying 2 after the second tap
    // shows that both were removed.
    int codeClicks = 0;
    fire.onClick().addListener([&] { ++codeClicks; });
    fire.onClick().addListener([&] { ++codeClicks; });

    tap({540, 960});
    EXPECT_EQ(codeClicks, 2);
    fire.onClick().removeAllListeners();
    tap({540, 960});
    EXPECT_EQ(codeClicks, 2);
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"Hit 3", "Hit 4", "Hit 3", "Hit 4"}))
        << "a failing scene handler does not stop the next";

    // One Fail per tap, two taps: two log lines, each naming the component, its object and the
    // thrown text.
    std::size_t failures = 0;
    for (const std::string& line : e.trace().lines())
        if (line.find("\"event\":\"log\"") != std::string::npos &&
            line.find("Receiver on 'Receiver'") != std::string::npos &&
            line.find("refused on purpose") != std::string::npos)
            ++failures;
    EXPECT_EQ(failures, 2u);

    // A value-changed handler without "arg" calls the operation with nothing.
    tap({540, 400});
    EXPECT_TRUE(e.find("Canvas/option")->getComponent<Toggle>()->isOn());
    EXPECT_EQ(receiver.calls.back(), "Changed");

    // The scene's slider value reads inside its range, whole.
    EXPECT_FLOAT_EQ(e.find("Canvas/slow")->getComponent<Slider>()->value(), 1);
}

TEST_F(SceneHandlers, BadHandlersAreRefusedClearly) {
    // The path counts from zero: object 1 is Canvas, child 0 is "fire", and component 1 is the
    // Button after its RectTransform.
    const std::string at = "ui.json: /objects/1/children/0/components/1/onClick: ";
    struct Case {
        const char* handlers;
        std::string expected;
    } cases[] = {
        {R"([{"target": "Receiver", "component": "Nope", "method": "Hit", "arg": 1}])",
         at + "[0]: \"component\": unknown component type 'Nope'"},
        {R"([{"target": "Receiver", "component": "Receiver", "method": "Miss"}])",
         at + "[0]: \"method\": Receiver has no operation 'Miss' (it has: Hit, Changed, Fail)"},
        {R"([{"target": "Receiver", "component": "Receiver", "method": "Hit"}])",
         at + "[0]: Receiver.Hit takes integer: give it as \"arg\""},
        {R"([{"target": "Receiver", "component": "Receiver", "method": "Changed", "arg": 1}])",
         at + "[0]: \"arg\": Receiver.Changed takes no argument"},
        {R"([{"target": "Receiver", "component": "Receiver", "method": "Hit", "arg": "x"}])",
         at + "[0]: \"arg\": expected integer, got string \"x\""},
        {R"([{"target": "Canvas", "component": "Receiver", "method": "Changed"}])",
         at + "[0]: \"target\": no Receiver on 'Canvas'"},
        {R"([{"target": "Nowhere", "component": "Receiver", "method": "Changed"}])",
         at + "no object at path 'Nowhere'"},
        {R"([{"component": "Receiver", "method": "Changed"}])",
         at + "[0]: \"target\": expected a string, got nothing"},
        {R"({"target": "Receiver"})", at + "expected array of"},
    };
    for (const Case& c : cases) {
        std::string got = refusal(c.handlers);
        // Only the start of the message is compared, so "expected array of" matches whatever type
        // follows it. substr stops at the end of a shorter message instead of throwing.
        EXPECT_EQ(got.substr(0, c.expected.size()), c.expected) << c.handlers;
    }
}

}  // namespace

// A rect's landscape values from the scene file hold while the screen is wider than tall, each
// axis left unset keeping the upright value; a value set from code holds either way.
TEST(LandscapeRect, FollowsTheScreenAndYieldsToCode) {
    Engine e;
    testsupport::TempDir dir{"quindrel-ui-landscape"};
    e.setAssetRoot(dir.path.string());
    Registry& registry = e.setService(std::make_unique<Registry>());
    registerUi(registry);
    installSceneLoader(e);
    std::ofstream(dir.path / "ui.json") << R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas", "uiScaleMode": "ScaleWithScreenSize",
        "referenceResolution": [1080, 1920], "screenMatchMode": "ShortSide"},
        {"type": "RectTransform"}], "children": [
        {"name": "zoom", "components": [{"type": "RectTransform", "anchorMin": [1, 0],
          "anchorMax": [1, 0], "pivot": [1, 0], "anchoredPosition": [-90, 420],
          "sizeDelta": [200, 200], "landscapeAnchoredPosition": [-360, 90]}]}]}]})";
    e.loadSceneFile("ui.json");
    step(e);
    RectTransform& zoom = *e.find("Canvas/zoom")->getComponent<RectTransform>();
    e.setScreenSize({1080, 1920});
    // The pivot is the rect's bottom right corner: its right edge is at 1080 - 90 = 990, so its
    // left is 990 - 200 = 790. No step follows the resize, so the rect must be up to date when
    // read.
    EXPECT_EQ(zoom.screenRect(), (Rect{790, 420, 200, 200}));
    e.setScreenSize({1920, 1080});
    // Now the landscape position counts from the wider edge: 1920 - 360 - 200 = 1360, and 90 up.
    EXPECT_EQ(zoom.screenRect(), (Rect{1360, 90, 200, 200})) << "beside the corner, lower";
    EXPECT_EQ(zoom.sizeDelta(), Vec2(200, 200)) << "no landscape size: the upright one";
    zoom.setAnchoredPosition({-40, 40});
    // The scene's landscape position no longer applies once code has set one: 1920 - 40 - 200 =
    // 1680, not 1360.
    EXPECT_EQ(zoom.screenRect(), (Rect{1680, 40, 200, 200})) << "code's values, turned";
    e.setScreenSize({1080, 1920});
    EXPECT_EQ(zoom.screenRect(), (Rect{840, 40, 200, 200})) << "and upright";
}
