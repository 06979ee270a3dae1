// Forwards a scene's request for a full-screen ad to the ad manager.
#pragma once

#include "engine/core/engine.hpp"

namespace quindrel {

class CallAds : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "CallAds";

    /// Asks the surviving ad manager for a full-screen ad; with no manager the request is dropped.
    virtual void CallInterstitialShow();
};

}  // namespace quindrel
