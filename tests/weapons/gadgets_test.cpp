#include <gtest/gtest.h>

#include "tests/support/gun_scene.hpp"
#include "weapons/gadgets/kun_move.hpp"
#include "weapons/gadgets/lights_on_off.hpp"
#include "weapons/gadgets/play_single_anim.hpp"
#include "weapons/revolver/prebacaj.hpp"

using gametest::GunScene;
using gametest::kCarbine;
using gametest::kHunter;
using Frames = std::vector<long long>;

namespace {

const char* kLight = "parts/gun light";
const char* kGate = "parts/loading gate";

bool active(GunScene& s, const char* path) {
    return s.e.findAnyByPath(path)->activeInHierarchy();
}
// The input block on its own, as a control bound to DisableTouch sets it (the options menu also
// covers the gun, so its panel would take the touch first).
void blockInput(GunScene& s) {
    s.e.findWithTag("ok")->getComponent<quindrel::Prebacaj>()->DisableTouch(true);
}

}  // namespace

TEST(GunLight, EachTouchSwitchesLightAndCompanionWithTheSound) {
    for (bool inverse : {false, true}) {
        std::string file = GunScene::editedScene(kCarbine, [&](auto& doc) {
            GunScene::componentIn(GunScene::objectIn(doc, kLight), "lightsOnOff")["inverseButton"] =
                inverse;
        });
        GunScene s(-1, "20 tap parts/gun light\n40 tap parts/gun light\n");
        s.e.loadSceneFile(file);
        s.run(30);
        EXPECT_TRUE(active(s, "parts/gun light/beam")) << inverse;
        EXPECT_EQ(active(s, "parts/gun light/indicator"), !inverse);
        s.run(20);
        EXPECT_FALSE(active(s, "parts/gun light/beam")) << inverse;
        EXPECT_EQ(active(s, "parts/gun light/indicator"), inverse);
        EXPECT_EQ(s.frames("sound", kLight), (Frames{20, 40})) << inverse;
    }
}

TEST(GunLight, InputBlockStopsTouchesNotCalls) {
    GunScene s(kCarbine, "30 tap parts/gun light\n");
    s.run(10);
    blockInput(s);
    s.run(30);
    EXPECT_FALSE(active(s, "parts/gun light/beam"));
    s.e.find(kLight)->getComponent<quindrel::lightsOnOff>()->UkljuciSvetlo();
    EXPECT_TRUE(active(s, "parts/gun light/beam"));
}

TEST(GunLight, ALightShownAtStartStillCountsAsOff) {
    std::string file = GunScene::editedScene(kCarbine, [](auto& doc) {
        GunScene::objectIn(doc, "parts/gun light/beam")["active"] = true;
    });
    GunScene s(-1, "20 tap parts/gun light\n40 tap parts/gun light\n");
    s.e.loadSceneFile(file);
    s.run(30);
    EXPECT_TRUE(s.e.find(kLight)->getComponent<quindrel::lightsOnOff>()->isOn);
    EXPECT_TRUE(active(s, "parts/gun light/beam"));
    s.run(20);
    EXPECT_FALSE(active(s, "parts/gun light/beam"));
}

TEST(SingleClipPart, ForwardsThenBackwardsWithTheLockBetween) {
    // "gate open" is 0.3 s: the lock holds 18 frames from each accepted touch.
    GunScene s(kCarbine,
               "20 tap parts/loading gate\n30 tap parts/loading gate\n40 tap parts/loading gate\n");
    s.run(60);
    std::vector<double> speeds;
    for (const auto& j : s.events("clip", kGate))
        if (j["action"] == "play") speeds.push_back(j["speed"].get<double>());
    EXPECT_EQ(s.frames("clip", kGate, "action", "play"), (Frames{20, 40}))
        << "the touch at 30 came in the lock";
    EXPECT_EQ(speeds, (std::vector<double>{1, -1}));
    EXPECT_FALSE(s.e.find(kGate)->getComponent<quindrel::PlaySingleAnim>()->atEnd());
    EXPECT_EQ(s.e.find(kGate)->transform().localRotation(), engine::identityQuat())
        << "back at its start pose";
}

TEST(SingleClipPart, IgnoresTheInputBlock) {
    // A part moved by hand, not a trigger: nothing fires, so the input block does not hold it.
    GunScene s(kCarbine, "30 tap parts/loading gate\n");
    s.run(10);
    blockInput(s);
    s.run(50);
    EXPECT_EQ(s.frames("clip", kGate, "action", "play"), Frames{30});
}

TEST(SingleClipPart, ACallDuringThePlayReversesAndTheFirstWaitUnlocks) {
    GunScene s(kCarbine, "20 tap parts/loading gate\n");
    s.run(25);
    auto& part = *s.e.find(kGate)->getComponent<quindrel::PlaySingleAnim>();
    part.myPlayAnimtion();
    EXPECT_FALSE(part.atEnd());
    s.run(14);  // frame 39: the first wait (0.3 s from frame 20) is over
    EXPECT_FALSE(part.locked());
}

TEST(PartMover, StartHookMovesOutWithoutALock) {
    // The hunting revolver's stock starts with isOn1: it slides out over 0.5 s, its lock button
    // hidden meanwhile and shown one frame after the stock arrives.
    GunScene s(kHunter);
    s.run(1);
    auto& mover = *s.e.find("parts/stock")->getComponent<quindrel::Kun_Move>();
    EXPECT_FALSE(mover.locked());
    EXPECT_FALSE(active(s, "parts/stock lock"));
    s.run(29);
    EXPECT_FLOAT_EQ(s.e.find("parts/stock")->transform().localPosition().x, -0.55f);
    EXPECT_FALSE(active(s, "parts/stock lock"));
    s.run(1);
    EXPECT_TRUE(active(s, "parts/stock lock"));
    EXPECT_EQ(s.frames("sound", "parts/stock lock"), Frames{31}) << "the lock clicks";
}

TEST(PartMover, TouchDuringTheStartMoveSendsItBack) {
    GunScene s(kHunter, "10 tap parts/stock\n");
    s.run(80);
    EXPECT_FLOAT_EQ(s.e.find("parts/stock")->transform().localPosition().x, 0.5f) << "at startPos1";
    EXPECT_EQ(s.frames("active", "parts/stock lock", "value", true).front(), 31)
        << "shown when the first move ends, while the second still runs";
}

TEST(PartMover, LockAndInputBlock) {
    struct Case {
        const char* what;
        std::string script;
        Frames moves;  // frames in which the lock button was hidden by a touch
        long long blockFrom = 0, blockTo = 0;
    };
    const Case cases[] = {
        {"a touch in the 0.6 s lock is dropped",
         "60 tap parts/stock\n90 tap parts/stock\n100 tap parts/stock\n",
         {60, 100}},
        {"the input block drops touches and starts no lock",
         "60 tap parts/stock\n100 tap parts/stock\n",
         {100},
         50,
         70},
    };
    for (const Case& c : cases) {
        GunScene s(kHunter, c.script);
        if (c.blockFrom) {
            s.runTo(c.blockFrom);
            blockInput(s);
            s.runTo(c.blockTo);
            quindrel::Prebacaj::isOptions = false;
        }
        s.runTo(160);
        Frames hidden;
        for (long long f : s.frames("active", "parts/stock lock", "value", false))
            if (f > 1) hidden.push_back(f);
        EXPECT_EQ(hidden, c.moves) << c.what;
    }
}

TEST(Gadgets, ScenesThatLackAPartKeepWorking) {
    // A light without its companion, beam or sound still switches; a part naming a clip it does
    // not have says so once and ignores touches.
    std::string file = GunScene::editedScene(kCarbine, [](auto& doc) {
        auto& light = GunScene::componentIn(GunScene::objectIn(doc, kLight), "lightsOnOff");
        light.erase("button");
        light.erase("LightSlika");
        light.erase("sound");
        GunScene::componentIn(GunScene::objectIn(doc, kGate), "PlaySingleAnim")["ImeAnimacije"] =
            "gate swing";
    });
    GunScene s(-1,
               "20 tap parts/gun light\n30 tap parts/loading gate\n40 tap parts/loading gate\n");
    s.e.loadSceneFile(file);
    s.run(60);
    EXPECT_TRUE(s.e.find(kLight)->getComponent<quindrel::lightsOnOff>()->isOn);
    EXPECT_TRUE(s.frames("clip", kGate).empty());
    EXPECT_EQ(
        s.logs(),
        "PlaySingleAnim on 'parts/loading gate': no animation player with a clip 'gate swing'; "
        "touches do nothing\n");
}
