// The gun scenes on phone screens from 4:3 to 21:9, held either way: the controls, the gun and the
// round indicators each where a player can see and reach them, none over another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/support/gun_scene.hpp"
#include "weapons/launcher/launcher.hpp"

using gametest::GunScene;

namespace {

struct Screen {
    int w, h;
};
constexpr Screen kScreens[] = {{1080, 1920}, {1920, 1080}, {1536, 2048}, {2048, 1536},
                               {1080, 2520}, {2520, 1080}, {540, 960},   {960, 540}};
const char* const kControls[] = {"Canvas/status/Text",
                                 "Canvas/status/fire button",
                                 "Canvas/status/reload button",
                                 "Canvas/status/zoom back",
                                 "Canvas/options",
                                 "Canvas/back"};

engine::Rect rectOf(GunScene& s, const std::string& path) {
    return s.e.find(path)->getComponent<engine::RectTransform>()->screenRect();
}

bool inside(const engine::Rect& r, const Screen& screen) {
    return r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 &&
           r.x + r.width <= screen.w + 0.01f && r.y + r.height <= screen.h + 0.01f;
}

bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

std::string name(const Screen& screen) {
    return std::to_string(screen.w) + "x" + std::to_string(screen.h);
}

std::string atScreen(const Screen& screen) {
    return "1 screen " + std::to_string(screen.w) + " " + std::to_string(screen.h) + "\n";
}

}  // namespace

TEST(Layout, ControlsGunAndRoundsEachHaveTheirOwnPlaceOnTheScreen) {
    for (int scene : {gametest::kRevolver, gametest::kSnub})
        for (const Screen& screen : kScreens) {
            SCOPED_TRACE(testing::Message() << "scene " << scene << " at " << name(screen));
            GunScene s(scene, atScreen(screen));
            s.run(3);
            std::vector<engine::Rect> controls;
            for (const char* path : kControls) {
                engine::Rect r = rectOf(s, path);
                EXPECT_TRUE(inside(r, screen)) << path << " reaches off the screen";
                for (std::size_t i = 0; i < controls.size(); ++i)
                    EXPECT_FALSE(overlap(r, controls[i])) << path << " lies over " << kControls[i];
                controls.push_back(r);
            }
            EXPECT_TRUE(inside(rectOf(s, "Canvas/status/zoom back/zoom"), screen))
                << "the zoom label";

            // What the player touches on the gun shows, and no control covers it.
            auto free = [&](const engine::Camera& camera, engine::Vec3 world,
                            const std::string& what) {
                engine::Vec3 p = camera.worldToScreenPoint(world);
                EXPECT_TRUE(p.x > 0 && p.y > 0 && p.x < screen.w && p.y < screen.h)
                    << what << " is off the screen";
                for (std::size_t i = 0; i < controls.size(); ++i)
                    EXPECT_FALSE(controls[i].contains({p.x, p.y}))
                        << what << " is under " << kControls[i];
            };
            const engine::Camera& main = *engine::mainCamera(s.e);
            free(main, s.e.findWithTag("ok")->getComponent<engine::BoxCollider>()->worldCenter(),
                 "the trigger");
            if (auto hammer = s.e.findWithTag("rep"))
                free(main, hammer->getComponent<engine::BoxCollider>()->worldCenter(),
                     "the hammer");
            free(main, s.e.find("muzzle flash")->transform().position(), "the muzzle");
            free(main, s.e.find("parts/grip")->transform().position(), "the grip");

            const engine::Camera& rounds =
                *s.e.find("rounds camera")->getComponent<engine::Camera>();
            for (int i = 0;; ++i) {
                auto round = s.e.findWithTag("revbullet" + std::to_string(i));
                if (!round) {
                    EXPECT_GE(i, 5) << "the scene's round indicators";
                    break;
                }
                free(rounds, round->transform().position(), "round indicator " + std::to_string(i));
            }
        }
}

// The newer guns on the same screens: what a player touches on each, through the camera that
// finds it, shows clear of the controls (a button a scene hides, sized to nothing, is left out),
// and so do the round indicators where the gun has them.
TEST(Layout, TheNewerGunsTouchablePartsShowClearOfTheControls) {
    struct Target {
        const char* camera;  ///< the camera object's name
        const char* path;    ///< an object with a collider, or "tag:NAME"
    };
    struct Gun {
        int scene;
        int rounds;  ///< round indicators the scene shows (0: none)
        std::vector<Target> targets;
    };
    const char* main = "Main Camera";
    const Gun guns[] = {
        {gametest::kLauncher,
         0,
         {{main, "launcher gun/receiver"},
          {main, "launcher gun/receiver/trigger"},
          {main, "launcher gun/barrel"},
          {"camera options", "launcher ammo/grenade"}}},
        {gametest::kTwoBarrel,
         0,
         {{main, "parts"},
          {main, "tag:ok"},
          {main, "parts/hinge/bullet1"},
          {main, "parts/hinge/bullet2"}}},
        {gametest::kCarbine,
         8,
         {{main, "tag:ok"},
          {main, "tag:rep"},
          {main, "parts/gun light"},
          {main, "parts/loading gate"}}},
        {gametest::kHunter, 6, {{main, "tag:ok"}, {main, "tag:rep"}, {main, "parts/stock"}}},
        {gametest::kPistol, 8, {{main, "tag:ok"}, {main, "tag:rep"}, {main, "parts/slide"}}},
        {gametest::kPump, 6, {{main, "tag:ok"}, {main, "parts/pump"}, {main, "parts/loose shell"}}},
    };
    for (const Gun& gun : guns)
        for (const Screen& screen : kScreens) {
            SCOPED_TRACE(testing::Message() << "scene " << gun.scene << " at " << name(screen));
            GunScene s(gun.scene, atScreen(screen));
            s.run(30);  // the launcher's ammunition slides into place in its first 0.3 s
            std::vector<std::pair<const char*, engine::Rect>> controls;
            for (const char* path : kControls) {
                engine::Rect r = rectOf(s, path);
                if (r.width * r.height == 0) continue;
                EXPECT_TRUE(inside(r, screen)) << path << " reaches off the screen";
                controls.emplace_back(path, r);
            }
            auto free = [&](const char* cameraName, engine::Vec3 world, const std::string& what) {
                const engine::Camera& camera =
                    *s.e.find(cameraName)->getComponent<engine::Camera>();
                engine::Vec3 p = camera.worldToScreenPoint(world);
                EXPECT_TRUE(p.x > 0 && p.y > 0 && p.x < screen.w && p.y < screen.h)
                    << what << " is off the screen";
                for (const auto& [path, r] : controls)
                    EXPECT_FALSE(r.contains({p.x, p.y})) << what << " is under " << path;
            };
            for (const Target& t : gun.targets) {
                const std::string path = t.path;
                auto object =
                    path.rfind("tag:", 0) == 0 ? s.e.findWithTag(path.substr(4)) : s.e.find(path);
                ASSERT_TRUE(object) << path;
                free(t.camera, object->getComponent<engine::BoxCollider>()->worldCenter(), path);
            }
            if (gun.scene == gametest::kLauncher) {
                // Raised after a shot, the ammunition is out of sight, also on the longest screen.
                const engine::Camera& options =
                    *s.e.find("camera options")->getComponent<engine::Camera>();
                const float raise = s.e.find("launcher gun/receiver")
                                        ->getComponent<quindrel::Launcher>()
                                        ->kolikoGore;
                const auto& grenade = *s.e.find("launcher ammo/grenade");
                engine::Vec3 low = grenade.getComponent<engine::BoxCollider>()->worldCenter() +
                                   engine::Vec3(0, raise - 0.5f, 0);
                EXPECT_GT(options.worldToScreenPoint(low).y, screen.h) << "the raised tray shows";
            }
            for (int i = 0; i < gun.rounds; ++i) {
                auto round = s.e.findWithTag("revbullet" + std::to_string(i));
                ASSERT_TRUE(round) << "round indicator " << i;
                free("rounds camera", round->transform().position(),
                     "round indicator " + std::to_string(i));
            }
        }
}

// Zoomed in and out again, the round indicators keep their place: their camera does not zoom.
TEST(Layout, ZoomLeavesTheRoundIndicatorsWhereTheyWere) {
    GunScene s(gametest::kRevolver, "10 click Canvas/status/zoom back/zoom\n");
    s.run(5);
    const engine::Camera& rounds = *s.e.find("rounds camera")->getComponent<engine::Camera>();
    engine::Vec3 world = s.e.findWithTag("revbullet0")->transform().position();
    engine::Vec3 before = rounds.worldToScreenPoint(world);
    s.run(60);
    ASSERT_LT(engine::mainCamera(s.e)->orthographicSize, 2) << "zoomed";
    engine::Vec3 after = rounds.worldToScreenPoint(world);
    EXPECT_NEAR(after.x, before.x, 1e-3f);
    EXPECT_NEAR(after.y, before.y, 1e-3f);
}

TEST(Layout, TheOpenOptionsMenuFitsTheScreenAndLeavesTheControlsFree) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(name(screen));
        GunScene s(gametest::kRevolver, atScreen(screen) + "5 click Canvas/options\n");
        s.run(40);
        engine::Rect menu = rectOf(s, "Canvas/menu");
        EXPECT_TRUE(inside(menu, screen)) << "the panel reaches off the screen";
        // The button that closes it and the status bar's controls, which stay usable, are free;
        // the back button is hidden while the menu is open.
        // On a 4:3 screen held upright the panel, sized by the short side, is too tall to clear
        // the controls at the bottom corners; it is drawn over the zoom button there.
        const bool squatPortrait = screen.h > screen.w && screen.h * 3 < screen.w * 4 + 1;
        for (const char* path : kControls)
            if (std::string(path) != "Canvas/back" &&
                !(squatPortrait && std::string(path) == "Canvas/status/zoom back")) {
                EXPECT_FALSE(overlap(menu, rectOf(s, path))) << "the panel covers " << path;
            }
        for (const char* toggle :
             {"Unlimited", "Screen Rotation", "Smoke", "Vibration", "Shake", "slider"})
            EXPECT_TRUE(inside(rectOf(s, std::string("Canvas/menu/") + toggle), screen)) << toggle;
    }
}
