#include "engine/ui/toggle.hpp"

#include "engine/core/engine.hpp"

namespace engine {

void Toggle::setIsOn(bool on) {
    set(on, true);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    set(on, false);
}

void Toggle::setGraphic(Ref<GameObject> g) {
    graphic_ = std::move(g);
    if (isActiveAndEnabled()) showGraphic();
}

void Toggle::set(bool on, bool notify) {
    if (isOn_ == on) return;
    isOn_ = on;
    traceState(on ? "true" : "false");
    showGraphic();
    if (notify) onValueChanged_.invoke(*this, on);
}

void Toggle::showGraphic() {
    // A graphic that holds the toggle itself would switch the toggle off with it.
    if (GameObject* g = graphic_.get(); g && !g->contains(gameObject())) g->setActive(isOn_);
}

}  // namespace engine
