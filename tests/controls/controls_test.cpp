/*
 * Plays scripted input into whole scenes and checks what the on-screen controls, the options menu
 * and the back key do. A script line gives a frame, an action and its target; a test runs the
 * scene past that frame and then reads objects, stored settings or the recorded events. Some tests
 * click a button or move a pointer directly instead. Frame counts matter: each run must stop after
 * the input it checks and before the next one.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "controls/back_key_click.hpp"
#include "controls/menu_script.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"
#include "tests/support/gun_scene.hpp"
#include "weapons/revolver/prebacaj.hpp"

using gametest::GunScene;
using Frames = std::vector<long long>;

TEST(Controls, BackButtonReturnsToTheFirstScene) {
    GunScene s(gametest::kRevolver, "20 click Canvas/back\n");
    s.run(25);
    auto loads = s.events("scene");
    // An assertion that stops the test, because the lines below index into the list.
    ASSERT_GE(loads.size(), 4u);
    EXPECT_EQ(loads[2]["action"], "load");
    EXPECT_EQ(loads[2]["index"], 0);
    EXPECT_EQ(s.e.sceneIndex(), 0);
}

TEST(Controls, OptionsButtonOpensAndClosesTheMenu) {
    GunScene s(gametest::kSnub, "20 click Canvas/options\n60 click Canvas/options\n");
    // Looks the menu up anew at each use instead of holding on to one handle.
    auto menu = [&] { return s.e.find("Canvas/menu")->getComponent<quindrel::MenuScript>(); };
    s.run(40);
    EXPECT_TRUE(menu()->open());
    EXPECT_TRUE(quindrel::Prebacaj::isOptions);
    EXPECT_EQ(s.e.find("Canvas/menu")->transform().localScale(), engine::Vec3(1, 1, 1))
        << "opened up";
    // Carries the scene from 40 to 80 frames, past the second click at 60.
    s.run(40);
    EXPECT_FALSE(menu()->open());
    EXPECT_FALSE(quindrel::Prebacaj::isOptions);
}

TEST(Controls, MenuTogglesAreUsableWhileTheMenuIsOpen) {
    GunScene s(
        gametest::kRevolver,
        "20 click Canvas/options\n50 click Canvas/menu/Smoke\n52 click Canvas/menu/Vibration\n");
    s.run(60);
    // The fallback of 1 means a setting that was never written fails the check; only a stored 0
    // passes.
    EXPECT_EQ(s.settings().getInt("smoke", 1), 0) << "clicked off";
    EXPECT_EQ(s.settings().getInt("vibrate"), 1);
    auto prebacaj = s.e.findWithTag("ok")->getComponent<quindrel::Prebacaj>();
    EXPECT_FALSE(prebacaj->smokeOn());
    EXPECT_TRUE(prebacaj->vibrateOn());
}

TEST(Controls, ScreenRotationToggleAllowsLandscapeRightAtOnce) {
    GunScene s(
        gametest::kRevolver,
        "10 set Canvas/menu/Screen Rotation true\n20 set Canvas/menu/Screen Rotation false\n");
    // Stops between the two scripted changes, at 10 and 20; the second run goes on to 22.
    s.run(12);
    auto screens = s.events("screen");
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens.back()["autorotateToLandscapeRight"], true);
    EXPECT_EQ(screens.back()["orientation"], "AutoRotation");
    EXPECT_EQ(s.settings().getInt("screen"), 1);
    s.run(10);
    EXPECT_EQ(s.events("screen").back()["autorotateToLandscapeRight"], false);
    EXPECT_EQ(s.settings().getInt("screen"), 0);
}

TEST(Controls, SceneWithoutARevolverStillHasZoomOptionsAndBack) {
    GunScene s(-1);
    s.e.loadSceneFile("tests/controls/fixtures/no_gun.json");
    s.run(3);
    // Neither button has a gun to act on. Nothing is checked here: the test for logged errors at
    // the end covers these clicks.
    for (const char* path : {"Canvas/status/fire button", "Canvas/status/reload button"}) {
        s.e.find(path)->getComponent<engine::Button>()->click();
    }
    s.e.find("Canvas/status/zoom back/zoom")->getComponent<engine::Button>()->click();
    s.run(30);
    EXPECT_EQ(s.label("Canvas/status/zoom back/zoom"), "Zoom Out");
    s.e.find("Canvas/options")->getComponent<engine::Button>()->click();
    EXPECT_TRUE(s.e.find("Canvas/menu")->getComponent<quindrel::MenuScript>()->open());
    EXPECT_FALSE(s.e.find("Canvas/back")) << "hidden behind the open menu (ToOff)";
    // Closing the menu has to come first: while it is open the lookup of the back button yields
    // nothing to click.
    s.e.find("Canvas/options")->getComponent<engine::Button>()->click();
    s.e.find("Canvas/back")->getComponent<engine::Button>()->click();
    s.run(2);
    EXPECT_EQ(s.e.sceneIndex(), 0);
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}

TEST(Controls, TheClosedMenuCannotBeTouchedAtAnyAspect) {
    // Points along the right edge, where a slid-out panel would stick into a wide screen, and
    // the middle of the screen, where the open panel lies.
    for (auto [w, h] : {std::pair{1080, 1920}, std::pair{2400, 1080}, std::pair{2520, 1080},
                        std::pair{1440, 1080}}) {
        std::string script = "2 screen " + std::to_string(w) + " " + std::to_string(h) + "\n";
        int frame = 10;
        // Three taps per height, each lifted one frame after it lands. The next finger goes down
        // in the frame of the last lift: the first row presses at 10, 11 and 12 and lifts at 11,
        // 12 and 13, and the second row starts at 15.
        for (int y = 100; y < h; y += 130, frame += 2)
            for (int x : {w - 10, w / 2, w / 2 + 200}) {
                script += std::to_string(frame) + " down " + std::to_string(x) + " " +
                          std::to_string(y) + "\n";
                script += std::to_string(++frame) + " up\n";
            }
        GunScene s(gametest::kSnub, script);
        s.run(frame + 2);
        // What the start hooks restore is not a player's doing: only later changes count.
        auto later = [&](const char* event) {
            auto f = s.frames(event);
            // The touches start at frame 10, so the cut at 5 drops only what happens before them.
            return std::count_if(f.begin(), f.end(), [](long long at) { return at > 5; });
        };
        EXPECT_EQ(later("setting"), 0) << w << "x" << h << ": a closed menu's control answered";
        EXPECT_EQ(later("control"), 0) << w << "x" << h;
        engine::Rect r =
            s.e.find("Canvas/menu")->getComponent<engine::RectTransform>()->screenRect();
        // The area is zero as soon as either side is, so the check does not depend on how the menu
        // is folded away.
        EXPECT_EQ(r.width * r.height, 0.0f) << w << "x" << h << ": nothing of it is drawn";
    }
}

TEST(Controls, ATouchOnAMenuControlOverTheGunIsTheControlsAlone) {
    // The "Shake to fire" row lies over the hammer.
    GunScene s(gametest::kRevolver,
               "10 click Canvas/options\n40 down 235 1170\n41 up\n60 click Canvas/options\n");
    // Covers the opening at 10, the touch at 40 and the closing at 60, so a reaction of the gun
    // after the menu has gone would show as well.
    s.run(90);
    EXPECT_TRUE(s.frames("sound", "sounds/hammerCockSound").empty())
        << "the hammer did not feel it";
    EXPECT_FALSE(quindrel::Prebacaj::hammerReady);
    EXPECT_EQ(s.settings().getInt("shake"), 1) << "the checkbox did";
    EXPECT_NEAR(s.e.findWithTag("ok")->transform().eulerAngles().z, 0, 1e-3)
        << "the trigger stayed";
}

TEST(Controls, ATriggerPullThatEndsOverAControlStillReleasesTheTrigger) {
    // Down on the trigger, slide onto the fire button, lift there.
    GunScene s(gametest::kRevolver, "30 down tag:ok\n40 move 890 190\n41 up\n");
    // Stops with the finger still on the trigger, before the slide at 40.
    s.run(38);
    EXPECT_GT(std::abs(s.e.findWithTag("ok")->transform().eulerAngles().z - 360), 1) << "pulled";
    s.run(30);
    // Measured as an angle between rotations, because a trigger at rest may read as 0 or as nearly
    // 360 degrees.
    EXPECT_NEAR(
        engine::angleBetween(s.e.findWithTag("ok")->transform().rotation(), engine::identityQuat()),
        0, 1e-3)
        << "released where the finger lifted";
    EXPECT_EQ(s.shots().size(), 1u) << "one shot, none from the button";
}

TEST(Controls, TheBackKeyClosesTheOptionsBeforeItLeavesTheGun) {
    // The order of closing must hold in each gun scene from the first index to the last, so the
    // whole script is played anew for every one.
    for (int gun = gametest::kRevolver; gun <= gametest::kHunter; ++gun) {
        GunScene s(gun, "20 click Canvas/options\n60 back\n100 back\n");
        auto menu = [&] { return s.e.find("Canvas/menu")->getComponent<quindrel::MenuScript>(); };
        // Halts one frame before the first back key, to make sure that there is an open menu for
        // it to close.
        s.runTo(59);
        ASSERT_TRUE(menu()->open()) << gun;
        s.runTo(61);
        EXPECT_FALSE(menu()->open()) << gun;
        EXPECT_FALSE(quindrel::Prebacaj::isOptions);
        EXPECT_FALSE(s.e.isLoadingScene()) << gun << ": still in the gun scene";
        s.runTo(103);
        EXPECT_EQ(s.e.sceneIndex(), gametest::kMenu) << gun << ": nothing open, it leaves";
    }
    // A back key that knows no menu goes the way of its button whatever is open.
    GunScene s(gametest::kRevolver, "20 click Canvas/options\n60 back\n");
    s.run(2);
    // Emptying the handle cuts the link between key and menu. The two frames before it let the
    // scene come up, and the key at 60 is still far off.
    s.e.find("Canvas/back key")->getComponent<quindrel::BackKeyClick>()->menu = {};
    s.runTo(63);
    EXPECT_EQ(s.e.sceneIndex(), gametest::kMenu);
}

TEST(Controls, ATapOnTheSlowMotionTrackPutsTheHandleThereAndADragCarriesIt) {
    GunScene s(gametest::kRevolver, "20 click Canvas/options\n");
    s.run(50);
    engine::GameObject& slider = *s.e.find("Canvas/menu/slider");
    const engine::Rect track = engine::layoutOf(slider).rect;
    // Turns a share of the track's length into a screen point at half its height, so the taps
    // follow the slider wherever the layout puts it.
    auto at = [&](float along) {
        return engine::Vec2(track.x + track.width * along, track.y + track.height / 2);
    };
    auto handle = [&] {
        return slider.child("Handle")->getComponent<engine::RectTransform>()->anchorMin().x;
    };
    auto value = [&] { return slider.getComponent<engine::Slider>()->value(); };
    for (float along : {0.25f, 0.9f, 0.05f}) {  // a tap: down, then up in the next frame
        // The same pointer number, 7, is used for down, move and up, which makes them one finger's
        // gesture.
        s.e.input().pointerDown(7, at(along));
        s.run(1);
        s.e.input().pointerUp(7, at(along));
        s.run(1);
        // The slider runs from 1 to 4 along the track: a tap at 0.25 gives 1.75, one at 0.9 gives
        // 3.7 and one at 0.05 gives 1.15.
        EXPECT_NEAR(value(), 1 + 3 * along, 1e-4) << along;
        EXPECT_NEAR(handle(), along, 1e-4) << along;
    }
    s.e.input().pointerDown(7, at(0.5f));
    s.run(1);
    // The finger goes down at the middle and moves on without lifting, so the value must reach 1 +
    // 3 * 0.75 = 3.25 during the drag.
    s.e.input().pointerMove(7, at(0.75f));
    s.run(1);
    EXPECT_NEAR(value(), 3.25f, 1e-4) << "carried by the finger";
    s.e.input().pointerUp(7, at(0.75f));
    s.run(1);
    // The stored setting is read after the lift and must match the value the drag ended on.
    EXPECT_NEAR(s.settings().getFloat("slider"), 3.25f, 1e-4);
}
