/*
 * Registers the pump shotgun through addController, the template shared by controllers, and then
 * adds the fields and operations that PumpGun declares itself. The strings are the names used from
 * outside the code, so they must stay in step with their users.
 */
#include "weapons/pump/register_pump.hpp"

#include "weapons/pump/pump_gun.hpp"
#include "weapons/revolver/register_revolver.hpp"

namespace quindrel {

void registerPump(engine::Registry& r) {
    addController<PumpGun>(r)
        .field("pump", &PumpGun::pump)
        .field("pumpTravel", &PumpGun::pumpTravel)
        .field("strokeTime", &PumpGun::strokeTime)
        .field("looseShell", &PumpGun::looseShell)
        .field("loadInterval", &PumpGun::loadInterval)
        .field("hulls", &PumpGun::hulls)
        .field("pumpBackSound", &PumpGun::pumpBackSound)
        .field("pumpForwardSound", &PumpGun::pumpForwardSound)
        .field("shellInSound", &PumpGun::shellInSound)
        .op("Pump", &PumpGun::Pump)
        .op("LoadShell", &PumpGun::LoadShell);
}

}  // namespace quindrel
