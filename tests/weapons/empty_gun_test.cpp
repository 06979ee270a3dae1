// An empty gun asks for a reload: its rounds label turns orange and the reload button lights, and
// the reload takes both back and shows every round indicator again.
#include <gtest/gtest.h>

#include "engine/animation/animation.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/text.hpp"
#include "tests/support/gun_scene.hpp"

using gametest::GunScene;

namespace {

// Reads the cue's own active flag, so a hidden parent does not change the answer. The cue must
// exist: the test that destroys it looks at the label instead.
bool cueShown(GunScene& s) {
    return s.e.find("Canvas/status/reload button")->child("cue")->activeSelf();
}
engine::Color labelColour(GunScene& s) {
    return s.e.find("Canvas/status/Text")->getComponent<engine::Text>()->color();
}

}  // namespace

// Shots are 30 frames apart, starting at frame 30. For 6 rounds the last click is at 180 and the
// reload click at 30 + 180 + 30 = 240; the first checks come at 175, with one round still in.
TEST(EmptyGun, WarnsUntilTheReloadAndOnlyWhenEmpty) {
    struct Case {
        int scene, rounds;
    } cases[] = {{gametest::kRevolver, 6},
                 {gametest::kSnub, 5},
                 {gametest::kCarbine, 8},
                 {gametest::kHunter, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        std::string script;
        for (int i = 0; i < c.rounds; ++i)
            script += std::to_string(30 + 30 * i) + " click Canvas/status/fire button\n";
        const int reload = 30 + 30 * c.rounds + 30;
        script += std::to_string(reload) + " click Canvas/status/reload button\n";
        GunScene s(c.scene, script);
        s.run(30 + 30 * (c.rounds - 1) - 5);
        EXPECT_FALSE(cueShown(s)) << "one round left";
        EXPECT_EQ(labelColour(s), engine::Color::white());
        // The reload click belongs to this frame, yet the warning is still expected here; three
        // frames later the cue must be out.
        s.runTo(reload);
        EXPECT_EQ(s.label(), "x 0");
        EXPECT_TRUE(cueShown(s));
        // White would pass the red check as well, so the low blue is what tells the warning from
        // the normal colour.
        engine::Color warn = labelColour(s);
        EXPECT_GT(warn.r, 0.9f);
        EXPECT_LT(warn.b, 0.5f) << "the label's colour warns";
        s.run(3);
        EXPECT_FALSE(cueShown(s)) << "the reload put the cue out";
        s.run(300);
        EXPECT_EQ(s.label(), "x " + std::to_string(c.rounds));
        EXPECT_EQ(labelColour(s), engine::Color::white()) << "the reload clip gave the white back";
        // The tags run from revbullet0 to one below the round count, so a 5-round gun is checked
        // up to revbullet4.
        for (int i = 0; i < c.rounds; ++i)
            EXPECT_TRUE(s.e.findWithTag("revbullet" + std::to_string(i))
                            ->getComponent<engine::SpriteRenderer>()
                            ->enabled())
                << "round indicator " << i << " is back";
    }
}

// With unlimited ammunition the count never reaches 0: no warning.
TEST(EmptyGun, UnlimitedAmmunitionNeverWarns) {
    // The toggle is set at frame 5, before the first shot at 30. Eight shots by frame 240 are two
    // more than the revolver's 6 rounds, so a count that still fell would have run out.
    std::string script = "5 set Canvas/menu/Unlimited true\n";
    for (int i = 0; i < 8; ++i)
        script += std::to_string(30 + 30 * i) + " click Canvas/status/fire button\n";
    GunScene s(gametest::kRevolver, script);
    s.run(300);
    EXPECT_EQ(s.shots().size(), 8u);
    EXPECT_FALSE(cueShown(s));
    EXPECT_EQ(labelColour(s), engine::Color::white());
}

// A scene without the cue (or one that lost it) still warns with the label.
TEST(EmptyGun, WithoutACueTheLabelAloneWarns) {
    std::string script;
    for (int i = 0; i < 5; ++i)
        script += std::to_string(30 + 30 * i) + " click Canvas/status/fire button\n";
    script += "200 click Canvas/status/reload button\n";
    GunScene s(gametest::kSnub, script);
    s.run(5);
    // Destroyed after five frames, so the cue was there when the scene started and is gone before
    // the first shot.
    s.e.destroy(*s.e.find("Canvas/status/reload button")->child("cue"));
    s.runTo(195);
    EXPECT_EQ(s.label(), "x 0");
    // White has equal red and blue, so a gap above 0.5 needs a real change of colour.
    EXPECT_GT(labelColour(s).r - labelColour(s).b, 0.5f);
    s.run(30);
    EXPECT_TRUE(s.e.find("parts")->getComponent<engine::Animation>()->isPlaying())
        << "the reload went on";
}
