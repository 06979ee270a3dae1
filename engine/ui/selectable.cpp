/*
 * Keeps the interactable switch, answers whether a control is held by asking the UiPointer
 * service, and writes trace events only while the object is live.
 */
#include "engine/ui/selectable.hpp"

#include <charconv>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/ui/ui_pointer.hpp"

namespace engine {

bool Selectable::inWorld() const {
    return !destroyed() && gameObject().live();
}

void Selectable::traceState(std::string_view json) const {
    if (inWorld())
        if (auto ev = engine().trace().event(trace_events::control, &gameObject()))
            ev.str("type", typeName()).raw("value", json);
}

std::string Selectable::jsonNumber(float v) {
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(v)) return "null";
    char buf[32];
    // to_chars without a precision gives the shortest text that reads back as the same float; it
    // adds no terminator, so the string is built up to end.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, end);
}

bool Selectable::pressed() const {
    if (destroyed()) return false;
    const UiPointer* pointer = engine().findService<UiPointer>();
    return pointer && pointer->isPressing(*this);
}

void Selectable::setInteractable(bool on) {
    if (interactable_ == on) return;
    interactable_ = on;
    if (inWorld())
        if (auto ev = engine().trace().event(trace_events::interactable, &gameObject()))
            ev.str("type", typeName()).boolean("value", on);
}

}  // namespace engine
