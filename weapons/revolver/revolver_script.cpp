/*
 * Gives the reload clip simple methods to call for its sounds, the round indicators and the
 * refill, which is passed on to the Prebacaj on the object tagged "ok". onStart looks up the
 * sounds, the controller and the indicators once, so it has to run before the clip's calls.
 */
#include "weapons/revolver/revolver_script.hpp"

#include "engine/render/sprite_renderer.hpp"
#include "weapons/revolver/prebacaj.hpp"

namespace quindrel {

void RevolverScript::onStart() {
    engine::Engine& e = engine();
    bulletIn = e.find("sounds/bullet in")->getComponent<engine::AudioSource>();
    Shelldrop = e.find("sounds/shell drop")->getComponent<engine::AudioSource>();
    revclosechamber = e.find("sounds/rev close chamber")->getComponent<engine::AudioSource>();
    revOpenchamber = e.find("sounds/rev open chamber")->getComponent<engine::AudioSource>();
    prebacaj = e.findWithTag("ok")->getComponent<Prebacaj>();
    // One slot per round, filled by tag: a Count of 5 looks up revbullet0 to revbullet4, and a
    // negative Count gives no slots.
    int count = std::max(prebacaj->Count, 0);
    BulletsWithHead.assign(static_cast<std::size_t>(count), {});
    for (int i = 0; i < count; ++i)
        BulletsWithHead[i] = e.findWithTag("revbullet" + std::to_string(i));
}

void RevolverScript::RRbulletsOff() {}

void RevolverScript::CallResetBulletsFromMain() {
    prebacaj->CallResetRevolverBullets();
}

void RevolverScript::ResetBulletHeads() {
    for (const auto& bullet : BulletsWithHead) {
        if (!bullet) continue;  // an indicator the scene does not have
        if (auto r = bullet->getComponent<engine::SpriteRenderer>()) r->setEnabled(true);
    }
}

// The number passed in is ignored. textColor is not looked up in onStart, so it must be set
// beforehand.
void RevolverScript::RRbulletsOn(int) {
    textColor->setColor(engine::Color::white());
}

void RevolverScript::BulletIn() {
    bulletIn->play();
}

void RevolverScript::revCloseChamber() {
    revclosechamber->play();
}

void RevolverScript::revOpenChamber() {
    revOpenchamber->play();
}

void RevolverScript::ShellDrop() {
    Shelldrop->playOneShot();
}

}  // namespace quindrel
