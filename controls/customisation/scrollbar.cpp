#include "controls/customisation/scrollbar.hpp"

#include "engine/storage/settings.hpp"

namespace quindrel {

void Scrollbar::onStart() {
    // No fling before the restore: a list set going would glide off the place it is put back to.
    ScrllRect->setVelocity({0, 0});
    // The bar clamps the value to 0..1; a value stored as another type reads as 0.
    ScrllBar->setValue(engine().service<engine::Settings>().getFloat("ScrollBar"));
}

}  // namespace quindrel
