// Registers the audio components with the component registry.
#pragma once

#include "engine/scene/registry.hpp"

namespace engine {

/// "AudioSource": fields clip, volume, pitch, loop, playOnAwake, mute; operations Play, Stop,
/// PlayOneShot.
void registerAudio(Registry& registry);

}  // namespace engine
