/*
 * Makes three gadget components known to the registry, pairing text names with their data members
 * and callable methods.
 */
#include "weapons/gadgets/register_gadgets.hpp"

#include "weapons/gadgets/kun_move.hpp"
#include "weapons/gadgets/lights_on_off.hpp"
#include "weapons/gadgets/play_single_anim.hpp"

namespace quindrel {

void registerGadgets(engine::Registry& r) {
    r.add<lightsOnOff>()
        .field("isOn", &lightsOnOff::isOn)
        .field("button", &lightsOnOff::button)
        .field("LightSlika", &lightsOnOff::LightSlika)
        .field("sound", &lightsOnOff::sound)
        .field("inverseButton", &lightsOnOff::inverseButton)
        .op("UkljuciSvetlo", &lightsOnOff::UkljuciSvetlo);
    // The clip name is the sole field here; direction, lock and measured length stay private and
    // start from their defaults.
    r.add<PlaySingleAnim>()
        .field("ImeAnimacije", &PlaySingleAnim::ImeAnimacije)
        .op("myPlayAnimtion", &PlaySingleAnim::myPlayAnimtion)
        .op("myWait", &PlaySingleAnim::myWait);
    // isOn1 is registered because onStart acts on it: a part set to true moves to endPos1 when the
    // scene starts.
    r.add<Kun_Move>()
        .field("dugme", &Kun_Move::dugme)
        .field("item1", &Kun_Move::item1)
        .field("startPos1", &Kun_Move::startPos1)
        .field("endPos1", &Kun_Move::endPos1)
        .field("isOn1", &Kun_Move::isOn1)
        .op("ObjectOne", &Kun_Move::ObjectOne);
}

}  // namespace quindrel
