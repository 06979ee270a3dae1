// The ad manager: one instance kept across scene loads that counts returns to the main menu. No ad
// network is attached: a full-screen ad request is accepted and does nothing.
#pragma once

#include <functional>
#include <string>

#include "engine/core/engine.hpp"

namespace quindrel {

class AdsManager : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "AdsManager";

    /// The surviving instance; empty before the first wakes or once its object is gone.
    static const engine::Ref<AdsManager>& instance() { return instance_; }
    bool inilized() const { return inilized_; }
    int counter() const { return adCounterAdCore; }

    virtual void Init();
    virtual void OnLevelFinishedLoading(int buildIndex);
    virtual void ShowAdCoreSecondStart();
    virtual void ShowInterstitial();

    /// Set in the scene for an ad network; nothing here reads it.
    std::string gameIdAdNetwork;

  protected:
    void onWake() override;
    void onStart() override { Init(); }
    void onSceneLoaded(int buildIndex) override;

  private:
    static engine::Ref<AdsManager> instance_;
    bool inilized_ = false;
    // The ad network's hook-up; kept for one to attach to.
    std::function<void(bool)> callBack;
    std::function<void(bool)> callBackMainActivity;
    static int myCount;
    static bool FirstStart;
    bool isInit = false;
    int adCounterAdCore = 0;
    int onBuildFinishCounter = 3;
    bool subscribed = false;
};

}  // namespace quindrel
