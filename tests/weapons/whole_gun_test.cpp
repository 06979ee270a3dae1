// The carbine, the hunting revolver, the launcher and the two-barrel gun do for a player what the
// revolvers do: reload sounds, spent cases heard landing, trigger and hammer at rest on the gun
// however it moves, and a rounds label that counts what the gun holds, beside its icon.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/effects/particle_emitter.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "tests/support/gun_scene.hpp"
#include "weapons/revolver/particle_sound.hpp"
#include "weapons/revolver/prebacaj.hpp"

using gametest::GunScene;
using Frames = std::vector<long long>;

namespace {

std::string shots(int first, int count, int every) {
    std::string script;
    for (int i = 0; i < count; ++i)
        script += std::to_string(first + every * i) + " click Canvas/status/fire button\n";
    return script;
}

/// Shell sounds heard: a case that hit the floor (or anything else).
std::size_t casesHeard(const GunScene& s) {
    return s.events("sound", "sounds/shell 1").size() + s.events("sound", "sounds/shell 2").size();
}

/// How far, in degrees, a part is turned against the gun it sits in from `expected`.
float offTheGun(GunScene& s, const std::string& part, engine::Vec3 expected = {0, 0, 0}) {
    engine::GameObject& object = *s.e.find(part);
    engine::Quat onGun =
        glm::inverse(object.parent()->transform().rotation()) * object.transform().rotation();
    return engine::angleBetween(onGun, engine::eulerToQuat(expected));
}

}  // namespace

TEST(WholeGun, TheHuntingRevolversReloadSoundsLikeARevolvers) {
    GunScene s(gametest::kHunter, "30 click Canvas/status/reload button\n");
    s.run(300);
    const Frames open = s.frames("sound", "sounds/rev open chamber");
    const Frames drop = s.frames("sound", "sounds/shell drop");
    const Frames in = s.frames("sound", "sounds/bullet in");
    const Frames close = s.frames("sound", "sounds/rev close chamber");
    ASSERT_EQ(open.size(), 1u);
    ASSERT_EQ(drop.size(), 1u);
    ASSERT_EQ(in.size(), 6u) << "one round in for each of the six chambers";
    ASSERT_EQ(close.size(), 1u);
    EXPECT_LT(open[0], drop[0]);
    EXPECT_LT(drop[0], in.front());
    EXPECT_LT(in.back(), close[0]);
    EXPECT_LT(close[0], 31 + 240) << "closed within the four seconds of the reload";
}

TEST(WholeGun, SpentCasesFallAndAreHeard) {
    {
        SCOPED_TRACE("carbine: one case at each lever cycle");
        GunScene s(gametest::kCarbine, shots(30, 3, 60));
        s.run(400);
        EXPECT_EQ(s.frames("particles", "parts/ejection port", "action", "play").size(), 3u);
        EXPECT_GE(casesHeard(s), 3u);
        const Frames heard = s.frames("sound", "sounds/shell 1");
        ASSERT_FALSE(heard.empty());
        EXPECT_GT(heard.front(), 31) << "heard when it lands, not as it leaves";
    }
    {
        SCOPED_TRACE("carbine: cases already out fly on at the next cycle");
        GunScene s(gametest::kCarbine, shots(30, 2, 24));
        s.runTo(70);
        EXPECT_EQ(s.e.find("parts/ejection port")
                      ->getComponent<engine::ParticleEmitter>()
                      ->particleCount(),
                  2u);
    }
    {
        SCOPED_TRACE("hunting revolver: its six at the reload");
        GunScene s(gametest::kHunter, "30 click Canvas/status/reload button\n");
        s.runTo(31 + 70);
        EXPECT_EQ(
            s.e.find("parts/shells")->getComponent<engine::ParticleEmitter>()->particleCount(), 6u);
        s.run(200);
        EXPECT_GE(casesHeard(s), 6u);
    }
}

// The tilting clips: the carbine's fire (2.5°) and reload (−14°), the hunting revolver's fire
// (9°). A touch during each leaves the trigger and hammer where they belong on the gun.
TEST(WholeGun, TriggerAndHammerComeToRestOnATiltingGun) {
    struct Case {
        const char* what;
        int scene;
        std::string script;
        engine::Vec3 trigger, hammer;
    };
    const Case cases[] = {
        {"carbine: trigger let go as the shot tilts the gun",
         gametest::kCarbine,
         "20 tap parts/trigger\n40 down parts/trigger\n44 up\n",
         {},
         {}},
        {"hunting revolver: trigger let go as the shot tilts the gun",
         gametest::kHunter,
         "20 tap parts/trigger\n40 down parts/trigger\n44 up\n",
         {},
         {}},
        {"hunting revolver: a second shot while the first still tilts the gun",
         gametest::kHunter,
         "20 tap parts/trigger\n44 tap parts/trigger\n",
         {},
         {}},
        {"carbine: trigger touched while the reload tilts the gun",
         gametest::kCarbine,
         "20 click Canvas/status/reload button\n60 down parts/trigger\n64 up\n"
         "120 down parts/trigger\n",
         {0, 0, -25},
         {}},
        {"carbine: hammer touched while the reload tilts the gun",
         gametest::kCarbine,
         "20 click Canvas/status/reload button\n100 tap parts/hammer\n",
         {0, 0, -20},
         {0, 0, 35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GunScene s(c.scene, c.script);
        s.run(400);
        // Within what float rounding of an angle allows; the faults this catches were 0.39° and
        // more.
        EXPECT_NEAR(offTheGun(s, "parts/trigger", c.trigger), 0, 0.1f);
        EXPECT_NEAR(offTheGun(s, "parts/hammer", c.hammer), 0, 0.1f);
    }
}

TEST(WholeGun, TheLaunchersLabelCountsItsGrenade) {
    GunScene s(gametest::kLauncher,
               "20 tap launcher ammo/grenade via camera options\n60 tap launcher gun/receiver\n"
               "200 tap launcher gun/barrel\n260 tap launcher gun/barrel\n");
    s.runTo(59);
    EXPECT_EQ(s.label(), "x 1") << "loaded";
    s.runTo(61);
    EXPECT_EQ(s.label(), "x 0") << "fired";
    s.runTo(280);
    EXPECT_EQ(s.label(), "x 0") << "the pump is forward, the tray away";
    s.run(100);
    EXPECT_EQ(s.label(), "x 1") << "the tray is back with the next grenade";
    EXPECT_EQ(s.events("text", "Canvas/status/Text").size(), 3u);
}

// The two-barrel count is the HUD's own label: where the revolver's stands, beside the same
// icon, at every aspect from 4:3 to 21:9 held either way, and written by the gun.
TEST(WholeGun, TheTwoBarrelCountStandsBesideItsIconAtEveryAspect) {
    struct Screen {
        int w, h;
    };
    const Screen screens[] = {{1536, 2048}, {2048, 1536}, {1080, 1920},
                              {1920, 1080}, {1080, 2520}, {2520, 1080}};
    auto rectOf = [](GunScene& s, const std::string& path) {
        return s.e.find(path)->getComponent<engine::RectTransform>()->screenRect();
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(testing::Message() << screen.w << "x" << screen.h);
        const std::string size =
            "1 screen " + std::to_string(screen.w) + " " + std::to_string(screen.h) + "\n";
        GunScene revolver(gametest::kRevolver, size);
        revolver.run(3);
        GunScene gun(gametest::kTwoBarrel, size + "20 tap parts\n70 tap parts/hinge/bullet1\n");
        gun.run(130);
        EXPECT_EQ(gun.label(), "x 1") << "the gun writes the label shown";
        EXPECT_EQ(gun.e.find("Canvas/status/Text")->getComponent<engine::Text>()->color().a, 1);
        for (const char* path : {"Canvas/status/Text", "Canvas/status/Text/icon"})
            EXPECT_EQ(rectOf(gun, path), rectOf(revolver, path)) << path;
    }
}

// What these guns lean on may be missing: a case ejector with no emitter set throws nothing out,
// a launcher whose label is gone still counts its grenade; neither fails.
TEST(WholeGun, MissingCaseEmitterOrLabelIsPassedOver) {
    {
        GunScene s(-1, shots(30, 2, 30));
        s.e.loadSceneFile(GunScene::editedScene(gametest::kCarbine, [](gametest::json& doc) {
            GunScene::componentIn(GunScene::objectIn(doc, "parts/pivot/lrc1_bure"), "CaseEjector")
                .erase("cases");
        }));
        s.run(120);
        EXPECT_EQ(s.shots().size(), 2u);
        EXPECT_TRUE(s.events("particles", "parts/ejection port").empty());
        EXPECT_FALSE(s.errorsLogged()) << s.logs();
    }
    {
        GunScene s(
            gametest::kLauncher,
            "20 tap launcher ammo/grenade via camera options\n60 tap launcher gun/receiver\n");
        s.run(30);
        s.e.destroy(*s.e.find("Canvas/status/Text"));
        s.run(60);
        EXPECT_EQ(quindrel::Prebacaj::countt, 0) << "fired";
        EXPECT_FALSE(s.errorsLogged()) << s.logs();
    }
}

// A case that lands in the frame its emitter was switched on, before the emitter's sound
// component has started, still sounds, and nothing fails.
TEST(WholeGun, ACaseLandingBeforeItsSoundHasStartedSounds) {
    GunScene s(gametest::kRevolver);
    s.run(3);
    engine::GameObject& emitter = s.e.createObject("switched on now");
    emitter.addComponent<quindrel::particle_sound>().onParticleCollision(emitter);
    s.run(1);
    EXPECT_EQ(s.frames("sound", "sounds/shell 1").size(), 1u);
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}
