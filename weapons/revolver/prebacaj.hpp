// The revolver controller: turns a touch on the trigger, the fire button or a shake into a shot,
// moves the hammer, keeps the rounds, the options and the reload. Its class-wide fields are the
// shared state of the gun scenes.
#pragma once

#include <string>
#include <vector>

#include "engine/animation/animation.hpp"
#include "engine/animation/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/effects/particle_emitter.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"

namespace quindrel {

class Prebacaj : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "Prebacaj";

    // Per gun, set in the scene.
    float delayedTimeMain = 0.15f;
    int Count = 5;
    std::string ImePuske;
    float animTime = 0.1f;
    std::vector<engine::Ref<engine::GameObject>> revolverBullets;
    float kEraseAccelerationThreshold = 1.0f;

    // Shared by the gun scenes' components; they outlive a scene.
    static int countt;
    static float delayedTime;
    static bool ammo;
    static bool shake;
    static bool isOptions;
    static engine::Ref<engine::Slider> slider;
    static bool hammerReady;
    /// The options menu is open: the input block may not be cleared by anything but the menu.
    static bool menuOpen;

    virtual engine::Routine RevolverShoot();
    virtual void PlayAnimationFire();
    virtual void SetTime();
    virtual void SetOptionAmmo();
    virtual void SetOptionSmoke();
    virtual void setScreenOrientation();
    virtual void SetOptionVibrate();
    virtual void SetOptionShake();
    /// The slow-motion factor: 1 is normal speed, larger is slower.
    virtual float sliderValue();
    virtual void DisableTouch(bool setBool);
    virtual void EjectBarrell();
    virtual void CallResetRevolverBullets();
    virtual engine::Routine RRBullets();
    virtual engine::Routine HammerAttackAndRotate(bool attack);
    virtual void FireClick();
    virtual void InitOptions();
    virtual void ShakeSensor();
    virtual void CookHammer();

    bool smokeOn() const { return smoke; }
    bool vibrateOn() const { return vibrate; }
    bool reloading() const { return disableReload; }
    /// A shot's short vibration, when the vibration option is on (the other weapons' shots too).
    void vibrateForShot();
    /// Shots this controller has fired since the scene began, for parts that move with each one.
    int shots() const { return shotCount; }

    /// How long a shot vibrates the phone while the vibration option is on, in milliseconds.
    static constexpr int kShotVibration = 60;

  protected:
    void onStart() override;
    void onTick() override;
    void onDisable() override;
    void onDestroy() override;

    /// A shot's show: the fire clip on the parts, the fire sound, the flash, the smoke when it is
    /// on and a short vibration when that is on, all at the slow-motion speed.
    void playShot(const std::string& fireClip);
    /// Writes `countt` on the label; at 0 the label warns and the reload button lights.
    void showCount();
    /// The sprite renderer of round indicator i, switched on or off; empty entries are skipped.
    void showBullet(std::size_t i, bool on);
    /// What the input block falls back to when a hammer movement or a reload ends: still on
    /// while the options menu is open or a reload runs.
    bool blockAfterMovement() const { return menuOpen || disableReload; }

    engine::Ref<engine::Animation> anim;
    engine::Ref<engine::Text> text;
    engine::Ref<engine::AudioSource> hammerAttackSound;
    engine::Ref<engine::ParticleEmitter> flashParticle;
    bool disableReload = false;
    /// Lit round the reload button while the gun is empty; optional ("cue" under the button).
    engine::Ref<engine::GameObject> reloadCue;

  private:
    int shotCount = 0;
    float counter = 0;
    engine::Ref<engine::Animator> lrc1_bure;
    bool smoke = true;
    bool vibrate = false;
    /// A shot passed the gate and waits for the hammer: a reload asked for now waits for it.
    bool shotUnderWay = false;
    bool reloadAsked = false;
    bool hammerMoving = false;  // a cocking or a fall under way
    engine::Ref<engine::AudioSource> hammerCockSound;
    engine::Ref<engine::AudioSource> fireSound;
    engine::Ref<engine::ParticleEmitter> smokeParticle;
    engine::Ref<engine::Toggle> toogleAmmo, toogleScreen, toogleSmoke, toogleVibrate, toogleShake;
    engine::Ref<engine::GameObject> rep;
    float hammerRotation = 35;
    /// The cocked hammer against the gun it sits in (its rest is the identity there).
    engine::Quat HammerEndRot{1, 0, 0, 0};
};

}  // namespace quindrel
