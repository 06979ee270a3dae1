// The light a shot throws on the gun: on for the shot's first frames, and never left on by a
// reload that cuts the fire clip short, so that the next shot lights the gun again.
#include <gtest/gtest.h>

#include "tests/support/gun_scene.hpp"

using gametest::GunScene;

TEST(ShotLight, LightsEachShotAndIsNotLeftOnByAReload) {
    for (int scene : {gametest::kRevolver, gametest::kSnub}) {
        SCOPED_TRACE(scene);
        // The reload is asked for during the first shot and cuts its clip short.
        GunScene s(scene,
                   "30 click Canvas/status/fire button\n31 click Canvas/status/reload button\n"
                   "400 click Canvas/status/fire button\n");
        s.run(460);
        auto on = s.frames("active", "parts/light", "value", true);
        auto off = s.frames("active", "parts/light", "value", false);
        ASSERT_EQ(s.shots().size(), 2u);
        ASSERT_FALSE(on.empty()) << "the shot after the reload lit the gun";
        EXPECT_GT(on.back(), 400);
        EXPECT_EQ(off.size(), on.size()) << "every light went out";
        EXPECT_FALSE(s.e.find("parts")->child("light")->activeSelf());
        EXPECT_LE(off.back() - on.back(), 8) << "a few frames";
    }
}
