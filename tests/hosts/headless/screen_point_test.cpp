#include <gtest/gtest.h>

#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "hosts/common/host_world.hpp"

using namespace engine;

namespace {

// A gun at the origin seen by the main camera, and a tray far to the side seen only by a camera
// of its own drawn over it (as the launcher's grenade is).
struct ScreenPoint : ::testing::Test {
    Engine e;
    Camera* main = nullptr;
    Camera* side = nullptr;
    void SetUp() override {
        e.setScreenSize(Vec2(800, 600));
        main = &camera("main", Vec3(0, 0, -10), 0);
        main->gameObject().setTag("MainCamera");
        side = &camera("side", Vec3(98, 0, -10), 1);
    }
    Camera& camera(const std::string& name, Vec3 at, float depth) {
        GameObject& o = e.createObject(name);
        o.transform().setPosition(at);
        Camera& c = o.addComponent<Camera>();
        c.orthographic = true;
        c.depth = depth;
        return c;
    }
    GameObject& box(const std::string& name, Vec3 at) {
        GameObject& o = e.createObject(name);
        o.transform().setPosition(at);
        o.addComponent<BoxCollider>();
        return o;
    }
};

TEST_F(ScreenPoint, GoesThroughTheCameraThatShowsTheObject) {
    const auto onGun = host::screenPointOf(e, box("gun", Vec3(1, 0, 0)));
    ASSERT_TRUE(onGun);
    EXPECT_NEAR(onGun->x, 400 + 60, 0.01);  // 5 units high over 600 px: 60 px a unit
    EXPECT_NEAR(onGun->y, 300, 0.01);

    const auto onTray = host::screenPointOf(e, box("tray", Vec3(98, 1, 0)));
    ASSERT_TRUE(onTray) << "the side camera shows it";
    EXPECT_NEAR(onTray->x, 400, 0.01);
    EXPECT_NEAR(onTray->y, 360, 0.01);

    // Where both cameras show it, the one drawn last (on top) is the one the player sees.
    side->gameObject().transform().setPosition(Vec3(1, 0, -10));
    const auto onTop = host::screenPointOf(e, box("both", Vec3(1, 0, 0)));
    ASSERT_TRUE(onTop);
    EXPECT_NEAR(onTop->x, 400, 0.01);
}

TEST_F(ScreenPoint, NothingForWhatNoCameraShowsOrNoTouchReaches) {
    EXPECT_FALSE(host::screenPointOf(e, box("far off", Vec3(50, 0, 0))));
    EXPECT_FALSE(host::screenPointOf(e, box("behind", Vec3(0, 0, -20))));
    EXPECT_FALSE(host::screenPointOf(e, e.createObject("no collider")));
    side->setEnabled(false);
    EXPECT_FALSE(host::screenPointOf(e, box("tray", Vec3(98, 0, 0))));
}

}  // namespace
