// The self-loading pistol's slide: each shot runs it back, throwing the case out of the ejection
// port, and forward again; after the last round it stays locked back until a full magazine is in
// and the slide is released, by the reload or by a touch on it.
#pragma once

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/effects/particle_emitter.hpp"

namespace quindrel {

class Prebacaj;

class PistolSlide : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "PistolSlide";

    engine::Ref<engine::GameObject> slide;
    /// The spent cases thrown from the ejection port, one a shot.
    engine::Ref<engine::ParticleEmitter> cases;
    /// Played as the slide runs forward after it was locked back.
    engine::Ref<engine::AudioSource> releaseSound;
    /// How far the slide runs back, in the parts' units.
    float travel = 0.4f;
    /// Seconds back and forward at normal speed; the slow-motion factor stretches them.
    float backTime = 0.035f;
    float forwardTime = 0.07f;

    /// Runs the slide back and forward, or back to its lock after the last round; started for
    /// each shot of the scene's controller.
    virtual engine::Routine CycleSlide();
    /// Runs a locked slide forward (the reload clip calls it once the magazine is in).
    virtual void SlideRelease();

    bool locked() const { return isLocked; }

  protected:
    void onStart() override;
    void onTick() override;

  private:
    engine::RoutineRef moveSlide(engine::Vec3 to, float time);
    float slowMotion() const;

    engine::Ref<Prebacaj> controller;
    engine::Vec3 restPos{0, 0, 0};
    bool isLocked = false;
    int shotsSeen = 0;
    engine::RoutineRef moving;
};

}  // namespace quindrel
