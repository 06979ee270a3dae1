#include "controls/customisation/scrollbar.hpp"

#include "engine/storage/settings.hpp"

namespace quindrel {

void Scrollbar::onStart() {
    // No fling before the restore: a list set going would glide off the place it is put back to.
    ScrllRect->setVelocity({0, 0});
    // The bar clamps the value to 0..1. A first visit (no value yet), like a value stored as
    // another type, opens the list at its top, its first entry: 0 would be its far end.
    ScrllBar->setValue(engine().service<engine::Settings>().getFloat("ScrollBar", 1.0f));
    // A value equal to the bar's own moves nothing by itself: put the list there all the same.
    ScrllRect->setNormalizedPosition(ScrllRect->verticalScrollbar() == ScrllBar ? 1 : 0,
                                     ScrllBar->value());
}

}  // namespace quindrel
