// The self-loading pistol: the slide's cycle on each shot, the lock after the last round, the
// magazine reload and the slide's release, and the overlaps of these with shots, the back key and
// the options menu.
#include <gtest/gtest.h>

#include "tests/support/gun_scene.hpp"
#include "weapons/pistol/pistol_slide.hpp"
#include "weapons/revolver/prebacaj.hpp"

using gametest::GunScene;
using gametest::kPistol;
using Frames = std::vector<long long>;

namespace {

const char* kCases = "parts/cases";
const char* kRelease = "parts/slide release sound";

quindrel::PistolSlide& slide(GunScene& s) {
    return *s.e.find("parts")->getComponent<quindrel::PistolSlide>();
}
float slideX(GunScene& s) {
    return s.e.find("parts/slide")->transform().localPosition().x;
}
Frames caseThrows(GunScene& s) {
    return s.frames("particles", kCases, "action", "play");
}
/// The pistol with `rounds` in its magazine.
std::string withRounds(int rounds) {
    return GunScene::editedScene(kPistol, [rounds](auto& doc) {
        GunScene::componentIn(GunScene::objectIn(doc, "parts/trigger"), "Prebacaj")["Count"] =
            rounds;
    });
}

}  // namespace

// Frames at 1/60 s: a touch on the trigger cocks the hammer (12 frames) and drops it (5), so a
// tap at 20 fires at 37; the slide starts back in the next frame, is back 3 frames later, throws
// the case and is home by 48.
TEST(Pistol, EachShotRunsTheSlideBackAndForwardAndThrowsOneCase) {
    GunScene s(kPistol, "20 tap tag:ok\n80 click Canvas/status/fire button\n");
    s.runTo(36);
    const float rest = slideX(s);
    s.runTo(40);
    EXPECT_LT(slideX(s), rest - 0.3f) << "the slide runs back as the shot goes off";
    s.runTo(60);
    EXPECT_FLOAT_EQ(slideX(s), rest);
    EXPECT_FALSE(slide(s).locked());
    s.runTo(150);
    EXPECT_EQ(s.shots().size(), 2u);
    EXPECT_EQ(caseThrows(s).size(), 2u) << "a case for each shot";
    EXPECT_EQ(s.shots().front() + 4, caseThrows(s).front());
    EXPECT_EQ(s.label(), "x 6");
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}

TEST(Pistol, ATriggerPulledWhileTheSlideRunsFiresNothing) {
    GunScene s(kPistol, "20 tap tag:ok\n39 tap tag:ok\n41 click Canvas/status/fire button\n");
    s.run(120);
    EXPECT_EQ(s.shots(), Frames{37});
    EXPECT_EQ(caseThrows(s).size(), 1u);
    EXPECT_EQ(s.label(), "x 7");
}

TEST(Pistol, TheLastRoundLocksTheSlideBackUntilAFullMagazineIsIn) {
    GunScene s(-1, "20 tap tag:ok\n80 tap tag:ok\n100 tap parts/slide\n");
    s.e.loadSceneFile(withRounds(1));
    s.run(1);
    const float rest = slideX(s);
    s.runTo(60);
    EXPECT_TRUE(slide(s).locked());
    EXPECT_NEAR(slideX(s), rest - slide(s).travel, 1e-4);
    s.runTo(120);
    EXPECT_EQ(s.shots().size(), 1u) << "the second pull only clicks";
    EXPECT_TRUE(slide(s).locked()) << "a touch on the slide of an empty gun does not release it";
    EXPECT_TRUE(s.events("sound", kRelease).empty());
    EXPECT_EQ(s.label(), "x 0");
}

// The reload drops the magazine (0.3 s), a full one is in at 2.3 s, the count is refilled at
// 2.5 s and the clip runs the slide forward at 2.9 s, unless a touch on the slide released it.
TEST(Pistol, TheReloadOrATouchOnTheSlideReleasesIt) {
    struct Case {
        const char* what;
        std::string touch;
        long long released;
    };
    const Case cases[] = {
        {"by the reload clip", "", 100 + 1 + 174},
        {"by a touch once the count is full", "265 tap parts/slide\n", 265},
        {"a touch before the magazine is in does nothing", "200 tap parts/slide\n", 275},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GunScene s(-1, "20 tap tag:ok\n100 click Canvas/status/reload button\n" + c.touch);
        s.e.loadSceneFile(withRounds(1));
        s.runTo(60);
        const float locked = slideX(s);
        s.run(300);
        EXPECT_EQ(s.frames("sound", kRelease), Frames{c.released});
        EXPECT_FALSE(slide(s).locked());
        EXPECT_GT(slideX(s), locked + 0.3f) << "home again";
        EXPECT_EQ(s.label(), "x 1");
        EXPECT_EQ(s.frames("clip", "parts", "clip", "pistol reload"), Frames{101});
    }
}

TEST(Pistol, AReloadAskedForDuringAShotWaitsForIt) {
    GunScene s(kPistol, "20 tap tag:ok\n25 click Canvas/status/reload button\n");
    s.run(400);
    EXPECT_EQ(s.shots(), Frames{37});
    EXPECT_EQ(s.frames("clip", "parts", "clip", "pistol reload"), Frames{37});
    EXPECT_EQ(caseThrows(s).size(), 1u) << "the shot's case is thrown as the reload begins";
    EXPECT_FALSE(slide(s).locked());
    EXPECT_EQ(s.label(), "x 8");
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}

TEST(Pistol, TheBackKeyDuringTheReloadLeavesCleanly) {
    GunScene s(kPistol, "20 tap tag:ok\n60 click Canvas/status/reload button\n100 back\n");
    s.run(400);
    EXPECT_EQ(s.e.sceneIndex(), gametest::kMenu);
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}

TEST(Pistol, WithTheOptionsOpenNeitherTriggerNorSlideAnswers) {
    GunScene s(-1,
               "20 tap tag:ok\n60 click Canvas/options\n90 tap tag:ok\n100 tap parts/slide\n"
               "105 click Canvas/options\n");
    s.e.loadSceneFile(withRounds(1));
    s.run(160);
    EXPECT_EQ(s.shots().size(), 1u);
    EXPECT_TRUE(slide(s).locked());
    EXPECT_EQ(s.frames("sound", "sounds/hammerCockSound").size(), 1u) << "the first shot's only";
}

TEST(Pistol, WithoutItsSlideThePistolStillFiresAndSaysWhatItLacks) {
    std::string file = GunScene::editedScene(kPistol, [](auto& doc) {
        GunScene::componentIn(GunScene::objectIn(doc, "parts"), "PistolSlide").erase("slide");
    });
    GunScene s(-1, "20 tap tag:ok\n80 click Canvas/status/reload button\n");
    s.e.loadSceneFile(file);
    s.run(400);
    EXPECT_EQ(s.shots().size(), 1u);
    EXPECT_EQ(caseThrows(s).size(), 1u);
    EXPECT_EQ(s.events("log").size(), 1u) << s.logs();
    EXPECT_EQ(s.label(), "x 8");
}
