/*
 * Changes a light's colour and intensity and traces each change as one event on its object. An
 * intensity is cleaned before it is compared, so setting the same one again traces nothing.
 */
#include "engine/render/light.hpp"

#include <cmath>

#include "engine/core/engine.hpp"

namespace engine {

void Light::setColor(Color c) {
    if (c == color_) return;
    color_ = c;
    trace();
}

namespace {

float validIntensity(float value) {
    return std::isfinite(value) && value > 0 ? value : 0;
}

}  // namespace

void Light::setIntensity(float value) {
    value = validIntensity(value);
    if (value == intensity_) return;
    intensity_ = value;
    trace();
}

void Light::turnOn(float value) {
    if (enabled()) return setIntensity(value);
    // Written directly, not through setIntensity, so that switching on gives the only trace line.
    intensity_ = validIntensity(value);
    setEnabled(true);
}

void Light::traceEnabled(bool) {
    trace();
}

void Light::trace() {
    // A light being built from a scene file has nothing to tell yet.
    if (!gameObject().live()) return;
    if (auto ev = engine().trace().event(trace_events::light, &gameObject()))
        ev.boolean("on", enabled()).real("intensity", intensity_).color("color", color_);
}

}  // namespace engine
