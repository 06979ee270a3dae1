/*
 * Runs the plugin calls in a small menu scene and compares the traced Android calls with an exact
 * list, both with and without a phone. Each test builds its own PlatformScene, whose flag picks
 * the phone case, and loads kMenu before it looks up the component. The phone tests clear the
 * trace after the load, so the list holds just what the test itself caused.
 */
#include "platform/android_plugins.hpp"

#include <gtest/gtest.h>

#include "engine/app/recording_bridge.hpp"
#include "platform/social_plugin.hpp"
#include "tests/platform/platform_scene.hpp"

using platformtest::kMenu;
using platformtest::PlatformScene;
using quindrel::AndroidPlugins;

namespace {

// Seven calls, two of them Vibrate, which leaves no trace. The other five give the five activity
// calls expected on a phone, in this order, and match the five refusals counted off one.
void everyCall(PlatformScene& s) {
    auto plugins = s.e.find("plugins")->getComponent<AndroidPlugins>();
    plugins->callShareOnTwitter();
    plugins->makeToast("Saved");
    plugins->alert();
    plugins->openShareIntent();
    plugins->Vibrate();
    quindrel::SocialPlugin::callShareOnFacebook(s.e);
    quindrel::SocialPlugin::Vibrate(200);
}

}  // namespace

TEST(AndroidPlugins, OnAPhoneEachReachesThePluginWithTheAppsTextsInOrder) {
    PlatformScene s(true);
    s.load(kMenu);
    s.e.trace().clear();
    everyCall(s);
    // The same object number has to come back in each call, which shows that one activity is
    // reused.
    const std::string player = R"({"class":"com.quindrel.player.QuindrelActivity","object":1})";
    const std::string link = "market://details?id=" +
                             std::string(s.e.service<engine::Application>().packageIdentifier());
    EXPECT_EQ(s.androidCalls(),
              (std::vector<std::string>{
                  R"(findClass ["com.quindrel.player.QuindrelActivity"])",
                  R"(getStatic ["com.quindrel.player.QuindrelActivity","currentActivity"])",
                  "call [" + player + R"(,"shareOnTwitter"])",
                  "call [" + player + R"(,"makeToast","Saved"])",
                  "call [" + player + R"(,"alert","Are you sure you want to quit?"])",
                  "call [" + player + R"(,"openShareIntent"," Get Quindrel )" + link +
                      R"( ","Pellomar! "])",
                  "call [" + player + R"(,"shareOnFacebook"])",
              }))
        << "the activity is found once; Vibrate calls nothing";
}

TEST(AndroidPlugins, OffAPhoneNothingIsCalledAndTheLogSaysSo) {
    PlatformScene s(false);
    s.load(kMenu);
    everyCall(s);
    EXPECT_TRUE(s.androidCalls().empty());
    EXPECT_TRUE(s.e.findByName("toast")) << "the player still sees an answer";
    auto logs = s.logs();
    EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                            [](const std::string& l) {
                                return l.find("needs a phone") != std::string::npos;
                            }),
              5);
}

TEST(AndroidPlugins, ANewBridgeFindsTheActivityAgain) {
    // The second pass has a new engine in the same process. An activity kept beyond its bridge
    // would skip the lookup and leave one call instead of three.
    for (int run = 0; run < 2; ++run) {
        PlatformScene s(true);
        s.load(kMenu);
        s.e.trace().clear();
        s.e.find("plugins")->getComponent<AndroidPlugins>()->alert();
        ASSERT_EQ(s.androidCalls().size(), 3u) << "run " << run << ": lookup, field, call";
    }
}
