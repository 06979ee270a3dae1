#include <gtest/gtest.h>

#include "engine/render/camera.hpp"
#include "tests/support/gun_scene.hpp"
#include "weapons/zoom/camera_in.hpp"

using gametest::GunScene;

namespace {
float cameraSize(GunScene& s) {
    return engine::mainCamera(s.e)->orthographicSize;
}
const char* kZoom = "Canvas/status/zoom back/zoom";
// The revolver scene's camera: its size and place at rest, and its size zoomed in.
constexpr float kNormalSize = 1.77f, kZoomedSize = 0.856f;
const engine::Vec3 kStart(-0.091f, -0.014f, -10);
}  // namespace

TEST(Zoom, InAndOutWithTheLabelNamingTheNextAction) {
    // duration 1.2: each transition takes 0.4 s (24 frames); the lock holds 0.5 s (30 frames).
    GunScene s(gametest::kRevolver,
               "30 click Canvas/status/zoom back/zoom\n45 click Canvas/status/zoom back/zoom\n"
               "70 click Canvas/status/zoom back/zoom\n");
    s.run(40);
    // Frame 40 falls inside the 24-frame transition begun by the click at 30, so the size has left
    // its resting value.
    EXPECT_LT(cameraSize(s), kNormalSize);
    EXPECT_EQ(s.label(kZoom), "") << "the label keeps the scene's text until the end";
    s.run(20);
    EXPECT_FLOAT_EQ(cameraSize(s), kZoomedSize);
    EXPECT_EQ(s.label(kZoom), "Zoom Out");
    EXPECT_TRUE(s.e.find("Main Camera")->getComponent<quindrel::CameraIn>()->zoomed())
        << "the request at 45, during the lock, was dropped";
    s.run(40);
    EXPECT_FLOAT_EQ(cameraSize(s), kNormalSize);
    EXPECT_EQ(s.label(kZoom), "Zoom In");
    engine::Vec3 p = engine::mainCamera(s.e)->gameObject().transform().position();
    EXPECT_EQ(p, kStart) << "back at the start position";
}

TEST(Zoom, AcceptedWhileTheInputBlockIsOn) {
    GunScene s(gametest::kRevolver,
               "20 click Canvas/options\n30 click Canvas/status/zoom back/zoom\n");
    s.run(70);
    EXPECT_FLOAT_EQ(cameraSize(s), kZoomedSize);
}

TEST(Zoom, NoDurationZoomsAtOnce) {
    GunScene s(gametest::kRevolver, "30 click Canvas/status/zoom back/zoom\n");
    s.run(5);
    s.e.find("Main Camera")->getComponent<quindrel::CameraIn>()->duration = 0;
    s.run(26);  // the click lands in frame 31
    EXPECT_FLOAT_EQ(cameraSize(s), kZoomedSize);
    // The zoom routine yields once more after its last step, so the label follows the size one
    // frame later.
    s.run(1);
    EXPECT_EQ(s.label(kZoom), "Zoom Out");
}

// Turned, the zoom goes to the scene's landscape position, upright to its own; out again it
// comes back from there, also when the screen turned while it was zoomed.
TEST(Zoom, TurnedTheZoomGoesToItsLandscapePosition) {
    struct Case {
        const char* script;
        bool turned;  ///< the screen when the zoom began
    };
    const Case cases[] = {
        {"30 click Canvas/status/zoom back/zoom\n", false},
        {"1 screen 1920 1080\n30 click Canvas/status/zoom back/zoom\n", true},
        {"1 screen 1920 1080\n30 click Canvas/status/zoom back/zoom\n60 screen 1080 1920\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        GunScene s(gametest::kRevolver, std::string(c.script) + "90 click " + kZoom + "\n");
        s.run(3);
        const auto& zoom = *s.e.find("Main Camera")->getComponent<quindrel::CameraIn>();
        ASSERT_NE(zoom.endPos, zoom.landscapeEndPos) << "the scene zooms to two places";
        s.run(67);
        EXPECT_EQ(engine::mainCamera(s.e)->gameObject().transform().position(),
                  c.turned ? zoom.landscapeEndPos : zoom.endPos);
        s.run(60);
        EXPECT_EQ(engine::mainCamera(s.e)->gameObject().transform().position(), kStart);
    }
}
