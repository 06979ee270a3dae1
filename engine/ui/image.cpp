/*
 * Stores an image's sprite and colour and reports changes to the engine's trace. The setters store
 * first and trace only on a live object, so values set before that are kept without an event.
 */
#include "engine/ui/image.hpp"

#include "engine/core/engine.hpp"

namespace engine {

void Image::setSprite(std::string name) {
    sprite_ = std::move(name);
    if (!destroyed() && gameObject().live())
        if (auto ev = engine().trace().event(trace_events::renderer, &gameObject()))
            ev.boolean("enabled", enabled()).str("sprite", sprite_);
}

void Image::traceEnabled(bool on) {
    if (auto ev = engine().trace().event(trace_events::renderer, &gameObject()))
        ev.boolean("enabled", on).str("sprite", sprite_);
}

void Image::setColor(Color c) {
    color_ = c;
    if (!destroyed() && gameObject().live())
        if (auto ev = engine().trace().event(trace_events::color, &gameObject()))
            ev.color("color", c);
}

}  // namespace engine
