// The pump-action shotgun: shells go into the magazine tube one at a time through the loading
// port; the pump, run back and forward, throws out what is in the chamber and chambers the next
// shell; the trigger fires only a chambered shell. The controller of the scene, made from the
// revolver controller for its options, label, round indicators and shared state.
#pragma once

#include "engine/audio/audio_source.hpp"
#include "engine/effects/particle_emitter.hpp"
#include "weapons/revolver/prebacaj.hpp"

namespace quindrel {

class PumpGun : public Prebacaj {
  public:
    static constexpr std::string_view kType = "PumpGun";

    /// The fore-end that the player runs back and forward.
    engine::Ref<engine::GameObject> pump;
    /// How far the pump runs back, in its parent's units.
    float pumpTravel = 0.45f;
    /// Seconds for each stroke at normal speed; the slow-motion factor stretches them.
    float strokeTime = 0.12f;
    /// The shell lying by the loading port: a touch on it loads one.
    engine::Ref<engine::GameObject> looseShell;
    /// Seconds between two shells when the reload button loads them.
    float loadInterval = 0.4f;
    /// What the action throws out of the ejection port: a spent hull or a live shell.
    engine::Ref<engine::ParticleEmitter> hulls;
    engine::Ref<engine::AudioSource> pumpBackSound;
    engine::Ref<engine::AudioSource> pumpForwardSound;
    engine::Ref<engine::AudioSource> shellInSound;

    engine::Routine RevolverShoot() override;
    void PlayAnimationFire() override;
    /// The reload button: shells go in one after another until the tube is full.
    void EjectBarrell() override;
    void CallResetRevolverBullets() override { showShells(); }
    /// Runs the pump back and forward.
    virtual engine::Routine Pump();
    /// One shell into the tube through the loading port, when it has room.
    virtual void LoadShell();

    int tubeShells() const { return tube; }
    bool chambered() const { return live; }
    bool spentInChamber() const { return spent; }
    bool pumping() const { return isPumping; }
    int tubeCapacity() const { return std::max(Count - 1, 0); }

  protected:
    void onStart() override;
    void onTick() override;

  private:
    engine::Routine loadAll();
    engine::Routine stroke(engine::Vec3 to);
    /// The round indicators show the shells in the gun.
    void showShells();

    int tube = 0;
    bool live = false;
    bool spent = false;
    bool isPumping = false;
    double lastShot = -1e9;
    double shellReadyAt = 0;
    engine::Vec3 pumpRest{0, 0, 0};
};

}  // namespace quindrel
