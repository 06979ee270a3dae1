/*
 * Drives sliders, toggles and buttons on a test canvas with simulated fingers and with calls from
 * code, then checks their values, the events they raise and the trace lines they leave. The
 * fixture supplies the engine, the canvas and helpers that press, move and release. A press goes
 * to the topmost control under the finger, and the release decides whether a click follows. Later
 * tests ask why a control cannot be touched and which touches are left for the game world. Widget
 * positions are centres, so half the size on each side gives the area a finger can hit.
 */
#include <gtest/gtest.h>

#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "engine/ui/ui_control_access.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

using namespace engine;
using uitest::UiTest;

namespace {

// One call to setValue on a slider that runs from 1 to 5 and stands at 2. The last field says
// whether the call must count as a change.
struct SliderCase {
    const char* name;
    bool wholeNumbers;
    float set;
    float expected;
    bool changes;
};

// UiTest is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class SliderFromCode : public UiTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderFromCode, ClampsRoundsAndRaisesOnlyOnChange) {
    const SliderCase& c = GetParam();
    Slider& s = widget("slider", {540, 960}, {600, 80}).addComponent<Slider>();
    s.setMinValue(1);
    s.setMaxValue(5);
    s.setWholeNumbers(c.wholeNumbers);
    // The starting value is set before the listener exists and the trace is cleared after it, so
    // what is counted below comes from the one call under test.
    s.setValue(2);
    std::vector<float> seen;
    s.onValueChanged().addListener([&](float v) { seen.push_back(v); });
    e.trace().clear();

    s.setValue(c.set);

    EXPECT_FLOAT_EQ(s.value(), c.expected);
    EXPECT_EQ(seen, c.changes ? std::vector<float>{c.expected} : std::vector<float>{});
    EXPECT_EQ(traced("control").size(), c.changes ? 1u : 0u);
}

// Whole numbers round halves to the even neighbour: 2.5 becomes 2, which is the value already
// held, so nothing is raised, while 3.5 becomes 4. The range still applies, so 7.7 ends at the
// maximum, 5.
INSTANTIATE_TEST_SUITE_P(Cases, SliderFromCode,
                         ::testing::Values(SliderCase{"same", false, 2, 2, false},
                                           SliderCase{"inside", false, 3.25f, 3.25f, true},
                                           SliderCase{"above", false, 9, 5, true},
                                           SliderCase{"below", false, -3, 1, true},
                                           SliderCase{"wholeRoundsUp", true, 3.6f, 4, true},
                                           SliderCase{"wholeHalfToEven", true, 2.5f, 2, false},
                                           SliderCase{"wholeHalfToEvenUp", true, 3.5f, 4, true},
                                           SliderCase{"wholeClamped", true, 7.7f, 5, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A value label follows every change, also one made quietly or by a new range; decimals beyond
// 0..3 are held to them, and an object without a text label is left alone.
TEST_F(UiTest, SliderValueLabelShowsTheValue) {
    Slider& s = widget("slider", {540, 960}, {600, 80}).addComponent<Slider>();
    Text& label = widget("label", {540, 1100}, {600, 80}).addComponent<Text>();
    s.setMinValue(1);
    s.setMaxValue(4);
    // Attaching the label writes it at once, with no change of value needed.
    s.setValueLabel(label.gameObject().ref(), "x", 1);
    EXPECT_EQ(label.text(), "x1.0");
    s.setValue(2.46f);
    EXPECT_EQ(label.text(), "x2.5");
    s.setValueWithoutNotify(3);
    EXPECT_EQ(label.text(), "x3.0");
    // The range shrinks below the value 3, which is pulled down to 2 and shown without a call to
    // setValue.
    s.setMaxValue(2);
    EXPECT_EQ(label.text(), "x2.0");
    s.setValueLabel(label.gameObject().ref(), "", -4);
    EXPECT_EQ(label.text(), "2");
    s.setValueLabel(label.gameObject().ref(), "", 12);
    EXPECT_EQ(label.text(), "2.000");
    GameObject& bare = widget("bare", {540, 400}, {80, 80});
    s.setValueLabel(bare.ref(), "x", 1);
    s.setValue(1.5f);
    EXPECT_FLOAT_EQ(s.value(), 1.5f);
}

TEST_F(UiTest, WithoutNotifyChangesQuietlyButTraces) {
    Slider& s = widget("slider", {540, 960}, {600, 80}).addComponent<Slider>();
    Toggle& t = widget("toggle", {540, 400}, {80, 80}).addComponent<Toggle>();
    int events = 0;
    s.onValueChanged().addListener([&](float) { ++events; });
    t.onValueChanged().addListener([&](bool) { ++events; });
    s.setValueWithoutNotify(0.3f);
    // The toggle starts out on, so this is a real change and earns a trace line.
    t.setIsOnWithoutNotify(false);
    EXPECT_EQ(events, 0);
    EXPECT_FLOAT_EQ(s.value(), 0.3f);
    EXPECT_FALSE(t.isOn());
    auto lines = traced("control");
    ASSERT_EQ(lines.size(), 2u);
    // The closing brace in the searched text makes sure that the number ends there and is not 0.3
    // followed by more digits.
    EXPECT_NE(lines[0].find("\"type\":\"Slider\",\"value\":0.3}"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"type\":\"Toggle\",\"value\":false}"), std::string::npos) << lines[1];
}

TEST_F(UiTest, ToggleClickFlipsOnceAndShowsItsGraphic) {
    GameObject& g = widget("toggle", {540, 960}, {100, 100});
    Toggle& t = g.addComponent<Toggle>();
    GameObject& check = widget("check", {50, 50}, {60, 60}, &g);
    t.setGraphic(check.ref());
    std::vector<bool> seen;
    t.onValueChanged().addListener([&](bool on) { seen.push_back(on); });

    tap({540, 960});
    EXPECT_FALSE(t.isOn());
    EXPECT_FALSE(check.activeSelf());
    tap({540, 960});
    EXPECT_TRUE(t.isOn());
    EXPECT_TRUE(check.activeSelf());
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(UiTest, ClickNeedsPressAndReleaseOnTheSameInteractableControl) {
    int a = 0, b = 0;
    Button& left = button("a", {300, 960}, {200, 200}, &a);
    button("b", {800, 960}, {200, 200}, &b);

    down({300, 960});
    up({800, 960});
    EXPECT_EQ(a + b, 0) << "released on another button";

    down({300, 960});
    // Ten units across and forty up is still inside the button, which reaches 100 from its centre
    // each way. Movement alone does not cancel a click.
    move({310, 1000});
    up({310, 1000});
    EXPECT_EQ(a, 1) << "moved but stayed on it";

    down({300, 960});
    // Being interactable counts at the release too, so a press that began on a working button
    // gives no click.
    left.setInteractable(false);
    up({300, 960});
    EXPECT_EQ(a, 1) << "made non-interactable while pressed";

    left.setInteractable(true);
    down({300, 960});
    e.input().pointerCancel(1);
    enginetest::step(e, 2);
    EXPECT_EQ(a, 1) << "cancelled";

    auto lines = traced("interactable");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("\"object\":\"Canvas/a\",\"type\":\"Button\",\"value\":false"),
              std::string::npos)
        << lines[0];
}

TEST_F(UiTest, NonInteractableButtonIgnoresClicksAndCoversWhatIsBelow) {
    int below = 0, top = 0;
    button("below", {540, 960}, {400, 400}, &below);
    Button& disabled = button("top", {540, 960}, {200, 200}, &top);
    disabled.setInteractable(false);

    tap({540, 960});
    // A click from code obeys the same switch, so it must not count either.
    disabled.click();
    EXPECT_EQ(top, 0);
    EXPECT_EQ(below, 0) << "the touch fell through the disabled button";

    tap({700, 960});  // outside the top one, on the one below
    EXPECT_EQ(below, 1);
}

TEST_F(UiTest, TopmostControlTakesThePress) {
    int first = 0, second = 0, underImage = 0;
    button("first", {540, 960}, {300, 300}, &first);
    button("second", {540, 960}, {300, 300}, &second);
    tap({540, 960});
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1) << "the later sibling is drawn on top";

    // A canvas sorted higher wins, though it comes earlier in the scene.
    GameObject& overlay = e.createObject("Overlay");
    Canvas& top = overlay.addComponent<Canvas>();
    top.setSortingOrder(5);
    canvas->setSortingOrder(1);
    int overlayClicks = 0;
    button("cover", {540, 960}, {100, 100}, &overlayClicks, &overlay);
    tap({540, 960});
    EXPECT_EQ(overlayClicks, 1);
    EXPECT_EQ(second, 1);

    // An image with raycastTarget covers; without it, touches pass through.
    button("behind", {200, 200}, {100, 100}, &underImage);
    Image& shade = widget("shade", {200, 200}, {300, 300}).addComponent<Image>();
    tap({200, 200});
    EXPECT_EQ(underImage, 0);
    shade.setRaycastTarget(false);
    tap({200, 200});
    EXPECT_EQ(underImage, 1);
}

// The canvas keeps the list of what can be touched and gathers it again only when the tree
// changes; what is switched on or off in between is read at each touch.
TEST_F(UiTest, TheHitListFollowsActivityAndStructureAfterItWasGathered) {
    int below = 0, above = 0, late = 0, nested = 0;
    button("below", {540, 960}, {300, 300}, &below);
    Button& top = button("above", {540, 960}, {300, 300}, &above);
    tap({540, 960});
    EXPECT_EQ(above, 1);

    top.gameObject().setActive(false);
    tap({540, 960});
    EXPECT_EQ(below, 1) << "switched off: not touched";
    top.gameObject().setActive(true);
    // Unlike a non-interactable button, which still blocks what lies under it, a disabled one lets
    // the touch through.
    top.setEnabled(false);
    tap({540, 960});
    EXPECT_EQ(below, 2) << "a disabled control catches nothing";
    top.setEnabled(true);

    GameObject& panel = widget("panel", {540, 960}, {200, 200});
    Canvas& inner = panel.addComponent<Canvas>();
    Button& added = panel.addComponent<Button>();
    added.onClick().addListener([&] { ++nested; });
    tap({540, 960});
    EXPECT_EQ(nested, 1) << "a control added after the list was gathered";
    // The panel's own button belongs to the switched-off canvas, so the touch goes on to the
    // button beneath it.
    inner.setEnabled(false);
    tap({540, 960});
    EXPECT_EQ(above, 2) << "a switched-off nested canvas hides its part";

    inner.setEnabled(true);
    panel.transform().setLocalScale(Vec3(0, 0, 1));
    tap({540, 960});
    EXPECT_EQ(above, 3) << "a part scaled to nothing is passed over";
    panel.transform().setLocalScale(Vec3(1, 1, 1));
    tap({540, 960});
    EXPECT_EQ(nested, 2) << "and touched again once it grows back";

    // Both objects could be touched a moment ago, so the list has to be gathered anew before the
    // next tap; otherwise it would still refer to objects that are gone.
    e.destroy(panel);
    e.destroy(top.gameObject());
    button("late", {540, 960}, {100, 100}, &late);
    tap({540, 960});
    EXPECT_EQ(late, 1);
    tap({100, 100});
    // Two taps reached below, three reached above and one reached late, which makes six; the tap
    // near the corner adds none.
    EXPECT_EQ(below + above + late, 6) << "nothing there";
}

TEST_F(UiTest, HandlerExceptionIsLoggedAndOthersStillRun) {
    int after = 0;
    Button& b = button("b", {540, 960}, {200, 200}, &after);
    // The button helper has already attached a listener that counts into after. If it stayed, the
    // count would be 2 and would not show that the second handler ran behind the throwing one.
    b.onClick().removeAllListeners();
    b.onClick().addListener([] { throw std::runtime_error("boom"); });
    b.onClick().addListener([&] { ++after; });
    tap({540, 960});
    EXPECT_EQ(after, 1);
    auto logs = traced("log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("Button on 'Canvas/b'"), std::string::npos) << logs[0];
    EXPECT_NE(logs[0].find("boom"), std::string::npos) << logs[0];
}

TEST_F(UiTest, SliderFollowsTheFinger) {
    // Centred at 540 and 1000 wide, the slider runs from 40 to 1040 on the screen, which explains
    // the 40 in the points below. With a maximum of 10, 250 units along gives 2.5.
    Slider& s = widget("slider", {540, 960}, {1000, 100}).addComponent<Slider>();
    s.setMaxValue(10);
    std::vector<float> seen;
    s.onValueChanged().addListener([&](float v) { seen.push_back(v); });
    down({40 + 250, 960});  // a quarter along
    EXPECT_FLOAT_EQ(s.value(), 2.5f);
    move({40 + 750, 990});
    EXPECT_FLOAT_EQ(s.value(), 7.5f);
    move({2000, 990});  // past the end
    up({2000, 990});
    EXPECT_FLOAT_EQ(s.value(), 10);
    EXPECT_EQ(seen, (std::vector<float>{2.5f, 7.5f, 10}));
}

TEST_F(UiTest, HostSetsControlsAsAHandWould) {
    GameObject& sg = widget("slider", {540, 960}, {600, 80});
    Slider& s = sg.addComponent<Slider>();
    GameObject& tg = widget("toggle", {540, 400}, {80, 80});
    Toggle& t = tg.addComponent<Toggle>();
    int events = 0;
    s.onValueChanged().addListener([&](float) { ++events; });
    t.onValueChanged().addListener([&](bool) { ++events; });

    setControlFromUser(sg, "0.75");
    setControlFromUser(tg, "0");
    setControlFromUser(tg, "false");  // no change
    EXPECT_FLOAT_EQ(s.value(), 0.75f);
    EXPECT_FALSE(t.isOn());
    EXPECT_EQ(events, 2);

    s.setInteractable(false);
    // A hand could not move this slider, so the call is ignored quietly and does not throw.
    setControlFromUser(sg, "0.1");
    EXPECT_FLOAT_EQ(s.value(), 0.75f);

    // The slider is still non-interactable, yet bad text throws: malformed input is an error even
    // where a good value would be ignored.
    EXPECT_THROW(setControlFromUser(sg, "half"), std::invalid_argument);
    EXPECT_THROW(setControlFromUser(tg, "yes"), std::invalid_argument);
    int clicks = 0;
    try {
        setControlFromUser(button("b", {100, 100}, {50, 50}, &clicks).gameObject(), "1");
        ADD_FAILURE() << "a button cannot be set";
    } catch (const std::invalid_argument& err) {
        EXPECT_NE(std::string(err.what()).find("'Canvas/b'"), std::string::npos) << err.what();
    }

    std::optional<Vec2> centre = controlScreenCenter(sg);
    ASSERT_TRUE(centre);
    EXPECT_EQ(*centre, Vec2(540, 960));
    EXPECT_FALSE(controlScreenCenter(e.createObject("plain")));
}

TEST_F(UiTest, WhyAFingerCannotTouchAControl) {
    int clicks = 0;
    GameObject& panel = widget("panel", {540, 960}, {1080, 1920});
    GameObject& open = button("open", {540, 960}, {200, 100}, &clicks, &panel).gameObject();
    widget("icon", {100, 50}, {50, 50}, &open).addComponent<Image>();  // a touch on it is open's
    button("under", {540, 400}, {200, 100}, &clicks, &panel);
    button("over", {540, 400}, {300, 150}, &clicks, &panel);  // a later sibling, drawn on top
    button("gone", {540, 1500}, {200, 100}, &clicks, &panel)
        .gameObject()
        .transform()
        .setLocalScale({0, 0, 1});
    button("off", {1200, 960}, {100, 100}, &clicks, &panel);
    widget("bare", {100, 100}, {50, 50}, &panel);
    // Spans 340 to 740 across and 150 to 250 up, so the button at (200, 50) within it sits at its
    // centre.
    GameObject& nested = widget("nested", {540, 200}, {400, 100});
    nested.addComponent<Canvas>();
    button("in nested", {200, 50}, {100, 50}, &clicks, &nested);
    nested.getComponent<Canvas>()->setEnabled(false);
    enginetest::step(e);

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Canvas/panel/open", ""},
        {"Canvas/panel/under", "'Canvas/panel/over' covers it"},
        {"Canvas/panel/gone", "it is collapsed to nothing"},
        {"Canvas/panel/off", "its centre is off the screen"},
        {"Canvas/panel/bare", "nothing there catches a touch"},
        {"Canvas/nested/in nested", "its canvas 'Canvas/nested' is off"},
    };
    for (const auto& [path, why] : cases) EXPECT_EQ(whyUntouchable(e, *e.find(path)), why) << path;
    // A scale of 0 on one axis is enough. The reason names the panel and not the button, since the
    // cause lies in the ancestor.
    panel.transform().setLocalScale({1, 0, 1});
    EXPECT_EQ(whyUntouchable(e, *e.find("Canvas/panel/open")),
              "'Canvas/panel' is collapsed to nothing");
    panel.transform().setLocalScale({1, 1, 1});
    canvas->setEnabled(false);
    EXPECT_EQ(whyUntouchable(e, *e.find("Canvas/panel/open")), "its canvas 'Canvas' is off");
    EXPECT_EQ(whyUntouchable(e, e.createObject("plain")),
              "it is not a UI control (no RectTransform)");
    // Asking for the reason must not press anything.
    EXPECT_EQ(clicks, 0);
}

}  // namespace

// Where a finger first lands decides for its whole life whose it is. One that starts on a control
// is left out of touches() from press to release, and one that starts on empty screen stays in it
// even while over a control.
TEST_F(UiTest, ATouchThatBeganOnTheUiIsNotTheWorldsButOneFromTheWorldStaysItsOwn) {
    int clicks = 0;
    button("fire", {540, 300}, {300, 300}, &clicks);
    std::vector<std::vector<Touch>> world;
    auto seen = [&] { world.push_back(e.input().touches()); };

    down({540, 300});
    seen();
    // This point is outside the button, which spans 390 to 690 across and 150 to 450 up.
    move({900, 900});
    seen();
    up({900, 900});
    seen();
    EXPECT_TRUE(world[0].empty() && world[1].empty() && world[2].empty())
        << "the control's finger, wherever it goes";
    // allTouches() still lists the finger in the step of its release, though touches() has left it
    // out throughout.
    EXPECT_EQ(e.input().allTouches().size(), 1u) << "still there for the UI";

    world.clear();
    down({100, 1500});
    seen();
    move({540, 300});
    seen();
    up({540, 300});
    seen();
    ASSERT_EQ(world.size(), 3u);
    EXPECT_EQ(world[0].size(), 1u);
    EXPECT_EQ(world[1].size(), 1u);
    ASSERT_EQ(world[2].size(), 1u) << "its end reaches the world over the control";
    EXPECT_EQ(world[2][0].phase, TouchPhase::Ended);
    // Neither gesture clicks: the first was released off the button, and the second was pressed
    // outside it.
    EXPECT_EQ(clicks, 0);
}
