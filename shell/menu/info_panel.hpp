// The information panel: slides in and out through its animator and opens the privacy policy.
#pragma once

#include <string>

#include "engine/animation/animator.hpp"
#include "engine/core/engine.hpp"

namespace quindrel {

class InfoPanel : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "InfoPanel";

    std::string privacyPolicyLink;
    engine::Ref<engine::Animator> infoAnimator;  ///< bool "Show" brings the panel up

    virtual void ShowInfo();
    virtual void HideInfo();
    virtual void InfoLinkPrivacy();

  protected:
    void onStart() override {}
};

}  // namespace quindrel
