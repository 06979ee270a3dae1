/*
 * Makes the platform components known to the registry, with the field and the operations that can
 * be reached by name. Each name is a plain string beside a member pointer, so renaming a method
 * leaves the registered name as it was.
 */
#include "platform/register_platform.hpp"

#include "platform/ads_manager.hpp"
#include "platform/android_plugins.hpp"
#include "platform/call_ads.hpp"
#include "platform/sharee_new.hpp"
#include "platform/social_plugin.hpp"

namespace quindrel {

void registerPlatform(engine::Registry& r) {
    r.add<AdsManager>()
        .field("gameIdAdNetwork", &AdsManager::gameIdAdNetwork)
        .op("Init", &AdsManager::Init)
        .op("OnLevelFinishedLoading", &AdsManager::OnLevelFinishedLoading)
        .op("ShowAdCoreSecondStart", &AdsManager::ShowAdCoreSecondStart)
        .op("ShowInterstitial", &AdsManager::ShowInterstitial);
    r.add<CallAds>().op("CallInterstitialShow", &CallAds::CallInterstitialShow);
    // Has no operations of its own: its calls are static and take an engine, so AndroidPlugins
    // stands in front of them.
    r.add<SocialPlugin>();
    // callShareOnFacebook is private and is not registered, so it cannot be called by name.
    r.add<AndroidPlugins>()
        .op("callShareOnTwitter", &AndroidPlugins::callShareOnTwitter)
        .op("makeToast", &AndroidPlugins::makeToast)
        .op("alert", &AndroidPlugins::alert)
        .op("openShareIntent", &AndroidPlugins::openShareIntent)
        .op("Vibrate", &AndroidPlugins::Vibrate);
    r.add<ShareeNew>().op("StartSharing", &ShareeNew::StartSharing);
}

}  // namespace quindrel
