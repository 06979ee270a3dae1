/*
 * Checks the break-open gun with two barrels, first the handling of its cartridges and then its
 * firing. A touch on the gun opens it, a touch on a cartridge takes it out or puts the fresh one
 * home, and a second touch on the gun closes it, pushing in whatever is still out. Shots take the
 * loaded barrels in turn, and a spent hull stays in until the gun opens. Handling and firing
 * change one count of live rounds, the static Prebacaj::countt, which the label repeats, so many
 * tests compare the sequence of label texts.
 */
#include <gtest/gtest.h>

#include "tests/support/gun_scene.hpp"
#include "weapons/revolver/prebacaj.hpp"
#include "weapons/two_barrel/two_barrel_fire.hpp"
#include "weapons/two_barrel/two_barrel_gun.hpp"

using gametest::GunScene;
using gametest::kTwoBarrel;
using Frames = std::vector<long long>;
using Texts = std::vector<std::string>;

// Frames at 1/60 s: the lock after a touch on the gun is 2 × 0.4 s (48 frames); a cartridge
// taken out is counted off 0.8 s later (48 frames) and its fresh one comes in 0.2 s after that.
namespace {

const char* kLabel = "Canvas/status/Text";

quindrel::SpecialGun& gun(GunScene& s) {
    return *s.e.find("parts")->getComponent<quindrel::SpecialGun>();
}
// One object carries several clips, so the clip's name is compared as well as the action; only the
// starts of that one clip are returned.
Frames plays(GunScene& s, const std::string& object, const std::string& clip) {
    Frames out;
    for (const auto& j : s.events("clip", object))
        if (j["action"] == "play" && j["clip"] == clip) out.push_back(j["frame"].get<long long>());
    return out;
}
// Each write is kept even if it repeats the text before it, so the result shows how often the
// label was written as well as what it said.
Texts labels(GunScene& s) {
    Texts out;
    // From the first frame on: the controller writes the gun's "x 2" as the scene starts.
    for (const auto& j : s.events("text", kLabel))
        if (j["frame"] > 1) out.push_back(j["text"].get<std::string>());
    return out;
}
const char* kB1 = "parts/hinge/bullet1";
const char* kB2 = "parts/hinge/bullet2";

}  // namespace

TEST(TwoBarrel, OpenTakeOutFreshCartridgePutBackClose) {
    // The touch at 20 locks the gun until 68, so the touch at 40 is refused and the one at 70
    // accepted. The cartridge is counted off at 118 and its fresh one arrives at 130, but the
    // count rises only when the touch at 140 puts that one home.
    GunScene s(kTwoBarrel,
               "20 tap parts\n40 tap parts/hinge/bullet1\n70 tap parts/hinge/bullet1\n"
               "140 tap parts/hinge/bullet1\n160 tap parts\n");
    s.run(200);
    EXPECT_EQ(plays(s, "parts", "cev open"), Frames{20});
    EXPECT_EQ(plays(s, kB1, "bullet1 eject"), Frames{70}) << "the touch at 40 came during the lock";
    EXPECT_EQ(s.frames("active", "parts/hinge/bullet1/shell", "value", false), Frames{118});
    EXPECT_EQ(s.frames("active", "parts/hinge/bullet1/shell", "value", true), Frames{130});
    EXPECT_EQ(s.frames("renderer", "parts/hinge/bullet1/crimp", "enabled", true), Frames{130});
    EXPECT_EQ(plays(s, kB1, "bullet1 in"), Frames{130});
    EXPECT_EQ(plays(s, kB1, "bullet1 load"), Frames{140});
    EXPECT_EQ(plays(s, "parts", "cev close"), Frames{160}) << "nothing was out: it closes at once";
    EXPECT_EQ(labels(s), (Texts{"x 1", "x 2"}));
    EXPECT_EQ(quindrel::Prebacaj::countt, 2);
    EXPECT_FALSE(gun(s).open());
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}

TEST(TwoBarrel, ClosingPushesHomeWhatIsOutAndTheCountMatchesTheGun) {
    struct Case {
        const char* what;
        std::string script;
        Texts labels;
        long long closed;
    };
    // Closing with a cartridge out pushes it home first, which takes 18 frames: 200 + 18 = 218. In
    // the last case the touch at 75 comes before the fresh cartridge arrives at 130, so the gun
    // closes at 148.
    const Case cases[] = {
        {"both out, both fresh ones in",
         "20 tap parts\n70 tap parts/hinge/bullet1\n75 tap parts/hinge/bullet2\n"
         "200 tap parts\n",
         {"x 1", "x 0", "x 1", "x 2"},
         200 + 18},
        {"only cartridge 2 out: cartridge 1 is not counted twice",
         "20 tap parts\n70 tap parts/hinge/bullet2\n"
         "200 tap parts\n",
         {"x 1", "x 2"},
         218},
        {"only cartridge 1 out: it goes in on closing",
         "20 tap parts\n70 tap parts/hinge/bullet1\n200 tap parts\n",
         {"x 1", "x 2"},
         218},
        {"closed right after taking out 2: waits for its fresh one",
         "20 tap parts\n70 tap parts/hinge/bullet2\n"
         "75 tap parts\n",
         {"x 1", "x 2"},
         130 + 18},
    };
    for (const Case& c : cases) {
        GunScene s(kTwoBarrel, c.script);
        s.run(260);
        EXPECT_EQ(labels(s), c.labels) << c.what;
        EXPECT_EQ(plays(s, "parts", "cev close"), Frames{c.closed}) << c.what;
        EXPECT_EQ(quindrel::Prebacaj::countt, 2) << c.what;
        EXPECT_FALSE(gun(s).out(1) || gun(s).out(2)) << c.what;
    }
}

TEST(TwoBarrel, AfterClosingWithCartridgeOneOutTheNextOpeningTakesItOutOnce) {
    // Closing at 200 pushes cartridge 1 home. If it still counted as out afterwards, the touch at
    // 320 would load it instead of ejecting it a second time.
    GunScene s(kTwoBarrel,
               "20 tap parts\n70 tap parts/hinge/bullet1\n200 tap parts\n260 tap parts\n"
               "320 tap parts/hinge/bullet1\n");
    s.run(400);
    EXPECT_EQ(plays(s, kB1, "bullet1 eject"), (Frames{70, 320}));
    EXPECT_EQ(labels(s), (Texts{"x 1", "x 2", "x 1"}));
}

TEST(TwoBarrel, TouchesThatAreRefused) {
    struct Case {
        const char* what;
        std::string script;
        bool blocked = false;
    };
    // A cartridge taken out at 70 is on its way until 118, so the touch at 90 is refused. A
    // closing asked for at 75 lasts until 148, so the touches at 100 and 128 fall within it.
    const Case cases[] = {
        {"a cartridge of the closed gun", "30 tap parts/hinge/bullet1\n"},
        {"the gun under the input block", "30 tap parts\n", true},
        {"a cartridge on its way out",
         "20 tap parts\n70 tap parts/hinge/bullet1\n90 tap parts/hinge/bullet1\n"},
        {"a cartridge while the gun closes",
         "20 tap parts\n70 tap parts/hinge/bullet2\n75 tap parts\n"
         "100 tap parts/hinge/bullet1\n"},
        {"the gun again while it closes",
         "20 tap parts\n70 tap parts/hinge/bullet2\n75 tap parts\n128 tap parts\n"},
    };
    for (const Case& c : cases) {
        GunScene s(kTwoBarrel, c.script);
        s.run(5);
        // The flag is set directly, and only once the scene has started, so the block is tested
        // without the options menu taking part.
        quindrel::Prebacaj::isOptions = c.blocked;
        s.run(195);
        EXPECT_TRUE(plays(s, kB1, "bullet1 load").empty()) << c.what;
        // The cases share these checks, so they are upper limits: some scripts open the gun once
        // or take one cartridge out, others do nothing at all.
        EXPECT_LE(plays(s, "parts", "cev open").size(), 1u) << c.what;
        EXPECT_LE(plays(s, kB1, "bullet1 eject").size() + plays(s, kB2, "bullet2 eject").size(), 1u)
            << c.what;
        EXPECT_LE(plays(s, "parts", "cev close").size(), 1u) << c.what;
        EXPECT_GE(quindrel::Prebacaj::countt, 0) << c.what;
        EXPECT_LE(quindrel::Prebacaj::countt, 2) << c.what;
        if (c.blocked) {
            EXPECT_TRUE(plays(s, "parts", "cev open").empty());
        }
    }
}

TEST(TwoBarrel, CountStaysAtZeroWhenEmpty) {
    GunScene s(kTwoBarrel, "20 tap parts\n70 tap parts/hinge/bullet1\n");
    s.run(10);
    // The zero is forced in after the start has set the count to 2. Counting off the cartridge at
    // 118 would then give -1 if the count had no floor.
    quindrel::Prebacaj::countt = 0;
    s.run(150);
    EXPECT_EQ(labels(s), Texts{"x 0"}) << "written even when the count did not change";
}

TEST(TwoBarrel, TheControllerCountsTheGunsCapacity) {
    GunScene s(kTwoBarrel);
    s.run(2);
    EXPECT_EQ(quindrel::Prebacaj::countt, 2);
    // labels() leaves out frame 1, so this covers only writes from frame 2 on.
    EXPECT_TRUE(labels(s).empty()) << "the label keeps the scene's text until a cartridge moves";
}

TEST(TwoBarrel, ACartridgeWithoutItsClipsStillComesBackAndCounts) {
    std::string file = GunScene::editedScene(kTwoBarrel, [](auto& doc) {
        auto& comps = GunScene::objectIn(doc, "parts/hinge/bullet2")["components"];
        comps.erase(comps.begin());  // its animation player
    });
    GunScene s(-1, "20 tap parts\n70 tap parts/hinge/bullet2\n75 tap parts\n");
    s.e.loadSceneFile(file);
    s.run(200);
    EXPECT_EQ(labels(s), (Texts{"x 1", "x 2"}));
    // This is 130 + 18, the same frame as for a cartridge that has its clips.
    EXPECT_EQ(plays(s, "parts", "cev close"), Frames{148}) << "the closing did not wait forever";
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}

TEST(StandInController, AShakeWithShakeToFireOnFiresNoRevolverShotInTheLauncher) {
    gametest::GunScene s(gametest::kLauncher,
                         "10 set Canvas/menu/Shake true\n30 accel 0 6 0\n31 accel 0 -1 0\n"
                         "60 accel 0 9 0\n61 accel 0 -1 0\n");
    s.run(5);
    // Read after the start, this is whatever count the launcher's scene has set, so the test does
    // not depend on a fixed number.
    const int rounds = quindrel::Prebacaj::countt;
    s.run(80);
    EXPECT_TRUE(quindrel::Prebacaj::shake);
    EXPECT_EQ(quindrel::Prebacaj::countt, rounds) << "the count is the launcher's";
    EXPECT_TRUE(s.shots().empty());
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}

// Firing: the trigger (tag "ok") or the fire button fires the upper barrel, then the lower; a
// fired cartridge stays in until the gun breaks open, which throws its hull clear.
namespace {

quindrel::TwoBarrelFire& firing(GunScene& s) {
    return *s.e.findWithTag("ok")->getComponent<quindrel::TwoBarrelFire>();
}
// Barrels are numbered from 1, as in fired() and out(), and barrel 1 holds bullet1.
Frames hulls(GunScene& s, int barrel) {
    return s.frames("particles", "parts/hull " + std::to_string(barrel), "action", "play");
}

}  // namespace

TEST(TwoBarrelFire, TheLoadedBarrelsFireInTurnThenTheTriggerClicks) {
    GunScene s(kTwoBarrel, "30 tap tag:ok\n60 click Canvas/status/fire button\n90 tap tag:ok\n");
    s.run(120);
    EXPECT_EQ(s.shots(), (Frames{30, 61}));
    EXPECT_EQ(s.frames("sound", "sounds/hammerAttackSound"), Frames{90});
    EXPECT_EQ(s.frames("particles", "muzzle flash/flash").size(), 2u);
    EXPECT_TRUE(firing(s).fired(1) && firing(s).fired(2));
    EXPECT_EQ(s.frames("renderer", "parts/hinge/bullet1/crimp", "enabled", false), Frames{30});
    EXPECT_EQ(s.frames("renderer", "parts/hinge/bullet2/crimp", "enabled", false), Frames{61});
    EXPECT_EQ(labels(s), (Texts{"x 1", "x 0"})) << "the label shows the live rounds";
    EXPECT_TRUE(hulls(s, 1).empty()) << "the hulls stay in the closed gun";
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}

TEST(TwoBarrelFire, BreakingOpenThrowsTheSpentHullAndLeavesTheLiveCartridge) {
    // The pull at 30 fires barrel 1. Opening at 60 throws its hull out, and the fresh cartridge
    // takes the usual 48 + 12 frames to arrive at 120. The shot has already taken the round off
    // the count, so the label is written as x 1 a second time and reaches x 2 only with the touch
    // at 140.
    GunScene s(kTwoBarrel,
               "30 tap tag:ok\n60 tap parts\n70 tap tag:ok\n140 tap parts/hinge/bullet1\n"
               "180 tap parts\n260 tap tag:ok\n290 tap tag:ok\n");
    s.runTo(61);
    EXPECT_EQ(hulls(s, 1), Frames{60});
    EXPECT_TRUE(hulls(s, 2).empty());
    EXPECT_FALSE(s.e.find("parts/hinge/bullet1")->child("shell")->activeSelf())
        << "the fired chamber shows empty";
    s.runTo(130);
    EXPECT_EQ(s.shots(), Frames{30}) << "the open gun does not fire";
    EXPECT_EQ(plays(s, kB1, "bullet1 in"), Frames{120}) << "a fresh cartridge at the breech";
    EXPECT_TRUE(plays(s, kB2, "bullet2 eject").empty()) << "the live one stays in";
    EXPECT_EQ(labels(s), (Texts{"x 1", "x 1"})) << "the hull is not counted off twice";
    s.run(200);
    EXPECT_EQ(labels(s), (Texts{"x 1", "x 1", "x 2", "x 1", "x 0"}));
    EXPECT_EQ(s.shots(), (Frames{30, 260, 290}));
}

TEST(TwoBarrelFire, ClosingWithTheFreshCartridgeStillInHandPushesItHome) {
    // The fresh cartridge arrives at 120 but nobody puts it home, so closing at 140 spends 18
    // frames pushing it in. Once reloaded, barrel 1 comes first again, although barrel 2 has been
    // live all along.
    GunScene s(kTwoBarrel, "30 tap tag:ok\n60 tap parts\n140 tap parts\n200 tap tag:ok\n");
    s.runTo(190);
    EXPECT_EQ(plays(s, "parts", "cev close"), Frames{140 + 18});
    EXPECT_EQ(quindrel::Prebacaj::countt, 2);
    s.runTo(240);
    EXPECT_EQ(s.shots(), (Frames{30, 200}));
    EXPECT_TRUE(firing(s).fired(1)) << "the fresh cartridge fires first again";
    EXPECT_FALSE(firing(s).fired(2));
}

TEST(TwoBarrelFire, BreakingOpenDuringTheRecoilLeavesTheGunAtRestAndOpen) {
    GunScene s(kTwoBarrel, "30 tap tag:ok\n33 tap parts\n");
    s.run(90);
    EXPECT_EQ(plays(s, "parts", "cev open"), Frames{33});
    EXPECT_EQ(hulls(s, 1), Frames{33});
    engine::Vec3 at = s.e.find("parts")->transform().localPosition();
    EXPECT_NEAR(at.x, -0.35f, 1e-4) << "the recoil cut short puts the gun back at rest";
    EXPECT_NEAR(at.y, 0.7f, 1e-4);
    EXPECT_TRUE(gun(s).open());
}

TEST(TwoBarrelFire, WithTheOptionsOpenOrWithoutItsGunNothingFires) {
    GunScene open(kTwoBarrel, "20 click Canvas/options\n40 tap tag:ok\n");
    open.run(60);
    EXPECT_TRUE(open.shots().empty());

    std::string file = GunScene::editedScene(kTwoBarrel, [](auto& doc) {
        GunScene::componentIn(GunScene::objectIn(doc, "parts/trigger"), "TwoBarrelFire")
            .erase("gun");
    });
    GunScene lacking(-1, "20 tap tag:ok\n40 click Canvas/status/fire button\n");
    lacking.e.loadSceneFile(file);
    lacking.run(60);
    EXPECT_TRUE(lacking.shots().empty());
    // The pull at 20 and the click at 41 both find no gun, yet only one log entry is expected, not
    // one for each attempt.
    EXPECT_EQ(lacking.events("log").size(), 1u) << lacking.logs();
}

TEST(TwoBarrelFire, AHullThrownForABarrelTheGunHasNotChangesNothing) {
    GunScene s(kTwoBarrel, "30 tap parts\n");
    s.run(40);
    ASSERT_TRUE(gun(s).open());
    // The barrels are 1 and 2, so these numbers miss on both sides. Had a throw been accepted at
    // 40, its cartridge would be counted off at 88, within the 80 frames that follow.
    for (int barrel : {0, 3, -1}) gun(s).throwSpent(barrel);
    s.run(80);
    EXPECT_TRUE(plays(s, kB1, "bullet1 eject").empty());
    EXPECT_TRUE(plays(s, kB2, "bullet2 eject").empty());
    EXPECT_EQ(quindrel::Prebacaj::countt, 2);
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}
