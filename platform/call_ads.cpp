/*
 * Looks the manager up on each call, so no scene needs a reference to it.
 */
#include "platform/call_ads.hpp"

#include "platform/ads_manager.hpp"

namespace quindrel {

void CallAds::CallInterstitialShow() {
    if (const auto& ads = AdsManager::instance()) ads->ShowInterstitial();
}

}  // namespace quindrel
