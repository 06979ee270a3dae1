/*
 * Opens and closes the barrels, moves cartridges in and out, and keeps the shared count
 * Prebacaj::countt in step. Touches go from onTick to PlayAnim for the gun or to touchCartridge
 * for a cartridge, while the firing controller enters through throwSpent and setCount. Taking a
 * cartridge out starts freshCartridge, which lowers the count and brings a replacement; load
 * raises the count again. The work spreads over several frames, so the delay, isClosing and
 * isFinished flags keep these routines from overlapping.
 */
#include "weapons/two_barrel/two_barrel_gun.hpp"

#include <algorithm>
#include <string>

#include "engine/core/renderer.hpp"
#include "engine/render/touch_hit.hpp"
#include "weapons/revolver/prebacaj.hpp"

namespace quindrel {

using engine::Routine;

void SpecialGun::onStart() {
    isOpen = false;
    delay = true;
    isOn = true;
    isFinished1 = true;
    isFinished2 = true;
    // A scene lacking the label or a clip still opens, loads and counts; it says what it lacks.
    if (engine::Ref<engine::GameObject> label = engine().find("Canvas/status/Text"))
        text = label->getComponent<engine::Text>();
    anim = gameObject().getComponent<engine::Animation>();
    engine::AnimationState* open = anim ? anim->findState("cev open") : nullptr;
    // Without the clip the length is 0, so myWait asks for a wait of zero seconds.
    animLenght = open ? open->length() : 0;
    if (!text || !open)
        engine().log(
            "SpecialGun on '" + gameObject().path() +
                "': the scene lacks the label \"Canvas/status/Text\" or the clip \"cev open\"",
            engine::LogLevel::Warning);
}

void SpecialGun::onTick() {
    if (Prebacaj::isOptions) return;
    engine::Engine& e = engine();
    for (const engine::Touch& touch : e.input().touches()) {
        if (touch.phase != engine::TouchPhase::Began || !delay) continue;
        engine::GameObject* hit = engine::touchedObject(e, *engine::mainCamera(e), touch);
        if (!hit || isClosing) continue;
        if (hit == &gameObject()) {
            startRoutine(myWait());
            startRoutine(PlayAnim());
        } else if (hit == bullet1.get() && isOpen) {
            touchCartridge(1);
        } else if (hit == bullet2.get() && isOpen) {
            touchCartridge(2);
        }
    }
}

void SpecialGun::touchCartridge(int cartridge) {
    bool& ejected = cartridge == 1 ? ejected1 : ejected2;
    // A cartridge on its way out cannot be put back before its fresh one is in: counting it
    // back in now would count it twice once the spent case is gone.
    if (!(cartridge == 1 ? isFinished1 : isFinished2)) return;
    const std::string name = "bullet" + std::to_string(cartridge);
    if (!ejected) {
        play(cartridge == 1 ? bullet1 : bullet2, name + " eject");
        startRoutine(cartridge == 1 ? CreateBullet1() : CreateBullet2());
    } else {
        load(cartridge);
    }
    // When a cartridge is taken out, out() reports it from here on, although the count falls only
    // 0.8 s later.
    ejected = !ejected;
}

void SpecialGun::throwSpent(int cartridge) {
    // The code below takes any number other than 1 as cartridge 2, so others must stop here.
    if (cartridge != 1 && cartridge != 2) return;
    // If the cartridge were already out, the touchCartridge call below would load it instead of
    // ejecting it.
    if (!isOpen || isClosing || (cartridge == 1 ? ejected1 : ejected2)) return;
    // touchCartridge makes this test too, but by then spent would be set, and a mark left over
    // would keep a later live cartridge from being counted off.
    if (!(cartridge == 1 ? isFinished1 : isFinished2)) return;
    (cartridge == 1 ? spent1 : spent2) = true;
    if (engine::Ref<engine::GameObject> shell = cartridge == 1 ? shell1 : shell2)
        shell->setActive(false);
    touchCartridge(cartridge);
}

void SpecialGun::load(int cartridge) {
    setCount(Prebacaj::countt + 1);
    const std::string name = "bullet" + std::to_string(cartridge);
    play(cartridge == 1 ? bullet1 : bullet2, name + " load");
}

void SpecialGun::play(const engine::Ref<engine::GameObject>& object, const std::string& clip) {
    if (!object) return;
    if (engine::Ref<engine::Animation> player = object->getComponent<engine::Animation>())
        if (player->findState(clip)) player->play(clip);
}

void SpecialGun::setCount(int count) {
    // The clamp holds the count within the two barrels: 2 + 1 stays 2, and 0 - 1 stays 0.
    Prebacaj::countt = std::clamp(count, 0, kBarrels);
    if (text) text->setText("x " + std::to_string(Prebacaj::countt));
}

Routine SpecialGun::myWait() {
    delay = false;
    // For a clip of 0.5 s, new touches are ignored for 1 s, after a closing touch as well as an
    // opening one.
    co_await engine::waitSeconds(2 * animLenght);
    delay = true;
}

Routine SpecialGun::PlayAnim() {
    // isOn is true while the barrels are shut, so this branch opens them and the rest of the
    // routine closes them.
    if (isOn) {
        play(gameObject().ref(), "cev open");
        isOpen = true;
        ejected1 = false;
        isOn = !isOn;
        co_return;
    }
    // Closing pushes home every cartridge that is out, each once its fresh cartridge is in, so
    // that the count always equals the cartridges in the gun.
    isClosing = true;
    bool loaded = false;
    for (int cartridge = 1; cartridge <= kBarrels; ++cartridge) {
        bool& ejected = cartridge == 1 ? ejected1 : ejected2;
        // A reference, so that the wait below sees freshCartridge set the flag in a later frame; a
        // copy would never change.
        const bool& finished = cartridge == 1 ? isFinished1 : isFinished2;
        if (!ejected) continue;
        while (!finished) co_await engine::nextFrame();
        load(cartridge);
        ejected = false;
        loaded = true;
    }
    // Gives the load clip 0.3 s before the barrels start to close; with no cartridge out, they
    // close at once.
    if (loaded) co_await engine::waitSeconds(0.3);
    play(gameObject().ref(), "cev close");
    isOpen = false;
    ejected2 = false;
    isOn = !isOn;
    // Cleared last, as isOpen stays true through the waits above and only isClosing turns touches
    // away during them.
    isClosing = false;
}

Routine SpecialGun::CreateBullet1() {
    return freshCartridge(1);
}

Routine SpecialGun::CreateBullet2() {
    return freshCartridge(2);
}

Routine SpecialGun::freshCartridge(int cartridge) {
    bool& finished = cartridge == 1 ? isFinished1 : isFinished2;
    engine::Ref<engine::GameObject> shell = cartridge == 1 ? shell1 : shell2;
    bool& spent = cartridge == 1 ? spent1 : spent2;
    finished = false;
    co_await engine::waitSeconds(0.8);
    if (shell) shell->setActive(false);
    // Taking out a live cartridge brings 2 down to 1; for a fired one the count stays, since
    // firing has already lowered it.
    setCount(Prebacaj::countt - (spent ? 0 : 1));
    spent = false;
    co_await engine::waitSeconds(0.2);
    if (shell) shell->setActive(true);
    // TwoBarrelFire switches this renderer off when the barrel fires, so the fresh cartridge must
    // switch it on again.
    if (engine::Ref<engine::GameObject> zrno = cartridge == 1 ? zrno1 : zrno2)
        if (engine::Ref<engine::Renderer> mesh = zrno->getComponent<engine::Renderer>())
            mesh->setEnabled(true);
    play(cartridge == 1 ? bullet1 : bullet2, "bullet" + std::to_string(cartridge) + " in");
    // Set about 1 s after the start, this lets touchCartridge accept the cartridge again and
    // releases a PlayAnim that is waiting to close.
    finished = true;
}

}  // namespace quindrel
