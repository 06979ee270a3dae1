// The pump-action shotgun: only a chambered shell fires, the pump throws out what the chamber
// holds and chambers the next, shells go in one at a time through the loading port; and the
// overlaps of these with a shot, a reload and the options menu.
#include <gtest/gtest.h>

#include "tests/support/gun_scene.hpp"
#include "weapons/pump/pump_gun.hpp"

using gametest::GunScene;
using gametest::kPump;
using Frames = std::vector<long long>;

namespace {

const char* kHulls = "parts/hulls";
const char* kClick = "sounds/hammerAttackSound";
const char* kShellIn = "parts/shell in sound";

// The lookup runs on each call, so it also finds the gun of a scene loaded later from a file.
// Neither result is checked before use: the scene has to hold an object tagged "ok" with a PumpGun
// on it.
quindrel::PumpGun& gun(GunScene& s) {
    return *s.e.findWithTag("ok")->getComponent<quindrel::PumpGun>();
}
// The hull particles play once for each shell the pump throws out, spent or live, so these frames
// tell when the chamber was emptied.
Frames thrown(GunScene& s) {
    return s.frames("particles", kHulls, "action", "play");
}

}  // namespace

// Frames at 1/60 s: a stroke takes 0.12 s (8 frames): a pump touched at 70 throws out at 78 and
// has chambered the next shell at 86. The gun holds 6: 5 in the tube and 1 in the chamber.
TEST(Pump, OnlyAChamberedShellFiresAndThePumpChambersTheNext) {
    // A button answers one frame after its scripted press, so the click at 50 counts at 51; taps
    // count in their own frame.
    GunScene s(kPump,
               "30 tap tag:ok\n50 click Canvas/status/fire button\n70 tap parts/pump\n"
               "100 tap tag:ok\n");
    s.runTo(60);
    EXPECT_EQ(s.shots(), Frames{30});
    EXPECT_EQ(s.frames("sound", kClick), Frames{51}) << "a shot without pumping only clicks";
    EXPECT_TRUE(gun(s).spentInChamber()) << "the hull stays in until the pump runs";
    EXPECT_EQ(s.label(), "x 5");
    s.runTo(120);
    EXPECT_EQ(thrown(s), Frames{78});
    EXPECT_EQ(s.shots(), (Frames{30, 100}));
    // One of the five tube shells went into the chamber at 86 and was fired at 100, so the tube
    // and the label both stand at 4.
    EXPECT_EQ(gun(s).tubeShells(), 4);
    EXPECT_EQ(s.label(), "x 4");
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}

TEST(Pump, PumpingALiveShellThrowsItOutAndAnEmptyTubeLeavesTheChamberEmpty) {
    // A Count of 2 puts one shell in the chamber and one in the tube. The first stroke throws out
    // the chambered one at 28 and chambers the other, the second throws that out at 58, and the
    // pull at 80 finds nothing to fire.
    std::string file = GunScene::editedScene(kPump, [](auto& doc) {
        GunScene::componentIn(GunScene::objectIn(doc, "parts/trigger"), "PumpGun")["Count"] = 2;
    });
    GunScene s(-1, "20 tap parts/pump\n50 tap parts/pump\n80 tap tag:ok\n");
    s.e.loadSceneFile(file);
    s.run(120);
    EXPECT_EQ(thrown(s), (Frames{28, 58})) << "the chambered shell, then the one from the tube";
    EXPECT_TRUE(s.shots().empty());
    EXPECT_EQ(s.frames("sound", kClick), Frames{80});
    EXPECT_FALSE(gun(s).chambered());
    EXPECT_EQ(s.label(), "x 0");
    EXPECT_TRUE(s.e.find("Canvas/status/reload button/cue")->activeSelf()) << "the empty gun";
}

TEST(Pump, ShellsGoInOneAtATimeByHandOrOneAfterAnotherByTheReloadButton) {
    // Two shots and two strokes leave 3 shells in the tube and 1 in the chamber. The touch at 90
    // makes it 4 in the tube, the one at 92 comes too soon, and the button adds the fifth at 121.
    GunScene s(kPump,
               "20 tap tag:ok\n30 tap parts/pump\n50 tap tag:ok\n60 tap parts/pump\n"
               "90 tap parts/loose shell\n92 tap parts/loose shell\n"
               "120 click Canvas/status/reload button\n125 tap tag:ok\n");
    s.runTo(110);
    EXPECT_EQ(s.frames("sound", kShellIn), Frames{90}) << "the next shell is not in hand yet";
    EXPECT_EQ(gun(s).tubeShells(), 4);
    s.run(120);
    EXPECT_EQ(s.frames("sound", kShellIn), (Frames{90, 121})) << "a sound for each shell";
    EXPECT_EQ(gun(s).tubeShells(), gun(s).tubeCapacity());
    EXPECT_EQ(s.shots(), (Frames{20, 50})) << "no shot while the shells go in";
    EXPECT_EQ(s.label(), "x 6");
    EXPECT_FALSE(gun(s).reloading());
    EXPECT_TRUE(gun(s).chambered());
}

TEST(Pump, PumpAndReloadOverlappingAShotOrEachOther) {
    struct Case {
        const char* what;
        std::string script;
        Frames shots, thrown, clicks;
        std::string label;
    };
    // A stroke begun at 50 throws out at 58 and closes at 66, so the pull at 54 and the reload
    // landing at 53 both fall inside it. The pull is dropped without even a click; the reload is
    // kept and afterwards brings the tube from 4 shells to 5.
    const Case cases[] = {
        {"the pump run during the shot's recoil",
         "30 tap tag:ok\n32 tap parts/pump\n",
         {30},
         {40},
         {},
         "x 5"},
        {"the trigger pulled while the pump runs",
         "30 tap tag:ok\n50 tap parts/pump\n54 tap tag:ok\n",
         {30},
         {58},
         {},
         "x 5"},
        {"the reload pressed while the pump runs waits for it",
         "30 tap tag:ok\n50 tap parts/pump\n52 click Canvas/status/reload button\n",
         {30},
         {58},
         {},
         "x 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GunScene s(kPump, c.script);
        s.run(200);
        EXPECT_EQ(s.shots(), c.shots);
        EXPECT_EQ(thrown(s), c.thrown);
        EXPECT_EQ(s.frames("sound", kClick), c.clicks);
        EXPECT_EQ(s.label(), c.label);
        EXPECT_FALSE(gun(s).pumping());
        EXPECT_FLOAT_EQ(s.e.find("parts/pump")->transform().localPosition().x, 1.4f) << "home";
    }
}

TEST(Pump, WithTheOptionsOpenNothingOnTheGunAnswers) {
    // The menu is open from 41 to 101. The touches at 60, 70 and 80 are dropped, not kept for
    // later, so the stroke begun at 120 is the only one.
    GunScene s(
        kPump,
        "20 tap tag:ok\n40 click Canvas/options\n60 tap parts/pump\n70 tap parts/loose shell\n"
        "80 tap tag:ok\n100 click Canvas/options\n120 tap parts/pump\n");
    s.run(160);
    EXPECT_EQ(s.shots(), Frames{20});
    EXPECT_EQ(thrown(s), Frames{128}) << "only the pump after the menu closed";
    EXPECT_TRUE(s.events("sound", kShellIn).empty());
}

TEST(Pump, WithoutItsPumpOrLooseShellTheGunStillFiresAndSaysWhatItLacks) {
    std::string file = GunScene::editedScene(kPump, [](auto& doc) {
        auto& c = GunScene::componentIn(GunScene::objectIn(doc, "parts/trigger"), "PumpGun");
        c.erase("pump");
        c.erase("looseShell");
    });
    GunScene s(-1,
               "20 tap tag:ok\n40 tap parts/pump\n60 tap parts/loose shell\n"
               "80 click Canvas/status/reload button\n");
    s.e.loadSceneFile(file);
    s.run(200);
    EXPECT_EQ(s.shots(), Frames{20});
    EXPECT_TRUE(thrown(s).empty());
    EXPECT_TRUE(s.events("sound", kShellIn).empty()) << "the tube is still full";
    EXPECT_FALSE(gun(s).reloading());
    // Two references are missing, yet the whole run, with its touches on both parts, may add only
    // one log entry.
    EXPECT_EQ(s.events("log").size(), 1u) << s.logs();
}

TEST(Pump, APumpTakenAwayMidStrokeEndsTheStrokeAndTheGunGoesOn) {
    GunScene s(kPump, "30 tap tag:ok\n50 tap parts/pump\n80 tap tag:ok\n");
    // Frame 53 is inside the stroke begun at 50, before the hull is out at 58. The stroke has to
    // finish without its pump object, or pumping() would stay true and the gun would refuse the
    // pull at 80.
    s.runTo(53);
    ASSERT_TRUE(gun(s).pumping());
    s.e.destroy(*s.e.find("parts/pump"));
    s.runTo(75);
    EXPECT_FALSE(gun(s).pumping());
    EXPECT_TRUE(gun(s).chambered()) << "the action closed on the next shell";
    s.runTo(110);
    EXPECT_EQ(s.shots(), (Frames{30, 80}));
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}
