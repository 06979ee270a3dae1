// Values a scene or a player can give that the gun code must survive without undefined behaviour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "controls/menu_script.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/slider.hpp"
#include "tests/support/gun_scene.hpp"
#include "weapons/revolver/prebacaj.hpp"
#include "weapons/zoom/camera_in.hpp"

using gametest::GunScene;
using gametest::json;

namespace {

// A row runs as edit, load, five frames, afterStart, then on to frame 90 and check. An empty
// editScene also selects the plain revolver scene; check is called without a test for empty, so
// each row must give one.
struct OddCase {
    const char* name;
    std::function<void(json&)> editScene;  // before the load; may be empty
    const char* script;
    std::function<void(GunScene&)> afterStart;  // at frame 5; may be empty
    std::function<void(GunScene&)> check;
};

// A slow motion of 2 means half speed, so 0 or -2 taken as it stands would give no usable speed; 1
// is expected instead. The size check guards clips[0], and at(0) throws if no fire sound was
// recorded.
void fireClipAtNormalSpeed(GunScene& s) {
    auto clips = s.events("clip", "parts");
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_FLOAT_EQ(clips[0]["speed"].get<float>(), 1.0f);
    EXPECT_FLOAT_EQ(s.events("sound", "sounds/fire").at(0)["pitch"].get<float>(), 1.0f);
}

// The minimum goes down to -5 before the value is set, so that 0 and -2 lie inside the slider's
// range.
void slowMotionOf(GunScene& s, float v) {
    auto slider = s.e.find("Canvas/menu/slider")->getComponent<engine::Slider>();
    slider->setMinValue(-5);
    slider->setValue(v);
}

const OddCase kCases[] = {
    {"SlowMotionZeroCountsAsNormalSpeed", nullptr, "30 tap tag:ok\n",
     [](GunScene& s) { slowMotionOf(s, 0); }, fireClipAtNormalSpeed},
    {"SlowMotionNegativeCountsAsNormalSpeed", nullptr, "30 tap tag:ok\n",
     [](GunScene& s) { slowMotionOf(s, -2); }, fireClipAtNormalSpeed},
    {"SlowMotionNotANumberCountsAsNormalSpeed", nullptr, "30 tap tag:ok\n",
     [](GunScene& s) { slowMotionOf(s, std::numeric_limits<float>::quiet_NaN()); },
     fireClipAtNormalSpeed},
    {"NegativeZoomDurationZoomsAtOnce", nullptr, "30 click Canvas/status/zoom back/zoom\n",
     [](GunScene& s) {
         // Set at frame 5, ahead of the zoom click at 30; the resulting size is read at frame 90.
         s.e.find("Main Camera")->getComponent<quindrel::CameraIn>()->duration = -1;
     },
     [](GunScene& s) { EXPECT_FLOAT_EQ(engine::mainCamera(s.e)->orthographicSize, 0.856f); }},
    {"DestroyedToOffObjectIsSkippedByTheMenu", nullptr,
     "20 click Canvas/options\n40 click Canvas/options\n",
     [](GunScene& s) { s.e.destroy(*s.e.find("Canvas/back")); },
     [](GunScene& s) {
         // The click at 20 opens the menu and the one at 40 must close it again, with the back
         // button already destroyed at frame 5.
         EXPECT_FALSE(s.e.find("Canvas/menu")->getComponent<quindrel::MenuScript>()->open());
     }},
    {"NegativeCountHoldsNoRounds",
     [](json& doc) {
         GunScene::componentIn(GunScene::objectIn(doc, "parts/trigger"), "Prebacaj")["Count"] = -1;
     },
     "30 tap tag:ok\n", nullptr,
     [](GunScene& s) {
         EXPECT_EQ(s.label(), "x 0");
         EXPECT_TRUE(s.shots().empty()) << "an empty gun clicks";
     }},
    {"HammerWithoutATriggerToSetBack",
     [](json& doc) {
         // Without its tag the trigger is no longer found by tag, though the object stays in the
         // scene.
         GunScene::objectIn(doc, "parts/trigger")["tag"] = "Untagged";
         auto& parts = GunScene::objectIn(doc, "parts")["components"];  // it needs the trigger too
         // remove_if moves the components to keep to the front and erase cuts off the rest. The
         // reference makes the change reach the document itself.
         parts.erase(std::remove_if(parts.begin(), parts.end(),
                                    [](const json& c) { return c["type"] == "RevolverScript"; }),
                     parts.end());
     },
     "30 tap tag:rep\n", nullptr,
     [](GunScene& s) { EXPECT_EQ(s.frames("sound", "sounds/hammerCockSound").size(), 1u); }},
};

class OddValues : public ::testing::TestWithParam<OddCase> {};

TEST_P(OddValues, AreSurvivedWithASafeDefault) {
    const OddCase& c = GetParam();
    // Edited rows start with -1 and load their own file on the next line; the others start
    // directly in the revolver scene.
    GunScene s(c.editScene ? -1 : gametest::kRevolver, c.script);
    if (c.editScene) s.e.loadSceneFile(GunScene::editedScene(gametest::kRevolver, c.editScene));
    s.run(5);
    if (c.afterStart) c.afterStart(s);
    // Reaches frame 90, which leaves 60 frames after a touch at 30 for its effects to be recorded.
    s.run(85);
    c.check(s);
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}

// The row's name becomes the end of the test's name, so names must be unique and made of letters
// and digits, without spaces.
INSTANTIATE_TEST_SUITE_P(Guards, OddValues, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
