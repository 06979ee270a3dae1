/*
 * Makes the customisation components known to the registry, pairing each text name with the member
 * it reads or calls. The names are plain strings, so renaming a C++ member leaves them as they
 * are, while changing a string breaks whatever refers to it.
 */
#include "controls/customisation/register_customisation.hpp"

#include "controls/customisation/button_interactable.hpp"
#include "controls/customisation/mount_on.hpp"
#include "controls/customisation/save_camo.hpp"
#include "controls/customisation/scrollbar.hpp"
#include "controls/customisation/set_active_object.hpp"
#include "controls/customisation/show_only.hpp"

namespace quindrel {

void registerCustomisation(engine::Registry& r) {
    // The method has a trailing underscore because a C++ member function cannot share its class's
    // name; the operation's name does without it.
    r.add<SaveCamo>()
        .field("brojPuske", &SaveCamo::brojPuske)
        .field("sprites", &SaveCamo::sprites)
        .op("SaveCamo", &SaveCamo::SaveCamo_);
    r.add<SetActiveObject>()
        .field("ImeObjekta", &SetActiveObject::ImeObjekta)
        .field("GmTarget", &SetActiveObject::GmTarget)
        .op("SaveGM", &SetActiveObject::SaveGM)
        .op("OnOff", &SetActiveObject::OnOff);
    r.add<ButtonInteractable>()
        .field("bool", &ButtonInteractable::bool_)
        .field("buttons", &ButtonInteractable::buttons)
        .field("imepuske", &ButtonInteractable::imepuske)
        .field("PrefsBroj", &ButtonInteractable::PrefsBroj)
        .field("shownWith", &ButtonInteractable::shownWith)
        .op("SetButtonsInteractable", &ButtonInteractable::SetButtonsInteractable);
    // Inside this namespace the unqualified name means the game's component, not
    // engine::Scrollbar.
    r.add<Scrollbar>()
        .field("ScrllBar", &Scrollbar::ScrllBar)
        .field("ScrllRect", &Scrollbar::ScrllRect);
    r.add<MountOn>().field("part", &MountOn::part);
    r.add<ShowOnly>().op("Show", &ShowOnly::Show);
}

}  // namespace quindrel
