/*
 * ShowInfo and HideInfo only set the animator's flag; the link is opened as the field holds it.
 */
#include "shell/menu/info_panel.hpp"

#include "engine/app/application.hpp"

namespace quindrel {

void InfoPanel::ShowInfo() {
    infoAnimator->setBool("Show", true);
}

void InfoPanel::HideInfo() {
    infoAnimator->setBool("Show", false);
}

void InfoPanel::InfoLinkPrivacy() {
    engine().service<engine::Application>().openUrl(privacyPolicyLink);
}

}  // namespace quindrel
