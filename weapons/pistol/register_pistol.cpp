/*
 * Registers the slide component under the field names a scene fills in, and makes its cycle and
 * release callable by name, which lets the reload clip free a locked slide.
 */
#include "weapons/pistol/register_pistol.hpp"

#include "weapons/pistol/pistol_slide.hpp"

namespace quindrel {

void registerPistol(engine::Registry& r) {
    r.add<PistolSlide>()
        .field("slide", &PistolSlide::slide)
        .field("cases", &PistolSlide::cases)
        .field("releaseSound", &PistolSlide::releaseSound)
        .field("travel", &PistolSlide::travel)
        .field("backTime", &PistolSlide::backTime)
        .field("forwardTime", &PistolSlide::forwardTime)
        .op("CycleSlide", &PistolSlide::CycleSlide)
        .op("SlideRelease", &PistolSlide::SlideRelease);
}

}  // namespace quindrel
