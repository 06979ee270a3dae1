/*
 * Hides the siblings first, then activates the chosen object, which works without a parent too.
 */
#include "controls/customisation/show_only.hpp"

namespace quindrel {

void ShowOnly::Show(engine::GameObject& gm) {
    if (engine::GameObject* parent = gm.parent())
        for (const auto& sibling : parent->children())
            if (sibling.get() != &gm) sibling->setActive(false);
    gm.setActive(true);
}

}  // namespace quindrel
