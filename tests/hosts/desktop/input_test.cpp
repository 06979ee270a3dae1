// The desktop host's input mapping and command line, from hand-made SDL events (no window needed).
#include <gtest/gtest.h>

#include <cmath>

#include "hosts/desktop/desktop_input.hpp"
#include "hosts/desktop/desktop_options.hpp"

namespace {

using desktop::DesktopInput;
using desktop::Viewport;
using engine::TouchPhase;
using engine::Vec2;
using engine::Vec3;

// A 540x960 window on a 2x display: 1080x1920 pixels.
const Viewport kView{540, 960, 1080, 1920};

// Coordinates are window points from the top left, as SDL reports them. The default which of 0
// stands for an ordinary mouse; SDL_TOUCH_MOUSEID marks an event that SDL made from a touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

// Carries no button state, so whether it continues a drag has to come from the press the mapper
// saw earlier.
SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// x and y are fractions of the window, 0 to 1 from the top left. The touch device is the same for
// every finger, which leaves the finger id to tell them apart.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// Events go through the mapper into input, and show up in the touch list only after a sample, so
// each test feeds first and then samples. Several events fed between two samples count as one
// frame.
class DesktopInputTest : public ::testing::Test {
  protected:
    // With user false the mapper is told to take no user input, as in a scripted run; window and
    // quit events still count.
    DesktopInput::Request feed(const SDL_Event& e, bool user = true) {
        return mapper.handle(e, input, kView, user);
    }
    // Returns a reference to the input's own list, which the next sample changes; copy out what
    // must outlive it.
    const std::vector<engine::Touch>& sample() {
        input.sample();
        return input.touches();
    }
    DesktopInput mapper;
    engine::Input input;
};

// At two pixels a point, x becomes 2x + 1 and y becomes 1920 - (2y + 1): (270, 480) gives 541 and
// 1920 - 961 = 959.
TEST_F(DesktopInputTest, MouseMapsToPixelCentresFromTheBottomLeft) {
    struct Case {
        int x, y;
        Vec2 expected;
    } cases[] = {
        {0, 0, {1, 1919}},       // the window's top-left point covers pixels 0..1 of the top rows
        {539, 959, {1079, 1}},   // bottom right
        {270, 480, {541, 959}},  // the middle
    };
    for (const Case& c : cases) {
        // A new mapper and input for each case, because no button-up is fed: a press still held
        // would make the next one ignored.
        engine::Input fresh;
        DesktopInput m;
        m.handle(mouseButton(SDL_MOUSEBUTTONDOWN, c.x, c.y), fresh, kView);
        fresh.sample();
        ASSERT_EQ(fresh.touchCount(), 1) << c.x << "," << c.y;
        EXPECT_EQ(fresh.touches()[0].phase, TouchPhase::Began);
        EXPECT_FLOAT_EQ(fresh.touches()[0].position.x, c.expected.x) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(fresh.touches()[0].position.y, c.expected.y) << c.x << "," << c.y;
    }
}

TEST_F(DesktopInputTest, MouseDragIsOneTouchThatMovesAndEnds) {
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100));
    ASSERT_EQ(sample().size(), 1u);
    // Kept by value to check later that the release belongs to the same touch.
    int id = input.touches()[0].id;
    feed(mouseMotion(110, 90));
    ASSERT_EQ(sample().size(), 1u);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Moved);
    // Point 90 from the top is 2 * 90 + 1 = 181 pixels down.
    EXPECT_FLOAT_EQ(input.touches()[0].position.y, 1920 - 181);
    feed(mouseButton(SDL_MOUSEBUTTONUP, 110, 90));
    ASSERT_EQ(sample().size(), 1u);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
    EXPECT_EQ(input.touches()[0].id, id);
    // An ended touch is reported in one sample and gone in the next.
    EXPECT_TRUE(sample().empty());
    // Motion with no button down is no touch.
    feed(mouseMotion(50, 50));
    EXPECT_TRUE(sample().empty());
}

TEST_F(DesktopInputTest, OneTouchAtATime) {
    feed(finger(SDL_FINGERDOWN, 1, 0.25f, 0.25f));
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));  // ignored: a finger is down
    feed(finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f));     // ignored: another finger
    ASSERT_EQ(sample().size(), 1u);
    // Fingers scale straight to pixels with no half-point shift: 0.25 * 1080 = 270, and 1920 -
    // 0.25 * 1920 = 1440.
    EXPECT_FLOAT_EQ(input.touches()[0].position.x, 270);
    EXPECT_FLOAT_EQ(input.touches()[0].position.y, 1440);  // SDL's 0.25 from the top
    feed(finger(SDL_FINGERUP, 2, 0.5f, 0.5f));             // not the finger that counts
    feed(mouseButton(SDL_MOUSEBUTTONUP, 10, 10));
    ASSERT_EQ(sample().size(), 1u);
    // Stationary shows that neither release above reached the first finger's touch.
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Stationary);
    // Motion and release fall into the same sample, so the touch ends at once, and at its last
    // position: (540, 0) is the middle of the bottom edge.
    feed(finger(SDL_FINGERMOTION, 1, 0.5f, 1.0f));
    feed(finger(SDL_FINGERUP, 1, 0.5f, 1.0f));
    ASSERT_EQ(sample().size(), 1u);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
    EXPECT_FLOAT_EQ(input.touches()[0].position.x, 540);
    EXPECT_FLOAT_EQ(input.touches()[0].position.y, 0);
    EXPECT_FALSE(mapper.touching());
    // Free again: the next press is a new touch.
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));
    ASSERT_EQ(sample().size(), 1u);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Began);
}

TEST_F(DesktopInputTest, TouchScreenCopiesOfMouseEventsAreIgnored) {
    // SDL can send a mouse event as well as the finger event for one touch; taking both would
    // handle the same touch twice.
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    EXPECT_TRUE(sample().empty());
    EXPECT_FALSE(mapper.touching());
}

TEST_F(DesktopInputTest, BackKeyFromEscapeAndTheMouseBackButton) {
    for (const SDL_Event& e :
         {key(SDL_KEYDOWN, SDLK_ESCAPE), mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_X1),
          key(SDL_KEYDOWN, SDLK_AC_BACK)}) {
        feed(e);
        input.sample();
        EXPECT_TRUE(input.backKeyDown());
        EXPECT_EQ(input.touchCount(), 0);  // the back button is no touch
        // The back key is down for a single sample, without any key-up being fed.
        input.sample();
        EXPECT_FALSE(input.backKeyDown());
    }
    feed(key(SDL_KEYDOWN, SDLK_ESCAPE, 1));  // auto-repeat of a held key
    input.sample();
    EXPECT_FALSE(input.backKeyDown());
}

TEST_F(DesktopInputTest, SpaceHeldShakesThePhone) {
    EXPECT_EQ(mapper.acceleration(), DesktopInput::kAtRest);
    mapper.setSensorReading(Vec3(0.1f, -0.9f, -0.3f));
    EXPECT_EQ(mapper.acceleration(), Vec3(0.1f, -0.9f, -0.3f));
    feed(key(SDL_KEYDOWN, SDLK_SPACE));
    // The shake is checked as a range of strength, about 3 g, so its direction is left open. The
    // reading set above is only about 0.95 long and could not reach it by itself.
    float g = glm::length(mapper.acceleration());
    EXPECT_GT(g, 2.5f);
    EXPECT_LT(g, 3.5f);
    feed(key(SDL_KEYUP, SDLK_SPACE));
    EXPECT_EQ(mapper.acceleration(), Vec3(0.1f, -0.9f, -0.3f));
    // Without a reading the mapper falls back to the rest value it started with.
    mapper.setSensorReading(std::nullopt);
    EXPECT_EQ(mapper.acceleration(), DesktopInput::kAtRest);
}

TEST_F(DesktopInputTest, SensorReadingsTurnIntoThePhoneConvention) {
    // SDL gives m/s² and a positive y for an upright device at rest; the phone convention counts
    // in g with the opposite sign, hence -1.
    const float upright[3] = {0, static_cast<float>(SDL_STANDARD_GRAVITY), 0};
    Vec3 g = DesktopInput::fromSensor(upright);
    EXPECT_NEAR(g.x, 0, 1e-6);
    EXPECT_NEAR(g.y, -1, 1e-6);
    // Twice gravity must come out as -2, which shows that the reading is scaled and not normalised
    // to length 1.
    const float flat[3] = {0, 0, static_cast<float>(SDL_STANDARD_GRAVITY) * 2};
    EXPECT_NEAR(DesktopInput::fromSensor(flat).z, -2, 1e-6);
}

TEST_F(DesktopInputTest, FocusLossCancelsTheTouchAndTheShake) {
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));
    feed(key(SDL_KEYDOWN, SDLK_SPACE));
    // Lets the touch begin in one sample, so that the focus loss has a reported touch to cancel in
    // the next.
    sample();
    feed(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    ASSERT_EQ(sample().size(), 1u);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Cancelled);
    EXPECT_FALSE(mapper.shaking());
    EXPECT_FALSE(mapper.touching());
}

TEST_F(DesktopInputTest, WindowRequests) {
    using R = DesktopInput::Request;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(feed(quit), R::Quit);
    EXPECT_EQ(feed(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED)), R::Resized);
    EXPECT_EQ(feed(key(SDL_KEYDOWN, SDLK_o)), R::TurnWindow);
    // Hiding and showing give the same request with and without user input, whether they arrive as
    // window events or as app events.
    for (bool user : {true, false}) {
        EXPECT_EQ(feed(windowEvent(SDL_WINDOWEVENT_MINIMIZED), user), R::Hide);
        EXPECT_EQ(feed(windowEvent(SDL_WINDOWEVENT_HIDDEN), user), R::Hide);
        EXPECT_EQ(feed(windowEvent(SDL_WINDOWEVENT_RESTORED), user), R::Show);
        EXPECT_EQ(feed(windowEvent(SDL_WINDOWEVENT_SHOWN), user), R::Show);
        SDL_Event app{};
        app.type = SDL_APP_WILLENTERBACKGROUND;
        EXPECT_EQ(feed(app, user), R::Hide);
        app.type = SDL_APP_DIDENTERFOREGROUND;
        EXPECT_EQ(feed(app, user), R::Show);
    }
    // Turning the window is a key press, so it counts as user input and is dropped here.
    EXPECT_EQ(feed(key(SDL_KEYDOWN, SDLK_o), false), R::None);
    // Scripted runs still close and resize, but take no user input.
    EXPECT_EQ(feed(quit, false), R::Quit);
    EXPECT_EQ(feed(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), false), R::Resized);
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), false);
    feed(key(SDL_KEYDOWN, SDLK_ESCAPE), false);
    feed(key(SDL_KEYDOWN, SDLK_SPACE), false);
    input.sample();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_FALSE(input.backKeyDown());
    EXPECT_FALSE(mapper.shaking());
}

TEST(DesktopOptions, ScriptedRunsWithScreenshots) {
    desktop::DesktopOptions o = desktop::parseOptions(
        {"--root", "/r", "--scene", "1", "--size", "540", "960", "--input", "s.txt", "--screenshot",
         "30", "a.png", "--screenshot", "12", "b.png", "--trace", "-", "--timing"});
    EXPECT_EQ(o.root, "/r");
    EXPECT_EQ(o.scene, "1");
    EXPECT_EQ(o.width, 540);
    EXPECT_EQ(o.height, 960);
    // Screenshots keep the order of the arguments and are not sorted by frame: 30 comes first,
    // then 12.
    ASSERT_EQ(o.screenshots.size(), 2u);
    EXPECT_EQ(o.screenshots[1].frame, 12);
    EXPECT_EQ(o.screenshots[1].file, "b.png");
    EXPECT_TRUE(o.scripted());
    EXPECT_TRUE(o.timing);
    // Without --frames the run lasts one frame past the script's end or the last screenshot.
    EXPECT_EQ(desktop::scriptedFrames(o, 20), 31);
    // The later of the two decides: script end 40 is past screenshot 30, so 40 + 1 = 41.
    EXPECT_EQ(desktop::scriptedFrames(o, 40), 41);
    // An explicit frame count wins even over a script that ends at 90, and 30 is just enough to
    // reach the screenshot at frame 30.
    o.frames = 30;
    EXPECT_EQ(desktop::scriptedFrames(o, 90), 30);
    // One frame fewer would never reach that screenshot, so the call throws instead of silently
    // leaving it out.
    o.frames = 29;
    EXPECT_THROW(desktop::scriptedFrames(o, 0), std::invalid_argument);

    EXPECT_FALSE(desktop::parseOptions({}).scripted());
    // Giving --frames is what makes the run scripted, even with the value 0.
    EXPECT_TRUE(desktop::parseOptions({"--frames", "0"}).scripted());
}

TEST(DesktopOptions, BadArgumentsSayWhat) {
    struct Case {
        std::vector<std::string> args;
        // A fragment to be found anywhere in the message, so the wording around it may change
        // freely.
        const char* says;
    } cases[] = {
        {{"--bogus"}, "unknown flag '--bogus'"},
        {{"--size", "540"}, "--size needs a value"},
        {{"--size", "0", "960"}, "--size: '0'"},
        {{"--frames", "ten"}, "--frames: 'ten'"},
        {{"--frames", "-1"}, "--frames must be 0 or more"},
        {{"--screenshot", "0", "a.png", "--frames", "5"}, "--screenshot: '0'"},
        {{"--screenshot", "3"}, "--screenshot needs a value"},
        {{"--screenshot", "3", "a.png"}, "needs a scripted run"},
    };
    for (const Case& c : cases) {
        try {
            desktop::parseOptions(c.args);
            // Reached only if parsing did not throw, which is a failure for every row.
            ADD_FAILURE() << "accepted: " << c.says;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

}  // namespace
