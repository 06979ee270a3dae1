/*
 * Shows and hides a panel by driving its object's active flag together with an animation state.
 * Show and Hide set the transitional state, play the clip and leave the end to a LateCall that
 * waits for reached(); without an animation the same finish step runs at once. Turning the object
 * on or off carries dependObjects along through the enable hooks.
 */
#include "shell/panels/show_hidable.hpp"

#include "shell/panels/late_call.hpp"

namespace quindrel {

bool ShowHidable::Showing() const {
    return gameObject().activeSelf();
}

void ShowHidable::setShowing(bool value) {
    if (gameObject().activeSelf() != value) gameObject().setActive(value);
}

// Activates on the way in but deactivates only at Hide: HideAnimation leaves the object active, so
// the clip can still be seen.
void ShowHidable::setCurrentShowState(ShowState value) {
    if (value == currentShowState) return;
    bool on = value == ShowState::ShowAnimation || value == ShowState::Show;
    if (on && !gameObject().activeSelf())
        gameObject().setActive(true);
    else if (value == ShowState::Hide && gameObject().activeSelf())
        gameObject().setActive(false);
    currentShowState = value;
}

// Both tests are needed: 0.99 reached in some other state must not end this wait.
bool ShowHidable::reached(int hash) const {
    return anim && anim->currentStateHash(0) == hash && anim->currentNormalizedTime(0) >= 0.99f;
}

// A panel still playing its hide animation has an active object, so Show throws until that Hide
// has finished.
void ShowHidable::Show(bool animate, std::function<void()> completed) {
    if (Showing())
        throw InvalidOperation("Show: the panel '" + gameObject().path() + "' is already showing");
    setCurrentShowState(ShowState::ShowAnimation);
    engine::Ref<ShowHidable> self = refAs(this);
    auto finish = [self, completed] {
        self->setCurrentShowState(ShowState::Show);
        self->OnShowCompleted();
        if (completed) completed();
    };
    if (animate && anim) {
        anim->play(SHOW_HASH);
        LateCall::Create(engine(), gameObject().ref())
            ->Call([self] { return self->reached(SHOW_HASH); }, finish);
    } else {
        finish();
    }
}

void ShowHidable::Hide(bool animate, std::function<void()> completed) {
    if (!Showing())
        throw InvalidOperation("Hide: the panel '" + gameObject().path() + "' is already hidden");
    setCurrentShowState(ShowState::HideAnimation);
    // Removes the wait of an unfinished Show or Hide before a new one is added to the same object.
    if (auto pending = gameObject().getComponent<LateCall>()) engine().destroy(*pending);
    engine::Ref<ShowHidable> self = refAs(this);
    auto finish = [self, completed] {
        if (self->currentShowState == ShowState::Hide) return;
        // The state changes first, so the hook and the callback find the object already inactive.
        self->setCurrentShowState(ShowState::Hide);
        self->OnHideCompleted();
        if (completed) completed();
    };
    if (animate && anim) {
        anim->play(HIDE_HASH);
        LateCall::Create(engine(), gameObject().ref())
            ->Call([self] { return self->reached(HIDE_HASH); }, finish);
    } else {
        finish();
    }
}

void ShowHidable::onEnable() {
    for (const auto& d : dependObjects)
        if (d) d->setActive(true);
}

void ShowHidable::onDisable() {
    for (const auto& d : dependObjects)
        if (d) d->setActive(false);
}

}  // namespace quindrel
