/*
 * Plays one named clip on touch, alternating its direction. onStart measures the clip, and each
 * accepted touch flips isOn, starts playback and closes the delay gate until myWait has let the
 * clip's length pass.
 */
#include "weapons/gadgets/play_single_anim.hpp"

#include "engine/render/touch_hit.hpp"

namespace quindrel {

void PlaySingleAnim::onStart() {
    anim = gameObject().getComponent<engine::Animation>();
    if (engine::AnimationState* clip = anim ? anim->findState(ImeAnimacije) : nullptr)
        animLenght = clip->length();
    else
        engine().log("PlaySingleAnim on '" + gameObject().path() +
                         "': no animation player with a clip '" + ImeAnimacije +
                         "'; touches do nothing",
                     engine::LogLevel::Warning);
}

void PlaySingleAnim::onTick() {
    engine::Engine& e = engine();
    // The input block is not asked: a part moved by hand works with the options menu open.
    for (const engine::Touch& touch : e.input().touches())
        if (touch.phase == engine::TouchPhase::Began && delay &&
            engine::touchedObject(e, *engine::mainCamera(e), touch) == &gameObject())
            myPlayAnimtion();
}

void PlaySingleAnim::myPlayAnimtion() {
    engine::AnimationState* clip = anim ? anim->findState(ImeAnimacije) : nullptr;
    if (!clip) return;
    isOn = !isOn;
    // delay is true while touches are accepted, so clearing it locks the part.
    delay = false;
    // Reverse play must begin at the clip's end: a 2 s clip runs from 0 at speed 1, then from 2 at
    // speed -1. Either way it takes 2 s, which is what myWait waits.
    clip->setTime(isOn ? 0 : animLenght);
    clip->setSpeed(isOn ? 1 : -1);
    anim->play(ImeAnimacije);
    startRoutine(myWait());
}

engine::Routine PlaySingleAnim::myWait() {
    co_await engine::waitSeconds(animLenght);
    delay = true;
}

}  // namespace quindrel
