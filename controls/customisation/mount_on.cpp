/*
 * Reparents the object once, on waking; without a part it stays put.
 */
#include "controls/customisation/mount_on.hpp"

namespace quindrel {

void MountOn::onWake() {
    if (part) gameObject().setParent(part.get(), false);
}

}  // namespace quindrel
