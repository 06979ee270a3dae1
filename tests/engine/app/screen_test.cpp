/*
 * Tests how the screen service keeps size and orientation in step. The size lives in the engine
 * and is read through the service, a new size can change a fixed orientation, and a new fixed
 * orientation can swap width and height. Changes are also written to the trace, which the fixture
 * records from the start.
 */
#include "engine/app/screen.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/trace_query.hpp"

using engine::ScreenOrientation;

namespace {

struct ScreenFixture : ::testing::Test {
    engine::Engine eng;
    engine::Screen screen{eng};
    ScreenFixture() { eng.trace().setRecording(true); }
};

TEST_F(ScreenFixture, SizeFollowsTheEngineAndAFixedOrientationFollowsTheSize) {
    EXPECT_EQ(screen.width(), 1080);
    EXPECT_EQ(screen.height(), 1920);
    // Changed behind the service's back: the new width must show at once, so the service may not
    // keep a copy of its own.
    eng.setScreenSize({800, 600});
    EXPECT_EQ(screen.width(), 800);

    // A fixed orientation that suits the new shape is kept, upside-down portrait included. One
    // that does not becomes Portrait or LandscapeLeft: Portrait at 1920 x 1080 turns into
    // LandscapeLeft. A square counts as portrait, and AutoRotation is left alone.
    struct Case {
        ScreenOrientation before;
        int w, h;
        ScreenOrientation after;
    } cases[] = {
        {ScreenOrientation::Portrait, 1920, 1080, ScreenOrientation::LandscapeLeft},
        {ScreenOrientation::LandscapeRight, 1080, 1920, ScreenOrientation::Portrait},
        {ScreenOrientation::LandscapeRight, 1920, 1000, ScreenOrientation::LandscapeRight},
        {ScreenOrientation::PortraitUpsideDown, 500, 900, ScreenOrientation::PortraitUpsideDown},
        {ScreenOrientation::LandscapeLeft, 700, 700, ScreenOrientation::Portrait},  // h >= w
        {ScreenOrientation::AutoRotation, 1920, 1080, ScreenOrientation::AutoRotation},
    };
    for (const Case& c : cases) {
        // The orientation goes first because setting it may swap the current width and height; the
        // size set afterwards is the one that counts.
        screen.setOrientation(c.before);
        screen.setSize(c.w, c.h);
        EXPECT_EQ(eng.screenSize(), engine::Vec2(c.w, c.h));
        EXPECT_EQ(screen.orientation(), c.after) << c.w << "x" << c.h;
    }
    EXPECT_THROW(screen.setSize(0, 100), std::invalid_argument);
    EXPECT_THROW(screen.setSize(100, -1), std::invalid_argument);
}

TEST_F(ScreenFixture, AFixedOrientationOfTheOtherShapeTurnsTheScreen) {
    // The screen starts at 1080 x 1920, so a landscape orientation swaps the two sides. The later
    // upside-down portrait swaps them back.
    screen.setOrientation(ScreenOrientation::LandscapeRight);
    EXPECT_EQ(screen.width(), 1920);
    EXPECT_EQ(screen.height(), 1080);
    screen.setOrientation(ScreenOrientation::AutoRotation);
    EXPECT_EQ(screen.width(), 1920) << "auto-rotation alone does not turn the screen";
    screen.setOrientation(ScreenOrientation::PortraitUpsideDown);
    EXPECT_EQ(screen.width(), 1080);
    EXPECT_EQ(screen.height(), 1920);
}

TEST_F(ScreenFixture, EveryChangeAndOnlyAChangeIsTraced) {
    screen.setAutorotateToLandscapeRight(true);
    screen.setAutorotateToLandscapeRight(true);
    screen.setOrientation(ScreenOrientation::AutoRotation);
    screen.setOrientation(ScreenOrientation::AutoRotation);
    screen.setAutorotateToPortraitUpsideDown(true);
    screen.setAutorotateToPortrait(false);
    screen.setAutorotateToLandscapeLeft(false);
    const auto& lines = eng.trace().lines();
    // Seven setter calls, two of which repeat the current value, leave five lines.
    ASSERT_EQ(lines.size(), 5u);
    // A line carries the complete state and not just the changed field, so it also shows the
    // starting values of the other settings.
    EXPECT_NE(lines[0].find(R"("event":"screen","object":null,"orientation":"Portrait",)"
                            R"("autorotateToPortrait":true,"autorotateToPortraitUpsideDown":false,)"
                            R"("autorotateToLandscapeLeft":true,"autorotateToLandscapeRight":true,)"
                            R"("width":1080,"height":1920})"),
              std::string::npos)
        << lines[0];
    // The single line is wrapped in a vector so that the search cannot succeed on a different
    // line.
    EXPECT_TRUE(testsupport::traced(std::vector{lines[1]}, {R"("orientation":"AutoRotation")"}));
    EXPECT_TRUE(testsupport::traced(
        std::vector{lines[4]},
        {R"("autorotateToPortrait":false)", R"("autorotateToPortraitUpsideDown":true)",
         R"("autorotateToLandscapeLeft":false)"}));
    EXPECT_FALSE(screen.autorotateToPortrait());
    EXPECT_TRUE(screen.autorotateToLandscapeRight());
}

}  // namespace
