// The light a shot throws on the gun and the room: on exactly while the muzzle flash shows,
// brightest as it bursts, and slowed with the rest of the shot in slow motion. The carbine's
// gun light lights the wall exactly while its beam shows; the launcher's fireball lights the
// room while it burns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/effects/particle_emitter.hpp"
#include "engine/render/light.hpp"
#include "tests/support/gun_scene.hpp"

using gametest::GunScene;

namespace {

// Frame by frame from now to `last`: whether the light shines and whether the emitter shows a
// particle; the light's intensity in the frames it shines.
struct Watched {
    std::vector<bool> shines, shows;
    std::vector<float> intensity;
};

Watched watch(GunScene& s, const std::string& light, const std::string& emitter, long long last) {
    Watched w;
    s.run(1);  // the scene loads
    auto l = s.e.find(light)->getComponent<engine::Light>();
    auto p = s.e.find(emitter)->getComponent<engine::ParticleEmitter>();
    while (s.e.frameCount() < last) {
        s.run(1);
        w.shines.push_back(l->isActiveAndEnabled());
        w.shows.push_back(p->isActiveAndEnabled() && p->particleCount() > 0);
        if (w.shines.back()) w.intensity.push_back(l->intensity());
    }
    return w;
}

int count(const std::vector<bool>& v) {
    int n = 0;
    for (bool b : v) n += b;
    return n;
}

}  // namespace

TEST(ShotLight, TheMuzzleLightShinesExactlyWhileTheFlashShows) {
    for (int scene : {gametest::kRevolver, gametest::kSnub, gametest::kTwoBarrel,
                      gametest::kCarbine, gametest::kHunter, gametest::kPistol, gametest::kPump}) {
        SCOPED_TRACE(scene);
        GunScene s(scene, "30 click Canvas/status/fire button\n");
        const Watched w = watch(s, "muzzle flash/light", "muzzle flash/flash", 120);
        ASSERT_EQ(s.shots().size(), 1u);
        EXPECT_EQ(w.shines, w.shows);
        EXPECT_GE(count(w.shines), 2);
        for (std::size_t i = 1; i < w.intensity.size(); ++i)
            EXPECT_LE(w.intensity[i], w.intensity[i - 1]) << "it bursts, then fades";
        // The trace tells when it rises and when it goes out.
        EXPECT_EQ(s.frames("light", "muzzle flash/light", "on", true).size(), w.intensity.size());
        EXPECT_EQ(s.frames("light", "muzzle flash/light", "on", false).size(), 1u);
    }
}

TEST(ShotLight, SlowMotionDrawsTheFlashAndItsLightOut) {
    GunScene normal(gametest::kRevolver, "30 click Canvas/status/fire button\n");
    GunScene slow(gametest::kRevolver,
                  "5 set Canvas/menu/slider 4\n30 click Canvas/status/fire button\n");
    const Watched a = watch(normal, "muzzle flash/light", "muzzle flash/flash", 150);
    const Watched b = watch(slow, "muzzle flash/light", "muzzle flash/flash", 150);
    EXPECT_EQ(b.shines, b.shows);
    EXPECT_GE(count(b.shines), 4 * count(a.shines) - 1);
    ASSERT_GE(b.intensity.size(), 3u);
    EXPECT_LT(b.intensity.back(), b.intensity.front()) << "the player sees it fade";
}

TEST(ShotLight, TheCarbinesGunLightLightsTheWallWhileItsBeamShows) {
    GunScene s(gametest::kCarbine, "20 tap parts/gun light\n60 tap parts/gun light\n");
    s.run(1);
    auto spot = s.e.find("parts/gun light")->child("beam/spot")->getComponent<engine::Light>();
    auto beam = s.e.find("parts/gun light")->child("beam");
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->kind, engine::LightKind::Spot);
    int on = 0;
    for (int frame = 2; frame <= 90; ++frame) {
        s.run(1);
        EXPECT_EQ(spot->isActiveAndEnabled(), beam->activeInHierarchy()) << frame;
        on += spot->isActiveAndEnabled();
    }
    EXPECT_EQ(on, 40);
}

TEST(ShotLight, TheLaunchersFireballLightsTheRoomWhileItBurns) {
    GunScene s(gametest::kLauncher,
               "20 tap launcher ammo/grenade via camera options\n60 tap launcher gun/receiver\n");
    const Watched w = watch(s, "explosion/light", "explosion/fireball", 240);
    EXPECT_EQ(w.shines, w.shows);
    EXPECT_GE(count(w.shines), 30) << "the fireball burns for 0.7 s";
}
