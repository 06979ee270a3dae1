/*
 * Tells the registry which shell components exist and under which names their fields and
 * operations are reached. The names are strings kept apart from the C++ members, so renaming a
 * member here does not rename what the registry knows, and changing a string does.
 */
#include "shell/register_shell.hpp"

#include "shell/dialog/pop_up_panel.hpp"
#include "shell/dialog/shared_manager.hpp"
#include "shell/menu/gun_list.hpp"
#include "shell/menu/info_panel.hpp"
#include "shell/menu/main_manager.hpp"
#include "shell/panels/late_call.hpp"
#include "shell/panels/show_hidable.hpp"

namespace quindrel {

// The private and protected members named here are reachable because their classes declare this
// function a friend.
void registerShell(engine::Registry& r) {
    r.add<ShowHidable>()
        .field("anim", &ShowHidable::anim)
        .field("dependObjects", &ShowHidable::dependObjects);
    r.add<LateCall>();
    // The two inherited fields are listed again for the dialog with their types spelled out: a
    // pointer to an inherited member has the base class in its type, even when written with
    // PopUpPanel.
    r.add<PopUpPanel>()
        .field<engine::Ref<engine::Animator>>("anim", &PopUpPanel::anim)
        .field<std::vector<engine::Ref<engine::GameObject>>>("dependObjects",
                                                             &PopUpPanel::dependObjects)
        .field("_titleTxt", &PopUpPanel::_titleTxt)
        .field("_messageTxt", &PopUpPanel::_messageTxt)
        .field("_buttons", &PopUpPanel::_buttons);
    r.add<SharedManager>().field("_popUpPanel", &SharedManager::_popUpPanel);
    r.add<MainManager>()
        .field("infopanel", &MainManager::infopanel)
        .field("customPanel", &MainManager::customPanel)
        .op("RateApp", &MainManager::RateApp)
        .op("MoreApps", &MainManager::MoreApps);
    r.add<InfoPanel>()
        .field("privacyPolicyLink", &InfoPanel::privacyPolicyLink)
        .field("infoAnimator", &InfoPanel::infoAnimator)
        .op("ShowInfo", &InfoPanel::ShowInfo)
        .op("HideInfo", &InfoPanel::HideInfo)
        .op("InfoLinkPrivacy", &InfoPanel::InfoLinkPrivacy);
    // Only what is set from outside is listed; the cards, the column count and the scroll position
    // are worked out by the list itself while it runs.
    r.add<GunList>()
        .field("content", &GunList::content)
        .field("entry", &GunList::entry)
        .field("customPanel", &GunList::customPanel)
        .field("loader", &GunList::loader)
        .field("spacing", &GunList::spacing)
        .op("Customise", &GunList::Customise)
        .op("CloseCustomise", &GunList::CloseCustomise);
}

}  // namespace quindrel
