#include <gtest/gtest.h>

#include "controls/menu_script.hpp"
#include "engine/ui/button.hpp"
#include "tests/game_support/gun_scene.hpp"
#include "weapons/prebacaj.hpp"

using gametest::GunScene;
using Frames = std::vector<long long>;

TEST(Controls, BackButtonReturnsToTheFirstScene) {
    GunScene s(gametest::kRevolver, "20 click Canvas/back\n");
    s.run(25);
    auto loads = s.events("scene");
    ASSERT_GE(loads.size(), 4u);
    EXPECT_EQ(loads[2]["action"], "load");
    EXPECT_EQ(loads[2]["index"], 0);
    EXPECT_EQ(s.e.sceneIndex(), 0);
}

TEST(Controls, OptionsButtonOpensAndClosesTheMenu) {
    GunScene s(gametest::kSnub, "20 click Canvas/options\n60 click Canvas/options\n");
    auto menu = [&] { return s.e.find("Canvas/menu")->getComponent<quindrel::MenuScript>(); };
    s.run(40);
    EXPECT_TRUE(menu()->open());
    EXPECT_TRUE(quindrel::Prebacaj::isOptions);
    EXPECT_NEAR(s.e.find("Canvas/menu")->transform().localPosition().x, 0, 1e-3) << "slid in";
    s.run(40);
    EXPECT_FALSE(menu()->open());
    EXPECT_FALSE(quindrel::Prebacaj::isOptions);
}

TEST(Controls, MenuTogglesAreUsableWhileTheMenuIsOpen) {
    GunScene s(gametest::kRevolver,
               "20 click Canvas/options\n50 click Canvas/menu/Smoke\n52 click Canvas/menu/Vibration\n");
    s.run(60);
    EXPECT_EQ(s.settings().getInt("smoke", 1), 0) << "clicked off";
    EXPECT_EQ(s.settings().getInt("vibrate"), 1);
    auto prebacaj = s.e.findWithTag("ok")->getComponent<quindrel::Prebacaj>();
    EXPECT_FALSE(prebacaj->smokeOn());
    EXPECT_TRUE(prebacaj->vibrateOn());
}

TEST(Controls, ScreenRotationToggleAllowsLandscapeRightAtOnce) {
    GunScene s(gametest::kRevolver, "10 set Canvas/menu/Screen Rotation true\n20 set Canvas/menu/Screen Rotation false\n");
    s.run(12);
    auto screens = s.events("screen");
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens.back()["autorotateToLandscapeRight"], true);
    EXPECT_EQ(screens.back()["orientation"], "AutoRotation");
    EXPECT_EQ(s.settings().getInt("screen"), 1);
    s.run(10);
    EXPECT_EQ(s.events("screen").back()["autorotateToLandscapeRight"], false);
    EXPECT_EQ(s.settings().getInt("screen"), 0);
}

TEST(Controls, SceneWithoutARevolverStillHasZoomOptionsAndBack) {
    GunScene s(-1);
    s.e.loadSceneFile("tests/controls/fixtures/no_gun.json");
    s.run(3);
    for (const char* path : {"Canvas/status/fire button", "Canvas/status/reload button"}) {
        s.e.find(path)->getComponent<engine::Button>()->click();
    }
    s.e.find("Canvas/status/zoom back/zoom")->getComponent<engine::Button>()->click();
    s.run(30);
    EXPECT_EQ(s.label("Canvas/status/zoom back/zoom"), "Zoom Out");
    s.e.find("Canvas/options")->getComponent<engine::Button>()->click();
    EXPECT_TRUE(s.e.find("Canvas/menu")->getComponent<quindrel::MenuScript>()->open());
    EXPECT_FALSE(s.e.find("Canvas/back")) << "hidden behind the open menu (ToOff)";
    s.e.find("Canvas/options")->getComponent<engine::Button>()->click();
    s.e.find("Canvas/back")->getComponent<engine::Button>()->click();
    s.run(2);
    EXPECT_EQ(s.e.sceneIndex(), 0);
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}
