/*
 * Plays touch scripts against the launcher scene and checks, frame by frame, how loading, firing,
 * the explosion and the ammunition tray follow one another. A script line starts with the frame of
 * its touch; run advances by a number of frames, runTo goes to a given one, and the helpers then
 * read recorded events or live objects. At 60 frames a second the 0.8 s from fire touch to
 * explosion are 48 frames, so a touch at 60 gives the 108 found in several expectations.
 * Prebacaj::isOptions, the input block, is static and so not tied to one scene.
 */
#include "weapons/launcher/launcher.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "engine/animation/animation.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "tests/support/gun_scene.hpp"
#include "weapons/zoom/camera_in.hpp"

using gametest::GunScene;
using gametest::kLauncher;
using Frames = std::vector<long long>;

namespace {

// Loads a shell at frame 20. Scripts append their own touches to it, which needs the std::string
// around it, since two char pointers cannot be added.
const char* kLoad = "20 tap launcher ammo/grenade via camera options\n";
// The target touched to load. It is hidden while a shell is in and shown again after the shot, so
// its active events mark both ends of the cycle.
const char* kTarget = "launcher ammo/grenade";

quindrel::Launcher& launcher(GunScene& s) {
    return *s.e.find("launcher gun/receiver")->getComponent<quindrel::Launcher>();
}
// Gives the local position, which compares directly with the two heights below. The object is
// found by its tag, so this does not suit a scene where the tag is erased.
engine::Vec3 tray(GunScene& s) {
    return s.e.findWithTag("launcher ammo")->transform().localPosition();
}
constexpr float kTrayRest = 1.9f;
constexpr float kTrayRaised = 1.9f + 8;  // kolikoGore 8: up and out of view
// Keeps only events whose action is play and whose clip matches. The frames stay in the order of
// the events, and an empty result means the clip did not start.
Frames clipPlays(GunScene& s, const std::string& object, const std::string& clip) {
    Frames out;
    for (const auto& j : s.events("clip", object))
        if (j["action"] == "play" && j["clip"] == clip) out.push_back(j["frame"].get<long long>());
    return out;
}
// The fireball stands for the whole explosion; the first test checks that smoke and debris start
// in the same frame.
Frames explosions(GunScene& s) {
    return s.frames("particles", "explosion/fireball", "action", "play");
}

}  // namespace

TEST(Launcher, LoadFireImpactAndTheTargetsReturn) {
    GunScene s(kLauncher, std::string(kLoad) + "60 tap launcher gun/receiver\n");
    // 0.3 s are 18 frames, so by 19 the tray has arrived and the touch at 20 finds the target in
    // place.
    s.run(19);
    EXPECT_FLOAT_EQ(tray(s).y, kTrayRest) << "slid into view over the first 0.3 s";
    s.run(1);
    EXPECT_EQ(clipPlays(s, "grenade shell", "launcherAmmoIn"), Frames{20});
    EXPECT_EQ(s.frames("active", kTarget, "value", false), Frames{20})
        << "hidden while a shell is loaded";
    // Ends the test here if there is no shell, since the lines below read through it. Only x and y
    // are compared with the receiver's point; depth is left open.
    ASSERT_TRUE(launcher(s).shell());
    const engine::Vec3 point = s.e.find("launcher gun/receiver/point")->transform().position();
    const engine::Vec3 at = launcher(s).shell()->transform().position();
    EXPECT_NEAR(at.x, point.x, 1e-5);
    EXPECT_NEAR(at.y, point.y, 1e-5);
    // 107 is the last frame with the shell in flight: 60 + 48 = 108 removes it and starts the
    // explosion.
    s.runTo(107);
    EXPECT_EQ(clipPlays(s, "Main Camera", "LauncherFire"), Frames{60});
    EXPECT_EQ(clipPlays(s, "grenade shell", "ammo fire"), Frames{60});
    ASSERT_TRUE(launcher(s).shell()) << "in flight until 0.8 s after the touch";
    s.run(1);
    EXPECT_FALSE(launcher(s).shell()) << "removed 0.8 s (48 frames) after the touch";
    for (const char* e : {"explosion/fireball", "explosion/smoke", "explosion/debris"})
        EXPECT_EQ(s.frames("particles", e, "action", "play"), Frames{108}) << e;
    EXPECT_FALSE(launcher(s).loaded());
    s.runTo(200);
    Frames back = s.frames("active", kTarget, "value", true);
    ASSERT_EQ(back.size(), 1u);
    // "LauncherFire" (1.2 s) is still playing 0.8 clip seconds in, so the target waits 0.8 s more.
    EXPECT_NEAR(back[0], 108 + 48, 1);
    EXPECT_FLOAT_EQ(tray(s).y, kTrayRaised) << "a shot raises the tray until the pump is worked";
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}

// 0.5 s are 30 frames, so a clip begun at 60 ends at 90, before the explosion. The explosion
// itself stays at 108, because the flight time does not come from the clip's length.
TEST(Launcher, EndedFireClipAddsNoWait) {
    // The time of a clip that has ended reads 0: with a "LauncherFire" shorter than 0.8 s the
    // target comes back with the explosion.
    GunScene s(kLauncher, std::string(kLoad) + "60 tap launcher gun/receiver\n");
    s.run(5);
    auto shortClip = std::make_shared<engine::AnimationClip>();
    shortClip->name = "LauncherFire";
    shortClip->length = 0.5f;
    // Added under the name the shot plays, and before the first touch, so the launch at 60 uses
    // this clip.
    engine::mainCamera(s.e)->gameObject().getComponent<engine::Animation>()->addClip(shortClip);
    s.run(150);
    ASSERT_EQ(explosions(s), Frames{108});
    Frames back = s.frames("active", kTarget, "value", true);
    ASSERT_EQ(back.size(), 1u);
    // One frame of slack is allowed; the scene's own clip would put the return about 48 frames
    // after the explosion.
    EXPECT_LE(back[0] - 108, 1);
}

TEST(Launcher, FireTouchesThatDoNothingAndOneDuringLoading) {
    // The fired list holds the frames in which the camera's fire clip must start; blocked raises
    // the input block and is false unless a row gives it.
    struct Case {
        const char* what;
        std::string script;
        Frames fired;
        bool blocked = false;
    };
    // Loading from the touch at 20 lasts 18 frames, up to 38, so the touch at 25 falls inside it.
    const Case cases[] = {
        {"nothing loaded",
         "30 tap launcher gun/receiver\n40 tap launcher gun/receiver/trigger\n",
         {}},
        {"during the 0.3 s of loading: fires at once",
         std::string(kLoad) + "25 tap launcher gun/receiver/trigger\n",
         {25}},
        {"under the input block", std::string(kLoad) + "60 tap launcher gun/receiver\n", {}, true},
    };
    for (const Case& c : cases) {
        GunScene s(kLauncher, c.script);
        s.run(5);
        // Written for each case, so a value left by an earlier one cannot decide this one. At
        // frame 5 it comes before both touches of the blocked case, the load at 20 and the fire at
        // 60.
        quindrel::Prebacaj::isOptions = c.blocked;
        s.run(115);
        EXPECT_EQ(clipPlays(s, "Main Camera", "LauncherFire"), c.fired) << c.what;
        EXPECT_FALSE(s.errorsLogged()) << c.what << ": " << s.logs();
    }
}

// The shell flies from 60 to 108, so 80 is in mid-flight and 107 the last frame before the
// explosion. A second shot accepted at either would explode at 128 or 155, well within the 260
// frames run.
TEST(Launcher, SecondFireTouchWhileTheShellFliesIsRefused) {
    GunScene s(kLauncher, std::string(kLoad) +
                              "60 tap launcher gun/receiver\n80 tap launcher gun/receiver/trigger\n"
                              "107 tap launcher gun/receiver\n");
    s.run(260);
    EXPECT_EQ(clipPlays(s, "Main Camera", "LauncherFire"), Frames{60});
    EXPECT_EQ(clipPlays(s, "grenade shell", "ammo fire"), Frames{60});
    EXPECT_EQ(explosions(s), Frames{108});
    EXPECT_EQ(s.frames("active", kTarget, "value", true).size(), 1u);
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}

// With the slider at 2, a wait of 0.8 s becomes 1.6 s, or 96 frames, and speeds become 1 / 2 =
// 0.5. The shot at 60 then explodes at 156 and the target returns near 252.
TEST(Launcher, SlowMotionDoublesWaitsAndHalvesSpeeds) {
    GunScene s(kLauncher, "5 set Canvas/menu/slider 2\n" + std::string(kLoad) +
                              "60 tap launcher gun/receiver\n");
    s.run(300);
    // Gives the speed of the first start, or 0 when the clip did not start, which then fails the
    // check for 0.5.
    auto speedOf = [&](const std::string& object, const std::string& clip) {
        for (const auto& j : s.events("clip", object))
            if (j["action"] == "play" && j["clip"] == clip) return j["speed"].get<double>();
        return 0.0;
    };
    EXPECT_DOUBLE_EQ(speedOf("Main Camera", "LauncherFire"), 0.5);
    EXPECT_DOUBLE_EQ(speedOf("grenade shell", "ammo fire"), 0.5);
    EXPECT_EQ(explosions(s), Frames{60 + 96}) << "1.6 s after the touch";
    EXPECT_DOUBLE_EQ(s.events("particles", "explosion/debris").front()["speed"].get<double>(), 0.5);
    Frames back = s.frames("active", kTarget, "value", true);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_NEAR(back[0], 156 + 96, 1);
}

TEST(Launcher, AmmunitionFollowsTheBodyAlsoUnderTheInputBlock) {
    // The pump slides the body (tag "launcher") off its rest x and back.
    GunScene s(kLauncher, "30 tap launcher gun/barrel\n80 tap launcher gun/barrel\n");
    s.run(60);
    EXPECT_FLOAT_EQ(tray(s).y, kTrayRaised) << "the body left its rest x";
    s.run(80);
    EXPECT_FLOAT_EQ(tray(s).y, kTrayRest) << "and came back";
    // With input blocked the body is moved directly, so the check does not depend on a touch
    // getting through. Its rest x is 0.5, and 0.9 is off it.
    quindrel::Prebacaj::isOptions = true;
    s.e.findWithTag("launcher")->transform().setLocalPosition({0.9f, 0.12f, 0});
    s.run(30);
    EXPECT_FLOAT_EQ(tray(s).y, kTrayRaised);
    s.e.findWithTag("launcher")->transform().setLocalPosition({0.5f, 0.12f, 0});
    s.run(30);
    EXPECT_FLOAT_EQ(tray(s).y, kTrayRest);
}

// The calls alternate: the first raises the tray, the second lowers it, the third raises it again
// and leaves it up. The same moves between 0.9 and 0.5 raise and lower the tray in the test above;
// here they must leave it where it is.
TEST(Launcher, ShowHideGrenadeTogglesAndStopsTheRaise) {
    GunScene s(kLauncher);
    s.run(30);
    launcher(s).ShowHideGrenade(0.5f);
    s.run(40);
    EXPECT_FLOAT_EQ(tray(s).y, kTrayRaised);
    launcher(s).ShowHideGrenade(0.5f);
    s.run(40);
    EXPECT_FLOAT_EQ(tray(s).y, kTrayRest);
    launcher(s).ShowHideGrenade(0.1f);  // isInView: a departure of the body no longer raises
    s.run(10);
    s.e.findWithTag("launcher")->transform().setLocalPosition({0.9f, 0.12f, 0});
    s.run(30);
    EXPECT_FLOAT_EQ(tray(s).y, kTrayRaised) << "raised by the call, not by the departure";
    s.e.findWithTag("launcher")->transform().setLocalPosition({0.5f, 0.12f, 0});
    s.run(30);
    EXPECT_FLOAT_EQ(tray(s).y, kTrayRaised)
        << "the departure was not seen, so the return lowers nothing";
}

TEST(Launcher, ZoomAndLaunchShareTheCamera) {
    // The launch turns the camera (a kick); the zoom moves and sizes it: neither undoes the other.
    for (bool zoomFirst : {false, true}) {
        // The zoom comes either at 10, before the shot, or at 62, two frames into the 1.2 s fire
        // clip. The line for frame 10 stands after the one for frame 20, so the order of lines is
        // not the order of frames.
        std::string script =
            std::string(kLoad) + (zoomFirst ? "10 click Canvas/status/zoom back/zoom\n"
                                              "60 tap launcher gun/receiver\n"
                                            : "60 tap launcher gun/receiver\n"
                                              "62 click Canvas/status/zoom back/zoom\n");
        GunScene s(kLauncher, script);
        s.run(70);
        EXPECT_NE(engine::mainCamera(s.e)->gameObject().transform().localRotation(),
                  engine::identityQuat())
            << "the kick is on";
        s.run(230);  // the launch's clip (the kick, the look up at the explosion) is over
        engine::Camera& camera = *engine::mainCamera(s.e);
        EXPECT_FLOAT_EQ(camera.orthographicSize, 0.64f) << zoomFirst;
        EXPECT_EQ(camera.gameObject().transform().position(),
                  camera.gameObject().getComponent<quindrel::CameraIn>()->endPos)
            << zoomFirst;
        EXPECT_EQ(camera.gameObject().transform().localRotation(), engine::identityQuat())
            << zoomFirst;
        EXPECT_EQ(explosions(s), Frames{108}) << zoomFirst;
    }
}

// The pump touches at 200 and 240 take the body off its rest and back, which lowers the tray that
// the first shot raised, so the target can be touched at 300. The second shot at 340 would explode
// at 388, but the scene is left at 350; running on to 420 shows that nothing of it goes off late.
TEST(Launcher, ReloadingAfterTheShellIsGoneAndTheSceneLeftMidShot) {
    GunScene s(kLauncher, std::string(kLoad) +
                              "60 tap launcher gun/receiver\n"
                              "200 tap launcher gun/barrel\n240 tap launcher gun/barrel\n"
                              "300 tap launcher ammo/grenade via camera options\n"
                              "340 tap launcher gun/receiver\n350 click Canvas/back\n");
    s.run(420);
    EXPECT_EQ(clipPlays(s, "grenade shell", "launcherAmmoIn"), (Frames{20, 300}))
        << "the pump brought it back";
    EXPECT_EQ(clipPlays(s, "Main Camera", "LauncherFire"), (Frames{60, 340}));
    EXPECT_EQ(explosions(s), Frames{108}) << "the second shot ended with its scene";
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}

TEST(Launcher, WithoutTheAmmunitionObjectItStillLoadsAndFires) {
    std::string file = GunScene::editedScene(
        kLauncher, [](auto& doc) { GunScene::objectIn(doc, "launcher ammo").erase("tag"); });
    // The -1 stands in place of a scene number, and the edited file is loaded next; the script
    // runs against that scene.
    GunScene s(-1, std::string(kLoad) + "60 tap launcher gun/receiver\n");
    s.e.loadSceneFile(file);
    s.run(200);
    EXPECT_EQ(explosions(s), Frames{108});
    EXPECT_EQ(s.frames("active", kTarget, "value", true).size(), 1u);
    EXPECT_EQ(s.events("log").size(), 1u)
        << "one warning at the start, nothing every frame: " << s.logs();
}

TEST(Launcher, RevolverButtonsAreLeftOut) {
    // The controller is there for its shared fields; its fire and reload would shoot a revolver
    // round and refill the count, so neither button can be pressed in this scene.
    GunScene s(kLauncher,
               "30 click Canvas/status/fire button\n40 click Canvas/status/reload button\n");
    s.run(300);
    EXPECT_FALSE(s.e.findWithTag("ok")->getComponent<engine::Collider>()) << "nothing to touch";
    // The count alone could hide a shot followed by a refill, so the clips of "parts" and the fire
    // and hammer sounds are checked as well.
    EXPECT_EQ(quindrel::Prebacaj::countt, 1);
    EXPECT_TRUE(s.events("clip", "parts").empty());
    EXPECT_TRUE(s.events("sound", "sounds/fire").empty());
    EXPECT_TRUE(s.events("sound", "sounds/hammerAttackSound").empty());
    EXPECT_FALSE(s.e.findWithTag("ok")->getComponent<quindrel::Prebacaj>()->reloading());
}
