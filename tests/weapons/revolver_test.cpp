/*
 * Plays scripted touches, clicks, option changes and accelerations into the revolver scenes and
 * checks the frames in which sounds, shots, clips and label texts appear in the trace. A pull on
 * the gun with a hammer cocks for 12 frames, lets the hammer fall for 5 and then fires; a hammer
 * cocked by touch beforehand leaves only the fall. A reload and the options menu block firing
 * independently, and several tests overlap them with a shot or with each other. Part of the state
 * lives in static members of Prebacaj, so the tests read it without an instance and it can outlast
 * a scene.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/effects/camera_blur.hpp"
#include "engine/storage/sqlite_settings.hpp"
#include "tests/support/gun_scene.hpp"
#include "weapons/revolver/prebacaj.hpp"

using gametest::GunScene;
using gametest::kRevolver;
using gametest::kSnub;
using quindrel::Prebacaj;
using Frames = std::vector<long long>;

namespace {
const char* kCock = "sounds/hammerCockSound";
// The same sound marks the hammer's fall and the click of an empty gun, so an empty pull adds two
// frames to this list.
const char* kFall = "sounds/hammerAttackSound";
const char* kFire = "sounds/fire";
}  // namespace

TEST(Revolver, OneTapGivesOneShotAfterCockingAndFall) {
    // Other tests build on this timing: 0.2 s of cocking is 12 frames, 30 to 42, and the fall
    // takes 5 more, so at normal speed a pull in frame N fires in N + 17.
    GunScene s(kRevolver, "30 tap tag:ok\n");
    s.run(90);
    EXPECT_EQ(s.frames("sound", kCock), Frames{30}) << "cocking in the frame of the touch";
    EXPECT_EQ(s.frames("sound", kFall), Frames{42}) << "the fall 0.2 s later";
    EXPECT_EQ(s.shots(), Frames{47}) << "the shot when the fall is over";
    EXPECT_EQ(s.frames("sound", kFire, "how", "oneshot"), Frames{47});
    EXPECT_EQ(s.frames("particles", "muzzle flash/flash", "action", "play"), Frames{47});
    EXPECT_EQ(s.frames("particles", "muzzle flash/smoke", "action", "play"), Frames{47});
    EXPECT_EQ(s.frames("animator", "parts/pivot/lrc1_bure", "state", "lrcbure1"), Frames{30});
    // The indicators are numbered from 0, so the first of six shots hides round 5.
    EXPECT_EQ(s.frames("renderer", "round indicators/round 5", "enabled", false), Frames{47});
    EXPECT_EQ(s.label(), "x 5");
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}

TEST(Revolver, TapInTheVeryFirstFrameDoesNothing) {
    GunScene s(kRevolver, "1 tap tag:ok\n");
    s.run(60);
    EXPECT_TRUE(s.frames("sound", kCock).empty());
    EXPECT_TRUE(s.shots().empty());
}

TEST(Revolver, TriggerAndFireButtonInOneFrameGiveOneShot) {
    for (int scene : {kRevolver, kSnub}) {
        // The button's click lands at 31. By then the revolver is still cocking, but the snub has
        // already fired at 30, and even there the click must not give a second shot.
        GunScene s(scene, "30 tap tag:ok\n30 click Canvas/status/fire button\n");
        s.run(90);
        EXPECT_EQ(s.shots().size(), 1u) << "scene " << scene;
    }
}

TEST(Revolver, EmptyGunOnlyClicks) {
    std::string script;
    // The pulls are 30 frames apart, more than the 17 a shot takes, so none is lost to the one
    // before. The sixth fires at 180 + 17 = 197 and empties the gun, and the seventh comes at 210.
    for (int i = 1; i <= 7; ++i) script += std::to_string(i * 30) + " tap tag:ok\n";
    GunScene s(kRevolver, script);
    s.run(260);
    EXPECT_EQ(s.shots().size(), 6u);
    EXPECT_EQ(s.label(), "x 0");
    // The seventh pull cocks, drops the hammer and clicks: the attack sound twice, no shot.
    EXPECT_EQ(s.frames("sound", kCock).back(), 210);
    Frames falls = s.frames("sound", kFall);
    ASSERT_GE(falls.size(), 2u);
    EXPECT_EQ(falls[falls.size() - 2], 222);
    EXPECT_EQ(falls.back(), 227);
    EXPECT_EQ(s.events("text", "Canvas/status/Text").back()["frame"], 197)
        << "the label stays at x 0";
}

TEST(Revolver, ReloadRefillsAfterTwoAndAHalfSecondsAndBlocksUntilFour) {
    // The press at 100 lands at 101. The rounds are back 150 frames later, at 251, and the gun
    // refuses pulls for 240 frames, up to and including 341. The pull at 345 is accepted and fires
    // at 362.
    GunScene s(kRevolver,
               "30 tap tag:ok\n60 tap tag:ok\n"
               "100 click Canvas/status/reload button\n150 click Canvas/status/reload button\n"
               "200 tap tag:ok\n341 tap tag:ok\n345 tap tag:ok\n");
    s.run(400);
    // A click is a press and a release: it lands in the frame after the script's.
    EXPECT_EQ(s.frames("clip", "parts", "clip", "rev reload"), Frames{101})
        << "the second press is ignored";
    auto texts = s.events("text", "Canvas/status/Text");
    // Two shots write x 5 and x 4, and x 4 stands at index 2, so the trace holds one label write
    // from before the first shot and the refill is index 3.
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[2]["text"], "x 4");
    EXPECT_EQ(texts[3]["frame"], 251) << "2.5 s after the press";
    EXPECT_EQ(texts[3]["text"], "x 6") << "the gun takes as many rounds as it holds";
    EXPECT_EQ(s.frames("sound", kCock), (Frames{30, 60, 345}))
        << "refused at 200 and at 341, the 4 s frame";
    EXPECT_EQ(s.shots(), (Frames{47, 77, 362}));
    // The reload clip's events: chamber, shells, rounds back, chamber closed.
    EXPECT_EQ(s.frames("sound", "sounds/rev open chamber").size(), 1u);
    EXPECT_EQ(s.frames("sound", "sounds/bullet in").size(), 6u) << "one a round";
    EXPECT_EQ(s.frames("sound", "sounds/rev close chamber").size(), 1u);
    EXPECT_EQ(s.frames("renderer", "round indicators/round 5", "enabled", true).size(), 1u);
    EXPECT_EQ(s.frames("renderer", "round indicators/round 4", "enabled", true).size(), 1u);
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}

TEST(Revolver, ShellsSoundWhenTheyHitTheFloor) {
    GunScene s(kRevolver, "30 tap tag:ok\n60 click Canvas/status/reload button\n");
    s.run(330);
    auto shells = s.events("sound");
    int first = 0, second = 0;
    for (const auto& j : shells) {
        // A comparison adds 0 or 1, so the sums count each sound. Alternating from shell 1, an odd
        // number of hits leaves the first ahead by one.
        first += j["object"] == "sounds/shell 1";
        second += j["object"] == "sounds/shell 2";
    }
    EXPECT_GT(first, 0);
    EXPECT_GE(first, second);
    EXPECT_LE(first - second, 1) << "the two shell sounds alternate";
}

TEST(Revolver, SlowMotionHalvesSpeedAndPitchAndDoublesTheInterval) {
    GunScene s(kRevolver, "10 set Canvas/menu/slider 2\n40 tap tag:ok\n");
    s.run(100);
    auto clip = s.events("clip", "parts");
    ASSERT_EQ(clip.size(), 1u);
    EXPECT_FLOAT_EQ(clip[0]["speed"].get<float>(), 0.5f);
    auto fire = s.events("sound", kFire);
    ASSERT_EQ(fire.size(), 1u);
    EXPECT_FLOAT_EQ(fire[0]["pitch"].get<float>(), 0.5f);
    auto smoke = s.events("particles", "muzzle flash/smoke");
    ASSERT_EQ(smoke.size(), 1u);
    EXPECT_FLOAT_EQ(smoke[0]["speed"].get<float>(), 1.0f);
    EXPECT_NEAR(Prebacaj::delayedTime, 0.15f, 1e-6);
    // The option is stored as the slider's position, 2, not as the speed of 0.5 that follows from
    // it.
    EXPECT_EQ(s.settings().getFloat("slider"), 2.0f);
}

TEST(Revolver, UnlimitedAmmunitionKeepsTheCount) {
    GunScene s(kRevolver, "10 set Canvas/menu/Unlimited true\n30 tap tag:ok\n60 tap tag:ok\n");
    s.run(100);
    EXPECT_EQ(s.shots().size(), 2u);
    EXPECT_EQ(s.label(), "x 6");
    // With the count held at six, both shots hide round 5. The second finds it hidden already and
    // adds no event, and round 4 is never reached.
    EXPECT_EQ(s.frames("renderer", "round indicators/round 5", "enabled", false).size(), 1u)
        << "the same indicator, hidden again";
    EXPECT_TRUE(s.frames("renderer", "round indicators/round 4").empty());
    EXPECT_EQ(s.settings().getInt("ammo"), 1);
}

TEST(Revolver, OptionsComeBackFromTheSettingsStoreOnTheNextRun) {
    auto file = (std::filesystem::path(::testing::TempDir()) / "quindrel-options.db").string();
    // A database left behind by a run that stopped early would bring its own options in, so it
    // goes before the first scene opens it.
    std::filesystem::remove(file);
    auto sqlite = [&](engine::Engine& e) {
        return std::make_unique<engine::SqliteSettings>(e, file);
    };
    {
        // The enclosing block ends the first scene before the second opens the same file, so what
        // the second scene's toggles show has come through the database.
        GunScene s(kRevolver,
                   "10 set Canvas/menu/Unlimited true\n11 set Canvas/menu/Smoke false\n"
                   "12 set Canvas/menu/Shake true\n13 set Canvas/menu/slider 3\n",
                   sqlite);
        s.run(20);
    }
    GunScene next(kRevolver, "", sqlite);
    next.run(5);
    EXPECT_TRUE(Prebacaj::ammo);
    EXPECT_TRUE(Prebacaj::shake);
    EXPECT_FLOAT_EQ(Prebacaj::slider->value(), 3.0f);
    EXPECT_FALSE(next.e.find("Canvas/menu/Smoke")->getComponent<engine::Toggle>()->isOn());
    EXPECT_TRUE(next.e.find("Canvas/menu/Unlimited")->getComponent<engine::Toggle>()->isOn());
    EXPECT_FALSE(next.e.find("Canvas/menu/Vibration")->getComponent<engine::Toggle>()->isOn());
    std::filesystem::remove(file);
}

TEST(Revolver, FirstRunDefaults) {
    GunScene s(kRevolver);
    s.run(3);
    EXPECT_FALSE(Prebacaj::ammo);
    EXPECT_FALSE(Prebacaj::shake);
    EXPECT_TRUE(s.e.find("Canvas/menu/Smoke")->getComponent<engine::Toggle>()->isOn());
    EXPECT_FLOAT_EQ(Prebacaj::slider->value(), 1.0f) << "0 clamped into the slider's range";
}

TEST(Revolver, StoredValueOtherThanOneReadsAsOffAndIsOverwritten) {
    GunScene s(kRevolver, "10 set Canvas/menu/Shake true\n");
    // The 2 has to be in the store before the first frame, because the scene reads its options as
    // it starts. Only 1 counts as on; switching the toggle on at 10 then writes 1 over the 2.
    s.settings().setInt("shake", 2);
    s.run(5);
    EXPECT_FALSE(Prebacaj::shake);
    s.run(10);
    EXPECT_EQ(s.settings().getInt("shake"), 1);
}

TEST(Revolver, OpenMenuBlocksEveryWayOfFiring) {
    // Shake is switched on first, so that the jolt at 60 would fire if the menu did not block it.
    // The menu is open from 21 to 101, and the pull at 130 fires as usual at 147.
    GunScene s(
        kRevolver,
        "5 set Canvas/menu/Shake true\n"
        "20 click Canvas/options\n"
        "40 tap tag:ok\n50 click Canvas/status/fire button\n60 accel 0 3 0\n61 accel 0 -1 0\n"
        "100 click Canvas/options\n130 tap tag:ok\n");
    s.run(180);
    EXPECT_EQ(s.shots(), Frames{147});
    EXPECT_EQ(s.frames("clip", "Canvas/menu", "clip", "menu open"), Frames{21});
    EXPECT_EQ(s.frames("clip", "Canvas/menu", "clip", "menu close"), Frames{101});
    EXPECT_EQ(s.frames("active", "round indicators", "value", false), Frames{21}) << "ToOff hidden";
    EXPECT_EQ(s.frames("active", "round indicators", "value", true), Frames{101});
    EXPECT_EQ(s.frames("active", "Canvas/back", "value", false), Frames{21});
    EXPECT_EQ(s.frames("enabled", "Main Camera", "value", true), Frames{21})
        << "blur on with the clip";
    EXPECT_EQ(s.frames("enabled", "Main Camera", "value", false), Frames{101});
}

TEST(Revolver, ClosingTheMenuDuringAReloadGivesInputBackButTheOpenGunDoesNotFire) {
    // The reload runs from 21 to 261 and the menu is open from 31 to 61, so the pull at 80 meets
    // only the reload's block and the one at 265 meets neither. A false isOptions therefore does
    // not mean that the gun is ready to fire.
    GunScene s(
        kRevolver,
        "20 click Canvas/status/reload button\n30 click Canvas/options\n60 click Canvas/options\n"
        "80 tap tag:ok\n265 tap tag:ok\n");
    s.run(61);
    EXPECT_FALSE(Prebacaj::isOptions) << "input is back for the other mechanisms";
    s.run(250);
    EXPECT_EQ(s.frames("sound", kCock), Frames{265}) << "no shot while the reload runs";
    EXPECT_EQ(s.shots().size(), 1u);
}

TEST(Revolver, HammerMovementEndingWhileTheMenuIsOpenKeepsTheBlock) {
    // The hammer is touched at 20 and the menu opens at 21 + 2 = 23, within the 12 frames of
    // cocking. The end of that movement may set hammerReady, but if it also cleared isOptions, the
    // fire button's click at 51 would get through under the open menu.
    GunScene s(kRevolver,
               "20 tap tag:rep\n22 click Canvas/options\n50 click Canvas/status/fire button\n");
    s.run(60);
    EXPECT_TRUE(Prebacaj::hammerReady);
    EXPECT_TRUE(Prebacaj::isOptions) << "the menu is still open";
    EXPECT_TRUE(s.shots().empty());
}

TEST(Revolver, TheHammerDoesNotCockUnderTheOpenOptionsNorTwiceWhileMoving) {
    // Turned, the options panel leaves the hammer uncovered: touched at 40 with the options open,
    // and after they close at 80 and again at 84, while it still turns.
    GunScene s(kRevolver,
               "1 screen 2400 1080\n20 click Canvas/options\n40 tap tag:rep\n"
               "60 click Canvas/options\n80 tap tag:rep\n84 tap tag:rep\n");
    s.run(70);
    EXPECT_TRUE(s.frames("sound", kCock).empty()) << "no cocking under the open options";
    EXPECT_FALSE(Prebacaj::hammerReady);
    s.run(40);
    EXPECT_EQ(s.frames("sound", kCock), Frames{80}) << "one cocking for two touches";
    EXPECT_TRUE(Prebacaj::hammerReady);
    EXPECT_NEAR(s.e.findWithTag("rep")->transform().eulerAngles().z, 35, 0.01);
}

TEST(Revolver, ShakeFiresOnlyWhenItsOptionIsOn) {
    // Each jolt is one strong reading followed by rest. The one at 30 comes before the option is
    // on, the reading at 70 is gravity alone, and the one at 100 starts a normal shot with its
    // cocking.
    GunScene s(kRevolver,
               "30 accel 0 3 0\n31 accel 0 -1 0\n"
               "60 set Canvas/menu/Shake true\n70 accel 0 -1 0\n"
               "100 accel 0 3 0\n101 accel 0 -1 0\n");
    s.run(160);
    EXPECT_EQ(s.frames("sound", kCock), Frames{100}) << "not while off, not at rest (1 g)";
    EXPECT_EQ(s.shots().size(), 1u);
}

TEST(Revolver, HammerTouchCocksSetsTheTriggerBackAndTheNextShotSkipsCocking) {
    GunScene s(kRevolver, "30 tap tag:rep\n60 tap tag:ok\n");
    // Cocking by touch takes the same 12 frames and is over at 42, so by 44 both parts have
    // reached their cocked angles. The pull at 60 then starts with the fall and fires 5 frames
    // later, at 65.
    s.run(44);
    EXPECT_EQ(s.frames("sound", kCock), Frames{30});
    EXPECT_TRUE(Prebacaj::hammerReady);
    engine::Ref<engine::GameObject> trigger = s.e.findWithTag("ok");
    EXPECT_NEAR(trigger->transform().eulerAngles().z, 340, 0.01) << "set back to -20 degrees";
    EXPECT_NEAR(s.e.findWithTag("rep")->transform().eulerAngles().z, 35, 0.01);
    s.run(40);
    EXPECT_EQ(s.frames("sound", kCock), Frames{30}) << "no second cocking";
    EXPECT_EQ(s.frames("sound", kFall), Frames{60}) << "the hammer falls at once";
    EXPECT_EQ(s.shots(), Frames{65});
    // An Euler angle just below zero can read as almost 360, so the hammer's return to rest is
    // measured as the angle between two rotations.
    EXPECT_NEAR(engine::angleBetween(s.e.findWithTag("rep")->transform().rotation(),
                                     engine::identityQuat()),
                0, 1e-3);
}

TEST(Revolver, TouchOnTheCockedHammerDoesNothing) {
    GunScene s(kRevolver, "30 tap tag:rep\n50 tap tag:rep\n");
    s.run(70);
    EXPECT_EQ(s.frames("sound", kCock), Frames{30});
}

TEST(Snub, ARevolverWithoutHammerFiresAtOnce) {
    GunScene s(kSnub, "30 tap tag:ok\n");
    s.run(60);
    EXPECT_EQ(s.shots(), Frames{30});
    EXPECT_EQ(s.frames("sound", kFire), Frames{30});
    EXPECT_TRUE(s.frames("sound", kCock).empty());
    EXPECT_EQ(s.frames("animator", "parts/pivot/lrc1_bure", "state", "lrcbure1"), Frames{30});
    EXPECT_EQ(s.label(), "x 4");
}

TEST(Revolver, LeavingTheSceneLeavesNoInputBlockBehind) {
    GunScene s(kRevolver, "20 click Canvas/options\n");
    s.run(25);
    // isOptions is static and does not go away with the scene. Unless leaving clears it, the next
    // scene would start with its input blocked.
    ASSERT_TRUE(Prebacaj::isOptions);
    s.e.loadScene(gametest::kMenu);
    s.run(2);
    EXPECT_FALSE(Prebacaj::isOptions);
}

TEST(Revolver, AMissingRoundIndicatorIsSkipped) {
    GunScene s(kRevolver, "30 tap tag:ok\n");
    s.run(5);
    // Round 5 is the indicator the first shot hides, so destroying it before the pull at 30 makes
    // that shot meet the gap.
    s.e.destroy(*s.e.find("round indicators/round 5"));
    s.run(60);
    EXPECT_EQ(s.shots().size(), 1u);
    EXPECT_EQ(s.label(), "x 5");
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}

TEST(Reload, EachGunsClipSoundsOneRoundInForEachRoundItHolds) {
    for (auto [scene, rounds] : {std::pair{kRevolver, 6u}, std::pair{kSnub, 5u}}) {
        GunScene s(scene, "20 click Canvas/status/reload button\n");
        s.run(280);
        EXPECT_EQ(s.frames("sound", "sounds/bullet in").size(), rounds) << "scene " << scene;
    }
}

TEST(Reload, AskedForWhileAShotIsUnderWayItWaitsForTheShotAndThenRunsWhole) {
    // The reload click lands in frame 14, while the hammer is still cocking for the shot.
    GunScene s(kRevolver, "10 tap tag:ok\n13 click Canvas/status/reload button\n300 tap tag:ok\n");
    // The pull at 10 drops the hammer at 22 and fires at 27, and the reload asked for at 14 starts
    // in that same frame. Its 240 frames end at 267, so the pull at 300 is accepted and fires at
    // 317.
    s.run(27);
    EXPECT_EQ(s.shots(), Frames{27}) << "the shot goes off";
    EXPECT_EQ(s.frames("clip", "parts", "clip", "rev reload"), Frames{27})
        << "and the reload follows it";
    s.run(330 - 27);
    EXPECT_EQ(s.frames("sound", "sounds/rev open chamber").size(), 1u);
    EXPECT_EQ(s.frames("sound", "sounds/shell drop").size(), 1u);
    EXPECT_EQ(s.frames("sound", "sounds/bullet in").size(), 6u);
    EXPECT_EQ(s.frames("sound", "sounds/rev close chamber").size(), 1u);
    EXPECT_EQ(s.frames("renderer", "round indicators/round 5", "enabled", true).size(), 1u)
        << "the round fired is shown again";
    engine::Vec3 pivot = s.e.find("parts/pivot")->transform().localPosition();
    EXPECT_NEAR(pivot.y, 0.12f, 1e-4) << "the cylinder is back in the frame";
    EXPECT_EQ(s.shots(), (Frames{27, 317}));
    EXPECT_EQ(s.label(), "x 5") << "refilled to six, then one shot";
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}

TEST(Reload, PressedDuringTheRecoilLeavesTheGunAtRest) {
    GunScene s(kSnub, "30 tap tag:ok\n32 click Canvas/status/reload button\n");
    // The snub fires at 30 and the reload lands at 33, during the recoil. The body has to be back
    // at (-0.3, 1.0) soon after the reload starts and again once it is over, so neither the recoil
    // nor the clip may leave an offset behind.
    s.run(40);
    EXPECT_EQ(s.frames("clip", "parts", "clip", "snub reload"), Frames{33});
    engine::Vec3 body = s.e.find("parts")->transform().localPosition();
    EXPECT_NEAR(body.x, -0.3f, 1e-4) << "not frozen mid-recoil";
    EXPECT_NEAR(body.y, 1.0f, 1e-4);
    s.run(260);
    body = s.e.find("parts")->transform().localPosition();
    EXPECT_NEAR(body.x, -0.3f, 1e-4);
    EXPECT_NEAR(body.y, 1.0f, 1e-4);
}

TEST(Revolver, LeavingTheSceneWhileAShotWaitsForTheHammerFiresNothing) {
    GunScene s(kRevolver, "10 tap tag:ok\n35 tap tag:ok\n38 click Canvas/back\n");
    s.run(45);
    EXPECT_EQ(s.shots(), Frames{27}) << "the second shot, still cocking at the unload, never fires";
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}

TEST(Revolver, AHammerSwitchedOnAfterTheStartCanBeTouched) {
    std::string file = GunScene::editedScene(kRevolver, [](gametest::json& doc) {
        GunScene::objectIn(doc, "parts/hammer")["active"] = false;
    });
    GunScene s(-1, "30 tap tag:rep\n");
    s.e.loadSceneFile(file);
    s.run(5);
    // The hammer was inactive when the scene started, so whatever lets it answer touches has to
    // work for an object activated later as well.
    s.e.find("parts")->child("hammer")->setActive(true);
    s.run(40);
    EXPECT_EQ(s.frames("sound", kCock), Frames{30});
    EXPECT_TRUE(Prebacaj::hammerReady);
    EXPECT_TRUE(s.shots().empty());
}

// The swung-out cylinder shows its rear face: a case head in every chamber until the cases drop,
// empty chambers, then a head again as each round goes in; shut, the face is gone.
TEST(Reload, TheOpenCylindersChambersFollowTheCasesAndRounds) {
    struct Gun {
        int scene;
        const char* clip;
        int chambers;
    };
    for (Gun gun : {Gun{kRevolver, "rev reload", 6}, Gun{kSnub, "snub reload", 5},
                    Gun{gametest::kHunter, "hunter reload", 6}}) {
        SCOPED_TRACE(gun.clip);
        GunScene s(gun.scene, "20 click Canvas/status/reload button\n");
        auto face = [&] { return s.e.findAnyByPath("parts/pivot/face")->activeInHierarchy(); };
        auto heads = [&] {
            // Heads are numbered from 0 to chambers - 1. One counts only while it and its parents
            // are active, so a hidden face gives 0 whatever its heads are set to.
            int shown = 0;
            for (int i = 0; i < gun.chambers; ++i) {
                auto head = s.e.findAnyByPath("parts/pivot/face/head " + std::to_string(i));
                if (head && head->activeInHierarchy()) ++shown;
            }
            return shown;
        };
        s.run(10);
        ASSERT_TRUE(s.e.findAnyByPath("parts/pivot/face"));
        EXPECT_FALSE(s.e.findAnyByPath("parts/pivot/face/head " + std::to_string(gun.chambers)))
            << "a head for each chamber, no more";
        EXPECT_FALSE(face()) << "shut at rest";
        s.runTo(20);
        s.run(1);
        ASSERT_EQ(s.frames("clip", "parts", "clip", gun.clip).size(), 1u);
        // The later checks count from the frame in which the clip really started. The click
        // scripted for 20 starts it at 21, so they look at frames 51, 81, 171 and 261.
        const long long start = s.frames("clip", "parts", "clip", gun.clip).front();
        s.runTo(start + 30);  // swung out, the cases not yet dropped
        EXPECT_TRUE(face());
        EXPECT_EQ(heads(), gun.chambers);
        s.runTo(start + 60);  // dropped, nothing loaded yet
        EXPECT_EQ(heads(), 0);
        s.runTo(start + 150);  // every round in, not yet closing
        EXPECT_TRUE(face());
        EXPECT_EQ(heads(), gun.chambers);
        s.runTo(start + 240);  // shut again
        EXPECT_FALSE(face());
        EXPECT_FALSE(s.errorsLogged()) << s.logs();
    }
}
