// The gun light: a touch on it switches the light object and its companion object, with a sound.
#pragma once

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"

namespace quindrel {

class lightsOnOff : public engine::ScriptComponent {
  public:
    /// Its tick looks at the frame's touches only: it sleeps through frames without one.
    lightsOnOff() { tickOnInputOnly(); }

    static constexpr std::string_view kType = "lightsOnOff";

    bool isOn = false;
    /// Active while the light is on (while it is off when inverseButton is set).
    engine::Ref<engine::GameObject> button;
    engine::Ref<engine::GameObject> LightSlika;
    engine::Ref<engine::AudioSource> sound;
    bool inverseButton = false;

    virtual void UkljuciSvetlo();

  protected:
    void onStart() override;
    void onTick() override;
};

}  // namespace quindrel
