/*
 * Holds a component's switches (enabled, ticking, resting, watching moves) and passes their
 * changes on to its object or the engine. The methods that affect the frame lists set their flag
 * first and then have the engine relist the component, so the lists are made from the new state.
 * Without an owner, those methods keep just the flag.
 */
#include "engine/core/component.hpp"

#include <stdexcept>

#include "engine/core/engine.hpp"

namespace engine {

Engine& Component::engine() const {
    return owner_->engine();
}

std::string Component::describe() const {
    return std::string(typeName_) + " on '" + (owner_ ? owner_->path() : std::string("?")) + "'";
}

std::string describeTarget(const Component& component) {
    return component.describe();
}

void Component::watchMoves(bool on) {
    // Only real changes get through, so the object's count of watchers stays exact; without an
    // owner the flag is not set either.
    if (on == watchesMoves_ || !owner_) return;
    watchesMoves_ = on;
    owner_->moveWatchers_ += on ? 1 : -1;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy() && !owner_->destroyed();
}

void Component::traceEnabled(bool on) {
    if (auto ev = engine().trace().event(trace_events::enabled, owner_))
        ev.str("type", typeName_).boolean("value", on);
}

void Component::setEnabled(bool on) {
    if (enabled_ == on || destroyed_) return;
    enabled_ = on;
    if (owner_) owner_->engine().relist(*this);
    if (!owner_ || !owner_->live()) return;  // a template being built: nothing to tell yet
    traceEnabled(on);
    // The hooks run only for a component that has been woken and whose object is active; otherwise
    // the new flag is all that changes here.
    if (!owner_->activeInHierarchy() || !woken_) return;
    Engine& e = engine();
    if (on)
        e.guarded(*this, "enable", [&] { onEnable(); });
    else
        e.guarded(*this, "disable", [&] { onDisable(); });
}

RoutineRef Component::startRoutine(Routine routine) {
    // Tested before engine() is used below, as that follows the owner pointer.
    if (destroyed_ || !owner_ || owner_->destroyed())
        throw std::logic_error("cannot start a routine on " + describe() + ": it is destroyed");
    if (!owner_->activeInHierarchy())
        throw std::logic_error("cannot start a routine on " + describe() +
                               ": its object is inactive");
    return engine().scheduler().start(std::move(routine), *this);
}

void Component::stopRoutine(RoutineRef routine) {
    if (owner_) engine().scheduler().stop(routine);
}

void Component::stopAllRoutines() {
    if (owner_) engine().scheduler().stopHostedBy(*this);
}

void Component::leaveTickList() {
    if (!(phases_ & PhaseTick)) return;
    phases_ &= static_cast<std::uint8_t>(~PhaseTick);
    if (owner_) engine().relist(*this);
}

void Component::tickOnInputOnly() {
    if (waitsForInput_) return;
    waitsForInput_ = true;
    if (owner_) engine().markStructureChanged();  // the list of those who wait is made again
}

void Component::setAdvancing(bool on) {
    // The flag has the opposite sense of the argument, so being equal to its negation means
    // nothing changes and no relisting is needed.
    if (resting_ == !on) return;
    resting_ = !on;
    if (owner_) engine().relist(*this);
}

}  // namespace engine
