/*
 * Registers the launcher component with its scene-set fields and the operations that can be called
 * by name.
 */
#include "weapons/launcher/register_launcher.hpp"

#include "weapons/launcher/launcher.hpp"

namespace quindrel {

void registerLauncher(engine::Registry& r) {
    // Working state such as the loaded flag and the shell's handle is left out, so a new launcher
    // starts empty.
    r.add<Launcher>()
        .field("okidac", &Launcher::okidac)
        .field("AmmunitionColider", &Launcher::AmmunitionColider)
        .field("point", &Launcher::point)
        .field("shellPrefab", &Launcher::shellPrefab)
        .field("LauncherStartPosX", &Launcher::LauncherStartPosX)
        .field("kolikoGore", &Launcher::kolikoGore)
        .field("particleSystemExplode", &Launcher::particleSystemExplode)
        .op("Fire", &Launcher::Fire)
        .op("TestAnimClone", &Launcher::TestAnimClone)
        .op("myWait", &Launcher::myWait)
        .op("ShowHideGrenade", &Launcher::ShowHideGrenade);
}

}  // namespace quindrel
