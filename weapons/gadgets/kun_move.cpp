/*
 * Slides item1 between two local positions and hides dugme meanwhile. A touch reaches ObjectOne
 * only when neither the revolver's input block nor the part's own lock is on; ObjectOne then
 * starts the movement and the lock as separate routines.
 */
#include "weapons/gadgets/kun_move.hpp"

#include "engine/core/interpolation.hpp"
#include "engine/render/touch_hit.hpp"
#include "weapons/revolver/prebacaj.hpp"

namespace quindrel {

using engine::Routine;

void Kun_Move::onStart() {
    // Over 0.5 s like every move, and without the touch lock.
    if (!isOn1) return;
    showCompanion(false);
    startRoutine(MoveObject(item1, startPos1, endPos1, 0.5f));
}

void Kun_Move::onTick() {
    engine::Engine& e = engine();
    for (const engine::Touch& touch : e.input().touches()) {
        if (touch.phase != engine::TouchPhase::Began || Prebacaj::isOptions || disableM || !item1)
            continue;
        if (engine::touchedObject(e, *engine::mainCamera(e), touch) == item1.get()) ObjectOne();
    }
}

void Kun_Move::ObjectOne() {
    // Flipped before the movement starts, so the flag names the destination and picks the
    // direction.
    isOn1 = !isOn1;
    showCompanion(false);
    if (isOn1)
        startRoutine(MoveObject(item1, startPos1, endPos1, 0.5f));
    else
        startRoutine(MoveObject(item1, endPos1, startPos1, 0.5f));
    startRoutine(DisableClick());
}

Routine Kun_Move::MoveObject(engine::Ref<engine::GameObject> object, engine::Vec3 startPos,
                             engine::Vec3 endPos, float time) {
    if (object) {
        engine::RoutineRef moving =
            startRoutine(engine::moveLocalPosition(*object, startPos, endPos, time));
        // Waiting here keeps the companion hidden until the part arrives; an empty object skips
        // the wait and the companion returns at once.
        co_await moving;
    }
    showCompanion(true);
}

Routine Kun_Move::DisableClick() {
    disableM = true;
    // Outlasts the 0.5 s movement by 0.1 s, so a touch cannot reverse a part still under way.
    co_await engine::waitSeconds(0.6);
    disableM = false;
}

void Kun_Move::showCompanion(bool on) {
    if (dugme) dugme->setActive(on);
}

}  // namespace quindrel
