// Plays a shell sound each time a particle of its emitter hits something, two sounds in turn.
#pragma once

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"

namespace quindrel {

class particle_sound : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "particle sound";

    void onParticleCollision(engine::GameObject& other) override;

  protected:
    void onStart() override;

  private:
    engine::Ref<engine::AudioSource> audios;
    engine::Ref<engine::AudioSource> audios2;
    int menja = 1;
};

}  // namespace quindrel
