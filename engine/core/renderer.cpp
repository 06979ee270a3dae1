/*
 * Reports a renderer's sprite and switch changes to the trace, both values in each event.
 */
#include "engine/core/renderer.hpp"

#include "engine/core/engine.hpp"

namespace engine {

void Renderer::setSprite(std::string name) {
    if (name == sprite_) return;
    sprite_ = std::move(name);
    if (!gameObject().live()) return;  // a template being built: nothing to tell yet
    if (auto ev = engine().trace().event(trace_events::renderer, &gameObject()))
        ev.boolean("enabled", enabled()).str("sprite", sprite_);
}

// Writes the value passed in rather than enabled(), so the line does not depend on when the caller
// updates the flag.
void Renderer::traceEnabled(bool on) {
    if (auto ev = engine().trace().event(trace_events::renderer, &gameObject()))
        ev.boolean("enabled", on).str("sprite", sprite_);
}

}  // namespace engine
