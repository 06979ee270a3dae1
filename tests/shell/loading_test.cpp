/*
 * Checks the ways between scenes: a list entry, the way back, the loader button and the back key,
 * and whether the loading overlay accompanies each. Most tests clear the trace just before the
 * request, so that the recorded events and their frame numbers belong to that request alone. The
 * small shell scenes cover single components, while the last two tests repeat the way back in the
 * full gun scenes. One test measures the spinner's speed and direction.
 */
#include <gtest/gtest.h>

#include "engine/app/application.hpp"
#include "engine/ui/scrollbar.hpp"
#include "shell/loading/exit.hpp"
#include "shell/loading/loading_screen.hpp"
#include "shell/loading/start_scene.hpp"
#include "shell/loading/start_scene_cs.hpp"
#include "tests/shell/shell_scene.hpp"
#include "tests/support/gun_scene.hpp"

using shelltest::kGun;
using shelltest::kMenu;
using shelltest::kPlain;
using shelltest::ShellScene;

namespace {

// Gives the frames, in trace order, at which the overlay's canvas was switched to the state `on`;
// an empty result means it never was since the trace was last cleared.
std::vector<long long> overlayFrames(const ShellScene& s, bool on) {
    std::vector<long long> out;
    for (const auto& j : s.events("active"))
        if (j["object"] == "loading/Canvas" && j["value"] == on) out.push_back(j["frame"]);
    return out;
}

}  // namespace

TEST(Loading, AListEntryShowsTheOverlayLoadsAndKeepsTheScrollPositionInTheFrameOfTheRequest) {
    ShellScene s;
    s.load(kMenu);
    s.run(2);
    s.e.trace().clear();
    const long long asked = s.e.frameCount();
    s.component<quindrel::StartSceneCS>("shell")->myLoadLevel(kGun);
    // Checked before any frame runs, because the overlay has to be up by the time `myLoadLevel`
    // returns.
    EXPECT_TRUE(s.e.find("loading")->child("Canvas")->activeSelf()) << "up before the load";
    EXPECT_FLOAT_EQ(s.settings->getFloat("ScrollBar"), 1.0f)
        << "stored at once, the bar at its top";
    auto settings = s.events("setting");
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0]["frame"], asked);
    EXPECT_EQ(s.events("scene")[0]["frame"], asked) << "the same frame as the request";
    s.run();
    EXPECT_EQ(s.e.sceneIndex(), kGun);
    EXPECT_EQ(overlayFrames(s, false), std::vector<long long>{asked + 1})
        << "gone once the load is done";
    int overlays = 0;
    // Both scenes bring a "loading" root, so the duplicate has to go. Roots already marked
    // destroyed are left out of the count.
    for (const auto& root : s.e.roots())
        overlays += !root->destroyed() && root->name() == "loading";
    EXPECT_EQ(overlays, 1) << "the gun scene's copy gave way to the first";
    EXPECT_TRUE(s.e.find("loading")->child("Canvas")) << "the survivor is the menu's";
}

TEST(Loading, TheWayBackShowsTheOverlayAndTheLoaderButtonDoesNot) {
    ShellScene s;
    s.load(kMenu);
    s.load(kGun);
    s.e.trace().clear();
    s.component<quindrel::exit>("way back")->MainMenu();
    EXPECT_TRUE(s.e.find("loading")->child("Canvas")->activeSelf());
    s.run(2);
    EXPECT_EQ(s.e.sceneIndex(), kMenu);
    EXPECT_FALSE(s.e.find("loading")->child("Canvas")->activeSelf());

    // Drops the overlay events of the way back, which would otherwise fail the check that
    // `StartScrene` shows none.
    s.e.trace().clear();
    s.component<quindrel::StartScene>("shell")->StartScrene(kPlain);
    s.run(2);
    EXPECT_EQ(s.e.sceneIndex(), kPlain);
    EXPECT_TRUE(overlayFrames(s, true).empty()) << "no overlay for StartScrene";
}

TEST(Loading, WithoutAScrollBarTheLoadStillHappensAndTheStoredPositionStays) {
    ShellScene s;
    // A value other than the 1.0 a bar at its top would store, so an overwritten position would be
    // noticed.
    s.settings->setFloat("ScrollBar", 0.4f);
    s.load(kPlain);
    s.component<quindrel::StartSceneCS>("shell")->myLoadLevel(kGun);
    s.run();
    EXPECT_EQ(s.e.sceneIndex(), kGun);
    EXPECT_FLOAT_EQ(s.settings->getFloat("ScrollBar"), 0.4f);
}

TEST(Loading, TheBackKeyInTheLoaderSceneQuitsAtOnce) {
    ShellScene s;
    s.load(kMenu);
    s.e.input().pressBack();
    s.run();
    EXPECT_TRUE(s.e.service<engine::Application>().quitRequested());
    EXPECT_EQ(s.events("quit").size(), 1u);
}

// 30 frames are half a second, so 100 degrees a second makes 50.
TEST(Loading, TheSpinnerTurnsAHundredDegreesASecond) {
    ShellScene s;
    s.load(kPlain);
    auto spinner = s.e.find("spinner");
    ASSERT_TRUE(spinner);
    engine::Quat before = spinner->transform().rotation();
    s.run(30);
    float turned = engine::angleBetween(before, spinner->transform().rotation());
    EXPECT_NEAR(turned, 50.0f, 0.05f);
    // `angleBetween` has no sign, so the direction needs this second look: 50 degrees clockwise
    // from zero reads as 310, counterclockwise as 50.
    EXPECT_LT(spinner->transform().eulerAngles().z, 360.0f);
    EXPECT_GT(spinner->transform().eulerAngles().z, 300.0f) << "clockwise seen from the camera";
}

TEST(GunSceneWayBack, TheBackKeyGoesToTheMenuBehindTheOverlay) {
    gametest::GunScene s(gametest::kMenu);
    // Visiting the menu first matters: its overlay is kept and is the one shown on the way back.
    s.run(3);
    s.e.loadScene(gametest::kRevolver);
    s.run(3);
    s.e.trace().clear();
    s.e.input().pressBack();
    s.run(1);
    // One frame after the key the overlay is visible; two frames later the menu is loaded and the
    // overlay is gone again.
    EXPECT_TRUE(s.e.find("loading screen")->child("overlay")->activeSelf()) << "the overlay is up";
    s.run(2);
    EXPECT_EQ(s.e.sceneIndex(), gametest::kMenu);
    EXPECT_FALSE(s.e.find("loading screen")->child("overlay")->activeSelf());
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}

// No menu came before this scene, so there is no kept overlay. Its absence may neither stop the
// load nor log an error.
TEST(GunSceneWayBack, OpenedDirectlyTheBackKeyStillReachesTheMenu) {
    gametest::GunScene s(gametest::kSnub, "20 back\n");
    s.run(25);
    EXPECT_EQ(s.e.sceneIndex(), gametest::kMenu) << "no overlay to show, the way back all the same";
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}
