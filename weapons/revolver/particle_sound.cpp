#include "weapons/revolver/particle_sound.hpp"

namespace quindrel {

void particle_sound::onStart() {
    audios = engine().find("sounds/shell 1")->getComponent<engine::AudioSource>();
    audios2 = engine().find("sounds/shell 2")->getComponent<engine::AudioSource>();
}

void particle_sound::onParticleCollision(engine::GameObject&) {
    // A case can land in the frame its emitter was switched on, before this component started.
    if (!audios || !audios2) onStart();
    if (menja == 1) {
        audios->playOneShot();
        menja = 2;
    } else {
        audios2->playOneShot();
        menja = 1;
    }
}

}  // namespace quindrel
