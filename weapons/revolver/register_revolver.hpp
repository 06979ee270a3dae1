// Registers the revolver components: controller, trigger, hammer, reload helpers, shell sounds.
#pragma once

#include "engine/scene/registry.hpp"
#include "weapons/revolver/prebacaj.hpp"

namespace quindrel {

void registerRevolver(engine::Registry& registry);

/// Registers T, the revolver controller or a gun's controller made from it, with the
/// controller's fields and operations; the caller adds T's own.
template <class T>
engine::TypeBuilder<T> addController(engine::Registry& r) {
    auto b = r.add<T>();
    b.field("delayedTimeMain", static_cast<float T::*>(&Prebacaj::delayedTimeMain))
        .field("Count", static_cast<int T::*>(&Prebacaj::Count))
        .field("ImePuske", static_cast<std::string T::*>(&Prebacaj::ImePuske))
        .field("animTime", static_cast<float T::*>(&Prebacaj::animTime))
        .field("kEraseAccelerationThreshold",
               static_cast<float T::*>(&Prebacaj::kEraseAccelerationThreshold))
        .op("RevolverShoot", &Prebacaj::RevolverShoot)
        .op("PlayAnimationFire", &Prebacaj::PlayAnimationFire)
        .op("SetTime", &Prebacaj::SetTime)
        .op("SetOptionAmmo", &Prebacaj::SetOptionAmmo)
        .op("SetOptionSmoke", &Prebacaj::SetOptionSmoke)
        .op("setScreenOrientation", &Prebacaj::setScreenOrientation)
        .op("SetOptionVibrate", &Prebacaj::SetOptionVibrate)
        .op("SetOptionShake", &Prebacaj::SetOptionShake)
        .op("DisableTouch", &Prebacaj::DisableTouch)
        .op("EjectBarrell", &Prebacaj::EjectBarrell)
        .op("CallResetRevolverBullets", &Prebacaj::CallResetRevolverBullets)
        .op("RRBullets", &Prebacaj::RRBullets)
        .op("FireClick", &Prebacaj::FireClick)
        .op("CookHammer", &Prebacaj::CookHammer);
    return b;
}

}  // namespace quindrel
