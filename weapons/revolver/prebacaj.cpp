/*
 * Turns a touch on its own object, the fire button or a shake into RevolverShoot, which checks the
 * spacing and the input block, waits for the hammer, then lets PlayAnimationFire show the shot and
 * take a round. Hammer movements and the reload switch the shared block isOptions on and hand it
 * back through blockAfterMovement, so an open menu keeps it. onStart finds the scene's objects and
 * must come before the methods that use them. The option setters store each choice for InitOptions
 * to read at the next start.
 */
#include "weapons/revolver/prebacaj.hpp"

#include <algorithm>
#include <cmath>

#include "engine/app/application.hpp"
#include "engine/app/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/touch_hit.hpp"
#include "engine/storage/settings.hpp"
#include "weapons/revolver/gun_attitude.hpp"
#include "weapons/revolver/rotate_ok.hpp"

namespace quindrel {

using engine::Ref;
using engine::Routine;

int Prebacaj::countt = 0;
float Prebacaj::delayedTime = 0;
bool Prebacaj::ammo = false;
bool Prebacaj::shake = false;
// The input block, wider than its name: a moving hammer and a running reload set it too.
bool Prebacaj::isOptions = false;
Ref<engine::Slider> Prebacaj::slider;
bool Prebacaj::hammerReady = false;
bool Prebacaj::menuOpen = false;

namespace {
const engine::Color kEmptyColour{1.0f, 0.42f, 0.2f, 1};
}  // namespace

// The class-wide fields outlive a scene, so they are reset before anything reads them. The menu,
// label, sounds and emitters must exist in the scene; the hammer, the round indicators and the
// reload button may be missing.
void Prebacaj::onStart() {
    engine::Engine& e = engine();
    isOptions = false;
    hammerReady = false;
    menuOpen = false;
    e.input().setMultiTouchEnabled(false);
    countt = std::max(Count, 0);  // a scene's negative Count holds no rounds
    slider = e.find("Canvas/menu/slider")->getComponent<engine::Slider>();
    // With nothing stored this is 0, which sliderValue reads as normal speed.
    slider->setValue(e.service<engine::Settings>().getFloat("slider", 0));
    toogleAmmo = e.find("Canvas/menu/Unlimited")->getComponent<engine::Toggle>();
    toogleScreen = e.find("Canvas/menu/Screen Rotation")->getComponent<engine::Toggle>();
    toogleSmoke = e.find("Canvas/menu/Smoke")->getComponent<engine::Toggle>();
    toogleVibrate = e.find("Canvas/menu/Vibration")->getComponent<engine::Toggle>();
    toogleShake = e.find("Canvas/menu/Shake")->getComponent<engine::Toggle>();
    text = e.find("Canvas/status/Text")->getComponent<engine::Text>();
    text->setText("x " + std::to_string(countt));
    hammerCockSound = e.find("sounds/hammerCockSound")->getComponent<engine::AudioSource>();
    hammerAttackSound = e.find("sounds/hammerAttackSound")->getComponent<engine::AudioSource>();
    lrc1_bure = e.find("parts/pivot/lrc1_bure")->getComponent<engine::Animator>();
    // One entry per round: a Count of 5 looks up the tags revbullet0 to revbullet4. A negative
    // Count leaves the list empty.
    revolverBullets.assign(static_cast<std::size_t>(std::max(Count, 0)), {});
    for (int i = 0; i < Count; ++i)
        revolverBullets[i] = e.findWithTag("revbullet" + std::to_string(i));
    anim = e.find("parts")->getComponent<engine::Animation>();
    fireSound = e.find("sounds/fire")->getComponent<engine::AudioSource>();
    smokeParticle = e.find("muzzle flash/smoke")->getComponent<engine::ParticleEmitter>();
    flashParticle = e.find("muzzle flash/flash")->getComponent<engine::ParticleEmitter>();
    HammerEndRot = engine::eulerToQuat({0, 0, hammerRotation});
    // Writes to the toggles, so it must follow their lookup above.
    InitOptions();
    if (Ref<engine::GameObject> hammer = e.findWithTag("rep")) rep = hammer;
    if (Ref<engine::GameObject> reload = e.find("Canvas/status/reload button"))
        reloadCue = reload->child("cue");
}

void Prebacaj::onTick() {
    engine::Engine& e = engine();
    if (shake) ShakeSensor();
    for (const engine::Touch& touch : e.input().touches()) {
        if (touch.phase != engine::TouchPhase::Began) continue;
        engine::GameObject* hit = engine::touchedObject(e, *engine::mainCamera(e), touch);
        if (!hit) continue;
        if (hit == &gameObject()) startRoutine(RevolverShoot());
        // Looked up afresh, as the shot does: a hammer switched on after the start is touchable.
        Ref<engine::GameObject> hammer = e.findWithTag("rep");
        if (hammer && hit == hammer.get()) CookHammer();
    }
    // Seconds since the last hammer fall, which RevolverShoot compares with the required pause.
    counter += static_cast<float>(e.deltaTime());
}

void Prebacaj::onDisable() {
    // Deactivation ended the shot's routine: no reload may wait for it any more.
    shotUnderWay = false;
    reloadAsked = false;
    // Left set, it would make CookHammer refuse every later touch, as the routine that clears it
    // is gone.
    hammerMoving = false;
}

void Prebacaj::onDestroy() {
    // The block belongs to this scene's gun: a later scene without one must not inherit it.
    isOptions = false;
    hammerReady = false;
    menuOpen = false;
}

// ClickRotate starts whenever the block is off, even if RevolverShoot then refuses because the
// last shot is too recent.
void Prebacaj::FireClick() {
    if (isOptions) return;
    startRoutine(RevolverShoot());
    startRoutine(gameObject().getComponent<rotateOk>()->ClickRotate());
}

Routine Prebacaj::RevolverShoot() {
    // The pause between shots grows with slow motion: 0.15 * 1 * 0.5 is 0.075 s at normal speed,
    // and a factor of 2 makes it 0.15 s.
    delayedTime = delayedTimeMain * sliderValue() * 0.5f;
    // An open cylinder does not fire: a shot would also cut the reload clip short.
    if (counter <= delayedTime || isOptions || disableReload) co_return;
    shotUnderWay = true;
    co_await startRoutine(HammerAttackAndRotate(true));
    shotUnderWay = false;
    PlayAnimationFire();
    // A reload asked for while the hammer moved waits for the shot and begins right after it.
    if (reloadAsked) {
        // Both flags are down before the call; with shotUnderWay still set, EjectBarrell would
        // just postpone the reload again.
        reloadAsked = false;
        EjectBarrell();
    }
}

// Cocks the hammer if needed and, when attack is true, lets it fall. An uncocked shot takes about
// 0.2 + 0.07 s, a cocked one just the 0.07 s. Without a hammer in the scene, the animator clip
// plays and the pause restarts at once.
Routine Prebacaj::HammerAttackAndRotate(bool attack) {
    engine::Engine& e = engine();
    Ref<engine::GameObject> hammer = e.findWithTag("rep");
    if (!hammer) {
        lrc1_bure->play("lrcbure1", 0, 0.0f);
        counter = 0;
        co_return;
    }
    if (!hammerReady) {
        hammerCockSound->play();
        lrc1_bure->play("lrcbure1", 0, 0.0f);
        isOptions = true;
        hammerMoving = true;
        co_await startRoutine(turnOnGun(*hammer, engine::identityQuat(), HammerEndRot, 0.2f));
        hammerMoving = false;
        hammerReady = true;
        // Not simply false: the menu may have opened, or a reload may be running, while the hammer
        // turned.
        isOptions = blockAfterMovement();
    }
    // Cocking alone ends here with hammerReady set, so the next shot skips straight to the fall.
    if (!attack) co_return;
    hammerAttackSound->play();
    isOptions = true;
    hammerMoving = true;
    co_await startRoutine(turnOnGun(*hammer, HammerEndRot, engine::identityQuat(), 0.07f));
    hammerMoving = false;
    // The pause before the next shot counts from the end of the fall, not from the touch.
    counter = 0;
    hammerReady = false;
    isOptions = blockAfterMovement();
}

// A hammer that is already cocked stays as it is: the routine then ends without movement or sound.
void Prebacaj::CookHammer() {
    // Not under the open options, and not again while the hammer already turns (a second
    // routine would cock it twice over, its sound twice).
    if (menuOpen || hammerMoving) return;
    startRoutine(HammerAttackAndRotate(false));
}

void Prebacaj::DisableTouch(bool setBool) {
    isOptions = setBool;
}

void Prebacaj::PlayAnimationFire() {
    if (countt <= 0) {
        hammerAttackSound->play();
        return;
    }
    playShot(ImePuske + " fire");
    // Uses the count before it drops: with 5 rounds left, indicator 4 goes dark and the count
    // becomes 4.
    showBullet(static_cast<std::size_t>(countt - 1), false);
    if (!ammo) countt = countt - 1;
    showCount();
}

void Prebacaj::showCount() {
    text->setText("x " + std::to_string(countt));
    // The last round gone: the label warns and the reload button lights until a reload; the
    // reload clip's RRbulletsOn gives the label its white back.
    if (countt == 0) {
        text->setColor(kEmptyColour);
        if (reloadCue) reloadCue->setActive(true);
    }
}

void Prebacaj::playShot(const std::string& fire) {
    // Other parts compare this with the number they last saw, as PistolSlide does to start its
    // cycle.
    ++shotCount;
    float v = sliderValue();
    // Speed is the inverse of the factor: a factor of 2 plays the clip at half speed and, below,
    // lowers the pitch to 0.5.
    anim->state(fire).setSpeed(1 / v);
    // A clip still running is cut off, and the new one starts at animTime, skipping its opening.
    // This would cut a reload clip too, which is why RevolverShoot refuses during a reload.
    if (anim->isPlaying()) {
        anim->stop();
        anim->state(fire).setTime(animTime);
    }
    anim->play(fire);
    fireSound->setPitch(1 / v);
    fireSound->playOneShot();
    flashParticle->play();
    if (smoke) {
        // Twice the clip's speed: 2 at normal speed, 1 at a factor of 2.
        smokeParticle->playbackSpeed = 1 / v + 1 / v;
        smokeParticle->play();
    }
    vibrateForShot();
}

void Prebacaj::vibrateForShot() {
    if (vibrate)
        if (auto* app = engine().findService<engine::Application>()) app->vibrate(kShotVibration);
}

void Prebacaj::showBullet(std::size_t i, bool on) {
    if (i >= revolverBullets.size() || !revolverBullets[i]) return;
    if (Ref<engine::SpriteRenderer> r = revolverBullets[i]->getComponent<engine::SpriteRenderer>())
        r->setEnabled(on);
}

// Brings toggles and fields in line with the stored settings. Smoke is on when nothing is stored,
// the other options off; a stored value other than 1 counts as off.
void Prebacaj::InitOptions() {
    engine::Settings& settings = engine().service<engine::Settings>();
    engine::Screen& screen = engine().service<engine::Screen>();

    bool on = settings.getInt("ammo", 0) == 1;
    toogleAmmo->setIsOn(on);
    ammo = on;

    on = settings.getInt("screen", 0) == 1;
    toogleScreen->setIsOn(on);
    screen.setAutorotateToLandscapeRight(on);
    screen.setOrientation(engine::ScreenOrientation::AutoRotation);

    on = settings.getInt("smoke", 1) == 1;
    toogleSmoke->setIsOn(on);
    smoke = on;

    on = settings.getInt("vibrate", 0) == 1;
    toogleVibrate->setIsOn(on);
    vibrate = on;

    on = settings.getInt("shake", 0) == 1;
    toogleShake->setIsOn(on);
    shake = on;
}

void Prebacaj::SetTime() {
    engine().service<engine::Settings>().setFloat("slider", slider->value());
}

// Takes effect from the next shot; the 1 or 0 stored here is what InitOptions compares with.
void Prebacaj::SetOptionAmmo() {
    ammo = toogleAmmo->isOn();
    engine().service<engine::Settings>().setInt("ammo", ammo ? 1 : 0);
}

void Prebacaj::SetOptionSmoke() {
    smoke = toogleSmoke->isOn();
    engine().service<engine::Settings>().setInt("smoke", smoke ? 1 : 0);
}

void Prebacaj::setScreenOrientation() {
    bool on = toogleScreen->isOn();
    engine::Screen& screen = engine().service<engine::Screen>();
    screen.setAutorotateToLandscapeRight(on);
    screen.setOrientation(engine::ScreenOrientation::AutoRotation);
    engine().service<engine::Settings>().setInt("screen", on ? 1 : 0);
}

void Prebacaj::SetOptionVibrate() {
    vibrate = toogleVibrate->isOn();
    engine().service<engine::Settings>().setInt("vibrate", vibrate ? 1 : 0);
}

void Prebacaj::SetOptionShake() {
    shake = toogleShake->isOn();
    engine().service<engine::Settings>().setInt("shake", shake ? 1 : 0);
}

float Prebacaj::sliderValue() {
    float v = slider->value();
    return v > 0 ? v : 1;  // speeds and pitch are divided by it
}

// Compares the length of the acceleration vector, so direction does not matter: (3, 4, 0) gives 5.
// The shot still has to pass the pause in RevolverShoot.
void Prebacaj::ShakeSensor() {
    engine::Vec3 a = engine().input().acceleration();
    float m = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    if (m >= kEraseAccelerationThreshold && !isOptions) startRoutine(RevolverShoot());
}

void Prebacaj::EjectBarrell() {
    if (disableReload) return;
    // The request is kept, not dropped: RevolverShoot calls this method again once the shot has
    // gone off.
    if (shotUnderWay) {
        reloadAsked = true;
        return;
    }
    // Set before the routine starts, so a second request is ignored and shots are refused until
    // RRBullets ends.
    disableReload = true;
    if (reloadCue) reloadCue->setActive(false);
    anim->play(ImePuske + " reload");
    isOptions = true;
    startRoutine(RRBullets());
}

// The rounds arrive after 2.5 s and the gun is released after 4 s in all; slow motion does not
// stretch these waits. The indicators are lit separately, by CallResetRevolverBullets.
Routine Prebacaj::RRBullets() {
    co_await engine::waitSeconds(2.5);
    // The gun takes as many rounds as it holds.
    countt = std::max(Count, 0);
    text->setText("x " + std::to_string(countt));
    co_await engine::waitSeconds(1.5);
    // Must be cleared first: blockAfterMovement reads it and would otherwise keep the input
    // blocked.
    disableReload = false;
    isOptions = blockAfterMovement();
}

// Lights every indicator up to Count, whatever countt holds at that moment.
void Prebacaj::CallResetRevolverBullets() {
    for (int i = 0; i < Count; ++i) showBullet(static_cast<std::size_t>(i), true);
}

}  // namespace quindrel
