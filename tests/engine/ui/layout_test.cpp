#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/scrollbar.hpp"
#include "engine/ui/text.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

using namespace engine;
using uitest::UiTest;

namespace {

// One row of the anchor table. The anchors and pivot are fractions from 0 to 1, position and size
// are canvas units, and screen and expected are pixels, so the canvas scale lies between the last
// two pairs.
struct AnchorCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    Vec2 screen;
    // 0 scales by the screen's width, 1 by its height, and 0.5 half way between them.
    float match;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    Rect expected;
};

class Anchors : public UiTest, public ::testing::WithParamInterface<AnchorCase> {};

// The widget starts as an empty rect at the corner, and the setters then replace all its layout
// values with those of the case. Nothing is stepped before the rect is read, so screenRect() has
// to reflect the new screen size, match and anchors at once.
TEST_P(Anchors, LayOutOnTheScreen) {
    const AnchorCase& c = GetParam();
    e.setScreenSize(c.screen);
    canvas->setMatchWidthOrHeight(c.match);
    RectTransform& r = *widget("w", {0, 0}, {0, 0}).getComponent<RectTransform>();
    r.setAnchorMin(c.anchorMin);
    r.setAnchorMax(c.anchorMax);
    r.setPivot(c.pivot);
    r.setAnchoredPosition(c.position);
    r.setSizeDelta(c.size);
    Rect got = r.screenRect();
    EXPECT_NEAR(got.x, c.expected.x, 0.01);
    EXPECT_NEAR(got.y, c.expected.y, 0.01);
    EXPECT_NEAR(got.width, c.expected.width, 0.01);
    EXPECT_NEAR(got.height, c.expected.height, 0.01);
}

// Layout made for 1080x1920 portrait. Landscape 1920x1080 matched half way has scale 1
// (sqrt(16/9 * 9/16)); matched on width it is 16/9, on height 9/16.
constexpr Vec2 kPortrait{1080, 1920}, kLandscape{1920, 1080};
constexpr float kWide = 1920.f / 1080.f, kLow = 1080.f / 1920.f;
// In the landscape case matched on width, the top right widget lies 20 units inside the edges and
// is 200 wide, so its left edge is 220 units in: 1920 - 220 * 16/9 = 1528.9 pixels. With stretched
// anchors the size is a difference from the parent: -100 leaves 50 units free on each side.
INSTANTIATE_TEST_SUITE_P(
    Cases, Anchors,
    ::testing::Values(
        AnchorCase{"TopRightPortrait",
                   kPortrait,
                   0,
                   {1, 1},
                   {1, 1},
                   {1, 1},
                   {-20, -20},
                   {200, 100},
                   {860, 1800, 200, 100}},
        AnchorCase{"TopRightLandscapeHalf",
                   kLandscape,
                   0.5f,
                   {1, 1},
                   {1, 1},
                   {1, 1},
                   {-20, -20},
                   {200, 100},
                   {1700, 960, 200, 100}},
        AnchorCase{"TopRightLandscapeWidth",
                   kLandscape,
                   0,
                   {1, 1},
                   {1, 1},
                   {1, 1},
                   {-20, -20},
                   {200, 100},
                   {1920 - 220 * kWide, 1080 - 120 * kWide, 200 * kWide, 100 * kWide}},
        AnchorCase{"CentrePortrait",
                   kPortrait,
                   0,
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0, 100},
                   {300, 300},
                   {390, 910, 300, 300}},
        AnchorCase{"CentreLandscapeHeight",
                   kLandscape,
                   1,
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0, 100},
                   {300, 300},
                   {960 - 150 * kLow, 540 + (100 - 150) * kLow, 300 * kLow, 300 * kLow}},
        AnchorCase{"BottomBarPortrait",
                   kPortrait,
                   0,
                   {0, 0},
                   {1, 0},
                   {0.5f, 0},
                   {0, 10},
                   {-40, 150},
                   {20, 10, 1040, 150}},
        AnchorCase{"BottomBarLandscapeHalf",
                   kLandscape,
                   0.5f,
                   {0, 0},
                   {1, 0},
                   {0.5f, 0},
                   {0, 10},
                   {-40, 150},
                   {20, 10, 1880, 150}},
        AnchorCase{"StretchedLandscapeWidth",
                   kLandscape,
                   0,
                   {0, 0},
                   {1, 1},
                   {0.5f, 0.5f},
                   {0, 0},
                   {-100, -100},
                   {50 * kWide, 50 * kWide, 1920 - 100 * kWide, 1080 - 100 * kWide}}),
    [](const auto& info) { return std::string(info.param.name); });

// Scaled by the short side, a layout keeps its size when the screen turns; a reference with a
// side of zero or less leaves the scale at 1.
TEST_F(UiTest, ShortSideScaleFollowsTheShortSideInBothOrientations) {
    canvas->setMatchMode(Canvas::MatchMode::ShortSide);
    struct Case {
        Vec2 screen, reference;
        float scale;
    } cases[] = {{{1080, 1920}, {1080, 1920}, 1},  {{1920, 1080}, {1080, 1920}, 1},
                 {{540, 960}, {1080, 1920}, 0.5f}, {{2048, 1536}, {1080, 1920}, 1536 / 1080.f},
                 {{1080, 2520}, {1080, 1920}, 1},  {{1920, 1080}, {0, 1920}, 1}};
    // One canvas serves all rows, so each row sets both screen and reference. The scale is short
    // side over short side: 2048x1536 against 1080x1920 gives 1536/1080, and 1080x2520 stays at 1
    // because the extra height doesn't count.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        e.setScreenSize(c.screen);
        canvas->setReferenceResolution(c.reference);
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f);
    }
}

// A notch at the top and rounded corners at the sides (a phone held upright, 1080x2400): a control
// anchored to the top right corner keeps inside the safe area; insets no screen could have leave
// their edge of the screen whole rather than a rect turned inside out.
TEST_F(UiTest, SafeInsetsKeepCornerControlsClearOfTheNotch) {
    e.setScreenSize({1080, 2400});
    RectTransform& r = *widget("gear", {0, 0}, {100, 100}).getComponent<RectTransform>();
    r.setAnchorMin({1, 1});
    r.setAnchorMax({1, 1});
    r.setPivot({1, 1});
    struct Case {
        const char* what;
        ScreenInsets insets;
        Rect corner;
    } cases[] = {
        {"none", {}, {980, 2300, 100, 100}},
        {"notch and corners", {24, 0, 24, 132}, {956, 2168, 100, 100}},
        {"negative", {-50, -50, -50, -50}, {980, 2300, 100, 100}},
        {"not a number", {0, 0, std::nanf(""), std::nanf("")}, {980, 2300, 100, 100}},
        {"wider than the screen", {0, 0, 5000, 0}, {980, 2300, 100, 100}},
        {"meeting the bottom one", {0, 1300, 0, 1300}, {980, 2300, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e.setSafeInsets(c.insets);
        const Rect safe = canvas->screenRect();
        EXPECT_GE(safe.width, 0);
        EXPECT_GE(safe.height, 0);
        EXPECT_EQ(r.screenRect(), c.corner);
    }
}

TEST_F(UiTest, ChildrenLayOutInTheirParentWithItsScale) {
    GameObject& panel = widget("panel", {540, 960}, {400, 200});
    panel.transform().setLocalScale({0.5f, 0.5f, 1});
    GameObject& corner = e.createObject("corner", &panel);
    RectTransform& r = corner.addComponent<RectTransform>();
    r.setAnchorMin({1, 1});
    r.setAnchorMax({1, 1});
    r.setPivot({1, 1});
    r.setSizeDelta({100, 40});
    // The panel shrinks about its centre to 200x100 at (440, 910); the child keeps its corner.
    EXPECT_EQ(panel.getComponent<RectTransform>()->screenRect(), (Rect{440, 910, 200, 100}));
    // The panel's top right corner is at (640, 1010). The child's 100x40 is halved by the panel's
    // scale to 50x20 and hangs from that corner by its own: 640 - 50 = 590 and 1010 - 20 = 990.
    EXPECT_EQ(r.screenRect(), (Rect{590, 990, 50, 20}));
}

// A view of 1000x1000 (canvas units = pixels) with content 3000 high pinned at its top, and a
// vertical bar.
struct ScrollView : UiTest {
    ScrollRect* view = nullptr;
    RectTransform* content = nullptr;
    Scrollbar* bar = nullptr;
    // Counts clicks on the item. The button's listener keeps a pointer to it, so it has to live in
    // the fixture.
    int clicks = 0;

    void SetUp() override {
        UiTest::SetUp();
        // The view covers x 40 to 1040 and y 460 to 1460, which are the edges the tests below
        // compare with.
        GameObject& v = widget("list", {540, 960}, {1000, 1000});
        GameObject& c = e.createObject("content", &v);
        content = &c.addComponent<RectTransform>();
        content->setAnchorMin({0.5f, 1});
        content->setAnchorMax({0.5f, 1});
        content->setPivot({0.5f, 1});
        content->setSizeDelta({1000, 3000});
        // Centred 2900 units above the content's bottom at -1540, so at first it lies round (540,
        // 1360), inside the view.
        button("item", {500, 2900}, {800, 150}, &clicks, &c);
        // Spans x 1050 to 1070, just right of the view, so touches on the content don't land on
        // the bar.
        bar = &widget("bar", {1060, 960}, {20, 1000}).addComponent<Scrollbar>();
        bar->setDirection(Scrollbar::Direction::BottomToTop);
        view = &v.addComponent<ScrollRect>();
        view->setHorizontal(false);
        view->setContent(content->refAs(content));
        view->setVerticalScrollbar(bar->refAs(bar));
        // One frame runs here so that the tests begin with the bar already showing the content's
        // position and size.
        enginetest::step(e);
    }
    float contentTop() const { return content->screenRect().max().y; }
};

TEST_F(ScrollView, ContentFollowsTheBarSoTheBarRestoresIt) {
    EXPECT_FLOAT_EQ(bar->value(), 1) << "content at the top";
    EXPECT_NEAR(bar->size(), 1.f / 3, 1e-5);
    EXPECT_FLOAT_EQ(contentTop(), 1460);

    // 2000 pixels are hidden; a quarter of the way up from the bottom shows 500 of them below.
    bar->setValue(0.25f);
    // Value 0 puts the content's bottom on the view's bottom at 460, and value 1 puts it 2000
    // lower. A quarter gives 460 - 500 = -40, and it holds before any frame has run.
    EXPECT_NEAR(content->screenRect().y, 460 - 0.25f * 2000, 0.01);
    EXPECT_NEAR(view->verticalNormalizedPosition(), 0.25f, 1e-5);
    // The content also writes its position back to the bar, so a few frames would reveal a drift
    // between the two.
    enginetest::step(e, 3);
    EXPECT_FLOAT_EQ(bar->value(), 0.25f) << "the content stays where the bar put it";
    EXPECT_NEAR(content->screenRect().y, -40, 0.01);

    bar->setValue(0);
    EXPECT_NEAR(content->screenRect().y, 460, 0.01);
}

TEST_F(ScrollView, DraggingTheContentMovesTheBarAndCancelsTheClick) {
    // The drag starts on the item near the content's top and pushes the content up.
    down({540, 1360});
    move({540, 1380});  // past the drag threshold: the drag begins here
    // Five moves of 100 pixels. The content follows from 1380, where the drag began, and not from
    // the press at 1360, so it travels 500 and not 520.
    for (int y = 1480; y <= 1880; y += 100) move({540, static_cast<float>(y)});
    EXPECT_NEAR(contentTop(), 1460 + 500, 0.01) << "content pushed up by 500 pixels";
    EXPECT_NEAR(bar->value(), 1 - 500.f / 2000, 1e-4);
    up({540, 1880});
    EXPECT_EQ(clicks, 0);

    // Edges hold: content pulled down beyond its top stays at the top.
    down({540, 900});
    move({540, 880});
    // Pulls down by 3880 pixels when only 500 are left to scroll back, so the content has to stop
    // at its top edge.
    move({540, -3000});
    up({540, -3000});
    EXPECT_NEAR(contentTop(), 1460, 0.01);
    EXPECT_FLOAT_EQ(bar->value(), 1);
}

TEST_F(ScrollView, SettingTheBarEndsAGlide) {
    view->setVelocity({0, 1000});
    // Setting the value must also drop the velocity given just before; otherwise the 120 frames
    // below would carry the content on.
    bar->setValue(0.5f);
    enginetest::step(e, 120);
    EXPECT_FLOAT_EQ(bar->value(), 0.5f);

    // Unchecked, the content glides up (down the list) and slows by the deceleration rate:
    // v * dt * r / (1 - r) with r = 0.135^(1/60), about 491 units, less the slow tail.
    view->setVelocity({0, 1000});
    enginetest::step(e, 600);
    // Decay by a constant factor alone would leave a tiny speed after 600 frames, so an exact zero
    // shows that the glide is cut off at the end.
    EXPECT_EQ(view->velocity(), Vec2(0, 0));
    EXPECT_NEAR(bar->value(), 0.5f - 490.6f / 2000, 0.002);
}

TEST_F(ScrollView, ContentOutsideTheViewTakesNoTouches) {
    bar->setValue(0.8f);  // the item is now above the view, still on the screen
    Rect item = e.find("Canvas/list/content/item")->getComponent<RectTransform>()->screenRect();
    // At 0.8 the content's bottom is at 460 - 1600 = -1140, which puts the item at y 1685 to 1835.
    // Both bounds are asserted first, so that the missing click can only come from the view's edge
    // and not from a tap off the screen.
    ASSERT_GT(item.y, 1460);
    ASSERT_LT(item.max().y, 1920);
    tap(item.center());
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiTest, TextWrapsToItsRectWithTheDefaultFont) {
    GameObject& g = widget("label", {540, 960}, {200, 400});
    Text& t = g.addComponent<Text>();
    t.setFontSize(40);
    t.setText("one two three four");
    ASSERT_FALSE(t.font().isFallback()) << "DejaVu Sans (fonts-dejavu-core) should be installed";
    Vec2 one = t.preferredSize();
    // The unwrapped text must be wider than the 200 unit rect, or the wrapping checks below would
    // prove nothing.
    EXPECT_GT(one.x, 200);
    std::vector<TextLine> lines = t.layoutLines();
    ASSERT_GE(lines.size(), 2u);
    std::string joined;
    for (const TextLine& line : lines) {
        EXPECT_LE(line.width, 200.01f) << line.text;
        EXPECT_GE(line.baseline.x, 440) << line.text;
        // Joining the lines with single spaces must give back the text, so no word is lost,
        // repeated or split at a break.
        joined += (joined.empty() ? "" : " ") + line.text;
    }
    EXPECT_EQ(joined, "one two three four");
    EXPECT_GT(lines[0].baseline.y, lines[1].baseline.y);

    t.setAlignment(TextAlignment::UpperRight);
    lines = t.layoutLines();
    // The rect spans x 440 to 640, so a right-aligned line ends at 640 whatever its width.
    EXPECT_NEAR(lines[0].baseline.x + lines[0].width, 640, 0.01);

    auto texts = traced("text");
    // The trace holds the text once and unwrapped, not one event for each line.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("\"text\":\"one two three four\""), std::string::npos);
}

TEST_F(UiTest, MissingFontWarnsOnceAndMeasuresWithStandIns) {
    Text& a = widget("a", {540, 960}, {200, 100}).addComponent<Text>();
    Text& b = widget("b", {540, 960}, {200, 100}).addComponent<Text>();
    a.setFontFile("/no/such/font.ttf");
    b.setFontFile("/no/such/font.ttf");
    a.setText("abcd");
    EXPECT_TRUE(a.font().isFallback());
    EXPECT_TRUE(b.font().isFallback());
    EXPECT_FLOAT_EQ(a.preferredSize().x, 4 * 0.5f * 14);
    auto logs = traced("log");
    // Both texts have asked for the missing file by now, yet only one warning may be logged.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("/no/such/font.ttf"), std::string::npos) << logs[0];
}

}  // namespace
