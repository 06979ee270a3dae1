/*
 * Fills the registry with the two components, tying each scene name to a member pointer.
 */
#include "engine/animation/register_animation.hpp"

#include "engine/animation/animation.hpp"
#include "engine/animation/animator.hpp"

namespace engine {

void registerAnimation(Registry& registry) {
    // Each cast fixes one signature, so a single member is chosen even where the class overloads
    // the name. The strings are what callers look up.
    registry.add<Animation>()
        .field("clips", &Animation::clips)
        .field("clip", &Animation::clip)
        .field("playAutomatically", &Animation::playAutomatically)
        .op("Play", static_cast<bool (Animation::*)(const std::string&)>(&Animation::play))
        .op("Stop", static_cast<void (Animation::*)()>(&Animation::stop));
    registry.add<Animator>()
        .field("controller", &Animator::controller)
        .op("Play", static_cast<void (Animator::*)(const std::string&)>(&Animator::play))
        .op("SetTrigger", &Animator::setTrigger);
}

}  // namespace engine
