/*
 * Registers the control components by name. SetUpButton and MenuScript offer operations alone,
 * their references being private members, while BackKeyClick offers two fields and no operation.
 */
#include "controls/register_controls.hpp"

#include "controls/back_key_click.hpp"
#include "controls/menu_script.hpp"
#include "controls/set_up_button.hpp"

namespace quindrel {

void registerControls(engine::Registry& r) {
    r.add<SetUpButton>().op("Exit", &SetUpButton::Exit);
    r.add<BackKeyClick>().field("button", &BackKeyClick::button).field("menu", &BackKeyClick::menu);
    r.add<MenuScript>()
        .op("ShowHideMenu", &MenuScript::ShowHideMenu)
        .op("BlurOn", &MenuScript::BlurOn)
        .op("BlurOff", &MenuScript::BlurOff);
}

}  // namespace quindrel
