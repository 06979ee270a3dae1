/*
 * onWake settles which instance owns the static handle, and PopUpPanel reads the dialog through
 * it.
 */
#include "shell/dialog/shared_manager.hpp"

namespace quindrel {

engine::Ref<PopUpPanel> SharedManager::PopUpPanel() {
    if (!instance_)
        return engine::Ref<quindrel::PopUpPanel>::missing(
            "the shared dialog: no SharedManager has woken yet (it lives in the first scene)");
    return instance_->_popUpPanel;
}

void SharedManager::onWake() {
    // An empty handle lets the waking instance take over; the owner itself matches neither branch.
    if (!instance_) {
        instance_ = refAs(this);
        engine().keepAcrossLoads(gameObject());
    } else if (instance_.get() != this) {
        engine().destroy(gameObject());
    }
}

}  // namespace quindrel
