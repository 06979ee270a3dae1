// Throws out one spent case each time a clip's event asks for it (a lever's cycle): the case
// emitter plays again while the cases already out fly on and land.
#pragma once

#include "engine/core/engine.hpp"
#include "engine/effects/particle_emitter.hpp"

namespace quindrel {

class CaseEjector : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "CaseEjector";

    /// The case emitter, set in the scene; none: nothing is thrown out.
    engine::Ref<engine::ParticleEmitter> cases;

    virtual void EjectCase();
};

}  // namespace quindrel
