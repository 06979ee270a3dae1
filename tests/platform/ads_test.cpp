/*
 * Loads the menu and gun scenes in turn to check that one ads manager outlives the scene changes
 * and counts only the menu loads. A second test requests an interstitial with the manager present
 * and again after its object is destroyed, expecting no Android call either way.
 */
#include <gtest/gtest.h>

#include "platform/ads_manager.hpp"
#include "platform/call_ads.hpp"
#include "tests/platform/platform_scene.hpp"

using platformtest::kGun;
using platformtest::kMenu;
using platformtest::PlatformScene;
using quindrel::AdsManager;

TEST(Ads, TheManagerCountsMainMenuLoadsAndSkipsThree) {
    PlatformScene s;
    std::vector<int> seen;
    s.load(kMenu);  // the first load of the menu counts too
    const engine::Ref<AdsManager> first = AdsManager::instance();
    ASSERT_TRUE(first);
    seen.push_back(first->counter());
    for (int index : {kGun, kMenu, kGun, kMenu, kMenu, kGun}) {
        s.load(index);
        seen.push_back(first->counter());
    }
    // The menu loads give 1, 2, -1, 0: the third wraps to -1 instead of reaching 3, and gun loads
    // repeat the previous value.
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 2, 2, -1, 0, 0}));
    EXPECT_EQ(AdsManager::instance().get(), first.get()) << "later copies gave way";
    EXPECT_TRUE(first->inilized());
    int ads = 0;
    for (const auto& root : s.e.roots())
        if (!root->destroyed() && root->name() == "ads") ++ads;
    EXPECT_EQ(ads, 1) << "each scene's copy destroyed its own object";
    auto logs = s.logs();
    EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                            [](const std::string& l) { return l.starts_with("ads: "); }),
              4)
        << "one line a count: four loads of the menu";
}

TEST(Ads, AnInterstitialRequestIsAcceptedWithOrWithoutAManager) {
    PlatformScene s;
    s.load(kMenu);
    auto call = s.e.find("plugins")->getComponent<quindrel::CallAds>();
    call->CallInterstitialShow();
    // `call` belongs to the separate `plugins` object, so it stays usable after `ads` goes.
    s.e.destroy(*s.e.find("ads"));
    s.run();
    EXPECT_FALSE(AdsManager::instance());
    call->CallInterstitialShow();
    s.run();
    EXPECT_TRUE(s.androidCalls().empty());
}
