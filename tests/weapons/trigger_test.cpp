/*
 * Checks how the trigger moves under a finger and for the fire button, by reading its angle or its
 * position at chosen frames before, during and after the pull. The revolver's trigger turns by -25
 * degrees; the snub's slides by 0.18 along x.
 */
#include <gtest/gtest.h>

#include "tests/support/gun_scene.hpp"

using gametest::GunScene;

namespace {
float triggerAngle(GunScene& s) {
    // Turns the engine's 0 to 360 into a signed angle, so that a pull reads as -25 instead of 335.
    float z = s.e.findWithTag("ok")->transform().eulerAngles().z;
    return z > 180 ? z - 360 : z;
}
float triggerX(GunScene& s) {
    return s.e.findWithTag("ok")->transform().localPosition().x;
}
}  // namespace

TEST(Trigger, FollowsATouchThatBeganOnIt) {
    GunScene s(gametest::kRevolver, "30 down tag:ok\n50 up\n");
    s.run(36);
    EXPECT_NEAR(triggerAngle(s), -25, 0.01) << "pulled 0.07 s after the touch began";
    // Frame 49, the last one before the finger lifts at 50.
    s.run(13);
    EXPECT_NEAR(triggerAngle(s), -25, 0.01) << "held while the finger rests";
    // Frame 58; 0.1 s is 6 frames, so the release is over by 56.
    s.run(9);
    EXPECT_NEAR(triggerAngle(s), 0, 0.01) << "released 0.1 s after the touch ended";
}

TEST(Trigger, ATouchThatBeginsElsewhereNeitherPullsNorFires) {
    GunScene s(gametest::kRevolver, "30 down 100 100\n31 move 400 1500\n32 move 300 1200\n40 up\n");
    s.run(60);
    EXPECT_NEAR(triggerAngle(s), 0, 0.01);
    EXPECT_TRUE(s.shots().empty());
}

TEST(Trigger, FireButtonPullsAndReleasesOnce) {
    struct Case {
        int scene;
        bool slides;
    } cases[] = {{gametest::kRevolver, false}, {gametest::kSnub, true}};
    for (const Case& c : cases) {
        GunScene s(c.scene, "30 click Canvas/status/fire button\n");
        s.run(29);
        // Read at 29, one frame before the click, as the reference for both the pull and the
        // return.
        float rest = triggerX(s);
        s.run(6);
        if (c.slides)
            EXPECT_NEAR(triggerX(s), rest - 0.18f, 1e-4)
                << "a sliding trigger slides for the button";
        else
            EXPECT_NEAR(triggerAngle(s), -25, 0.01);
        s.run(30);
        EXPECT_NEAR(triggerAngle(s), 0, 0.01);
        EXPECT_NEAR(triggerX(s), rest, 1e-4);
        EXPECT_EQ(s.shots().size(), 1u);
    }
}

TEST(Trigger, SlidingTriggerSlidesUnderTheFinger) {
    GunScene s(gametest::kSnub, "30 down tag:ok\n40 up\n");
    s.run(29);
    float rest = triggerX(s);
    s.run(5);
    EXPECT_NEAR(triggerX(s), rest - 0.18f, 1e-4);
    s.run(20);
    EXPECT_NEAR(triggerX(s), rest, 1e-4);
}
