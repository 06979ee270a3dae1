// The two-barrel gun's firing: the trigger, the fire button or a shake fires the loaded barrels
// in turn. A fired cartridge stays in its chamber until the barrels are broken open, when its hull
// is thrown clear. The controller of the scene, made from the revolver controller for its
// options, label and shared state; the breaking open and the cartridges stay the gun's.
#pragma once

#include "engine/effects/particle_emitter.hpp"
#include "weapons/revolver/prebacaj.hpp"
#include "weapons/two_barrel/two_barrel_gun.hpp"

namespace quindrel {

class TwoBarrelFire : public Prebacaj {
  public:
    static constexpr std::string_view kType = "TwoBarrelFire";

    engine::Ref<SpecialGun> gun;
    /// Where each barrel's flash comes out, in world units (upper barrel first).
    engine::Vec3 muzzle1{0, 0, 0};
    engine::Vec3 muzzle2{0, 0, 0};
    /// The hull thrown from each chamber as the barrels open.
    engine::Ref<engine::ParticleEmitter> hull1;
    engine::Ref<engine::ParticleEmitter> hull2;

    engine::Routine RevolverShoot() override;
    void PlayAnimationFire() override;
    void FireClick() override;
    /// The two-barrel gun has no reload of its own: its cartridges are put in by hand.
    void EjectBarrell() override {}

    bool fired(int barrel) const { return barrel == 1 ? fired1 : barrel == 2 && fired2; }

  protected:
    void onStart() override;
    void onTick() override;

  private:
    /// The barrel that fires next, 0 when none holds a live cartridge.
    int nextBarrel() const;

    bool fired1 = false;
    bool fired2 = false;
    bool wasOpen = false;
    double lastShot = -1e9;
    engine::Ref<engine::GameObject> muzzleFlash;
};

}  // namespace quindrel
