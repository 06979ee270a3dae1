/*
 * Keeps one manager alive across scene loads and counts the loads of build index 0. The first to
 * wake becomes the instance and is marked subscribed; a later one destroys its own object and,
 * never subscribed, counts nothing.
 */
#include "platform/ads_manager.hpp"

namespace quindrel {

engine::Ref<AdsManager> AdsManager::instance_;
int AdsManager::myCount = 0;
bool AdsManager::FirstStart = false;

void AdsManager::onWake() {
    if (!instance_) {
        instance_ = refAs(this);
        subscribed = true;
        engine().keepAcrossLoads(gameObject());
    } else if (instance_.get() != this) {
        engine().destroy(gameObject());
    }
}

void AdsManager::onSceneLoaded(int buildIndex) {
    if (subscribed) OnLevelFinishedLoading(buildIndex);
}

void AdsManager::Init() {
    if (!inilized_) inilized_ = true;
}

void AdsManager::OnLevelFinishedLoading(int buildIndex) {
    if (buildIndex != 0) return;
    adCounterAdCore += 1;
    // From -1 the counter runs 0, 1, 2 and back to -1, four loads a round.
    if (adCounterAdCore == 3) adCounterAdCore = -1;
    engine().log("ads: main menu loads counted, counter " + std::to_string(adCounterAdCore));
}

void AdsManager::ShowAdCoreSecondStart() {}

void AdsManager::ShowInterstitial() {}

}  // namespace quindrel
