#include "weapons/two_barrel/two_barrel_fire.hpp"

#include "engine/core/renderer.hpp"

namespace quindrel {

using engine::Routine;

void TwoBarrelFire::onStart() {
    Prebacaj::onStart();
    fired1 = fired2 = false;
    wasOpen = false;
    muzzleFlash = engine().find("muzzle flash");
    if (!gun)
        engine().log("TwoBarrelFire on '" + gameObject().path() + "': the scene gives it no gun",
                     engine::LogLevel::Warning);
}

void TwoBarrelFire::onTick() {
    Prebacaj::onTick();
    if (!gun) return;
    // The extractor throws the fired hulls clear as the barrels open; live cartridges stay.
    if (gun->open() && !wasOpen) {
        for (int barrel = 1; barrel <= SpecialGun::kBarrels; ++barrel) {
            bool& spent = barrel == 1 ? fired1 : fired2;
            if (!spent) continue;
            spent = false;
            gun->throwSpent(barrel);
            if (auto hull = barrel == 1 ? hull1 : hull2) hull->play();
        }
    }
    wasOpen = gun->open();
}

int TwoBarrelFire::nextBarrel() const {
    if (!gun || gun->open() || gun->closing()) return 0;
    if (!fired1 && !gun->out(1)) return 1;
    if (!fired2 && !gun->out(2)) return 2;
    return 0;
}

void TwoBarrelFire::FireClick() {
    if (isOptions) return;
    startRoutine(RevolverShoot());
}

Routine TwoBarrelFire::RevolverShoot() {
    // Open barrels do not fire; nor does a trigger pulled again within the gun's interval.
    const double now = engine().time();
    if (isOptions || !gun || gun->open() || gun->closing()) co_return;
    if (now - lastShot <= delayedTimeMain * sliderValue() * 0.5f) co_return;
    lastShot = now;
    PlayAnimationFire();
}

void TwoBarrelFire::PlayAnimationFire() {
    const int barrel = nextBarrel();
    if (barrel == 0 || countt <= 0) {
        hammerAttackSound->play();  // the firing pin falls on a spent primer
        return;
    }
    if (muzzleFlash) muzzleFlash->transform().setPosition(barrel == 1 ? muzzle1 : muzzle2);
    playShot(ImePuske + " fire");
    if (ammo) return;
    (barrel == 1 ? fired1 : fired2) = true;
    // A fired hull's crimp is open: the fresh cartridge that replaces it closes it again.
    if (engine::Ref<engine::GameObject> crimp = barrel == 1 ? gun->zrno1 : gun->zrno2)
        if (engine::Ref<engine::Renderer> r = crimp->getComponent<engine::Renderer>())
            r->setEnabled(false);
    gun->setCount(countt - 1);
}

}  // namespace quindrel
