/*
 * Runs an action once a condition holds, then removes the helper that waited. Create decides whose
 * object the helper sits on, Call wraps the action with the clean-up, and the coroutine polls the
 * condition and runs the wrapper.
 */
#include "shell/panels/late_call.hpp"

namespace quindrel {

engine::Ref<LateCall> LateCall::Create(engine::Engine& engine, engine::Ref<engine::GameObject> go) {
    if (go) {
        LateCall& call = go->addComponent<LateCall>();
        return call.refAs(&call);
    }
    LateCall& call = engine.createObject("LateCall").addComponent<LateCall>();
    // Marks the object as made here, so the clean-up destroys all of it; on a caller's object it
    // removes just the component.
    call._isMineObject = true;
    return call.refAs(&call);
}

void LateCall::Call(Condition condition, std::function<void()> onFinished) {
    engine::Ref<LateCall> self = refAs(this);
    auto wrapper = [self, onFinished] {
        if (onFinished) onFinished();
        // The action may have removed this component already (a panel hidden from its action).
        if (!self) return;
        if (self->_isMineObject)
            self->engine().destroy(self->gameObject());
        else
            self->engine().destroy(*self);
    };
    startRoutine(CallAfterConditionCor(std::move(condition), std::move(wrapper)));
}

// Both functions are taken by value, so the coroutine frame keeps them alive across frames after
// Call has returned.
engine::Routine LateCall::CallAfterConditionCor(Condition condition,
                                                std::function<void()> onFinished) {
    if (!condition) co_return;
    while (!condition()) co_await engine::nextFrame();
    onFinished();
}

}  // namespace quindrel
