// The vibration option: with it on, each shot of every gun gives the phone one short vibration
// (the host activity's vibrate, traced as an android call); with it off, none.
#include <gtest/gtest.h>

#include "engine/app/application.hpp"
#include "tests/support/gun_scene.hpp"

using gametest::GunScene;

namespace {

// Counts trace records, not frames, so two vibrations in one frame count as two. The quotes in the
// searched text make it match the whole string "vibrate" among the arguments, not a longer name
// containing it.
int vibrations(GunScene& s) {
    int n = 0;
    for (const auto& j : s.events("android"))
        if (j["call"] == "call" && j["args"].dump().find("\"vibrate\"") != std::string::npos) ++n;
    return n;
}

}  // namespace

TEST(Vibration, EachShotOfEveryGunVibratesWhileTheOptionIsOn) {
    struct Gun {
        int scene;
        const char* shots;  ///< a script that fires two shots
    };
    const char* kTwice = "30 click Canvas/status/fire button\n90 click Canvas/status/fire button\n";
    const Gun guns[] = {
        {gametest::kRevolver, kTwice},
        {gametest::kSnub, kTwice},
        {gametest::kCarbine, kTwice},
        {gametest::kHunter, kTwice},
        {gametest::kPistol, kTwice},
        {gametest::kPump, "30 click Canvas/status/fire button\n60 tap parts/pump\n90 tap tag:ok\n"},
        {gametest::kTwoBarrel, kTwice},
        {gametest::kLauncher,
         "20 tap launcher ammo/grenade via camera options\n60 tap launcher gun/receiver\n"
         "200 tap launcher gun/barrel\n240 tap launcher gun/barrel\n"
         "300 tap launcher ammo/grenade via camera options\n340 tap launcher gun/receiver\n"},
    };
    // Each pass builds a fresh scene, so no shots or trace records carry over between guns or
    // option values.
    for (const Gun& gun : guns)
        for (int on : {1, 0}) {
            SCOPED_TRACE(testing::Message() << "scene " << gun.scene << ", vibration " << on);
            GunScene s(gun.scene, gun.shots);
            s.settings().setInt("vibrate", on);
            s.e.service<engine::Application>().setOnDevice(true);
            s.run(420);
            // The launcher's Fire plays a clip on the main camera for each shot, so its shots are
            // counted from those clips.
            const int shots = gun.scene == gametest::kLauncher
                                  ? static_cast<int>(s.frames("clip", "Main Camera").size())
                                  : static_cast<int>(s.shots().size());
            // Checked first because the next comparison alone would pass with the option on if the
            // gun never fired: 0 shots, 0 vibrations.
            EXPECT_EQ(shots, 2);
            EXPECT_EQ(vibrations(s), on ? shots : 0);
            EXPECT_FALSE(s.errorsLogged()) << s.logs();
        }
}

TEST(Vibration, AHostThatCannotVibrateSaysSoOnceAndTheGunFiresOn) {
    GunScene s(gametest::kRevolver,
               "30 click Canvas/status/fire button\n90 click Canvas/status/fire button\n");
    // Unlike the test above, setOnDevice is not called here, so the option is on but no android
    // call is expected.
    s.settings().setInt("vibrate", 1);
    s.run(150);
    EXPECT_EQ(s.shots().size(), 2u);
    EXPECT_EQ(vibrations(s), 0);
    // Compares the whole log: two shots must leave one line, so a repeat at the second shot fails.
    EXPECT_EQ(s.logs(), "this host cannot vibrate\n");
}
