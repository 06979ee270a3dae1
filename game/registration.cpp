/*
 * Fills an engine::Registry with the component types and, for each game type, the members it
 * exposes by name. registerAll is the one entry point: it calls the engine's own registration
 * functions, adds Spinner, then runs three file-local helpers grouped by source folder. Each
 * helper chains field and op calls on what add returns, pairing a string with a member pointer.
 * The string and the pointer are independent, so renaming a C++ member does not change the name
 * the registry is given.
 */
#include "game/registration.hpp"

#include "controls/menu_script.hpp"
#include "controls/set_up_button.hpp"
#include "engine/animation/register_animation.hpp"
#include "engine/audio/register_audio.hpp"
#include "engine/effects/register_effects.hpp"
#include "engine/physics/register_physics.hpp"
#include "engine/render/register_render.hpp"
#include "engine/ui/register_ui.hpp"
#include "game/demo/spinner.hpp"
#include "shell/scene_button.hpp"
#include "weapons/camera_in.hpp"
#include "weapons/particle_sound.hpp"
#include "weapons/prebacaj.hpp"
#include "weapons/repertir.hpp"
#include "weapons/revolver_script.hpp"
#include "weapons/rotate_ok.hpp"
#include "weapons/smith_bure_rotate.hpp"

namespace quindrel {

namespace {

// A weapon member that is not listed here is not given to the registry by this code, so a new
// field or method needs its own line as well as its declaration.
void registerWeapons(engine::Registry& r) {
    r.add<Prebacaj>()
        .field("delayedTimeMain", &Prebacaj::delayedTimeMain)
        .field("Count", &Prebacaj::Count)
        .field("ImePuske", &Prebacaj::ImePuske)
        .field("animTime", &Prebacaj::animTime)
        .field("kEraseAccelerationThreshold", &Prebacaj::kEraseAccelerationThreshold)
        .op("RevolverShoot", &Prebacaj::RevolverShoot)
        .op("PlayAnimationFire", &Prebacaj::PlayAnimationFire)
        .op("SetTime", &Prebacaj::SetTime)
        .op("SetOptionAmmo", &Prebacaj::SetOptionAmmo)
        .op("SetOptionSmoke", &Prebacaj::SetOptionSmoke)
        .op("setScreenOrientation", &Prebacaj::setScreenOrientation)
        .op("SetOptionVibrate", &Prebacaj::SetOptionVibrate)
        .op("SetOptionShake", &Prebacaj::SetOptionShake)
        .op("DisableTouch", &Prebacaj::DisableTouch)
        .op("EjectBarrell", &Prebacaj::EjectBarrell)
        .op("CallResetRevolverBullets", &Prebacaj::CallResetRevolverBullets)
        .op("RRBullets", &Prebacaj::RRBullets)
        .op("FireClick", &Prebacaj::FireClick)
        .op("CookHammer", &Prebacaj::CookHammer);
    // DisableTouch is also an op of Prebacaj. The two do not clash in the code, since each is
    // chained to its own add call and bound to its own class's method.
    r.add<rotateOk>()
        .field("isRotateType", &rotateOk::isRotateType)
        .field("animationValue", &rotateOk::animationValue)
        .op("FinishHim", &rotateOk::FinishHim)
        .op("DisableTouch", &rotateOk::DisableTouch)
        .op("ClickRotate", &rotateOk::ClickRotate);
    r.add<Repertir>().field("HammerRotation", &Repertir::HammerRotation);
    r.add<CameraIn>()
        .field("zoomedSize", &CameraIn::zoomedSize)
        .field("duration", &CameraIn::duration)
        .field("endPos", &CameraIn::endPos)
        .op("mZoom", &CameraIn::mZoom)
        .op("zoom", &CameraIn::zoom);
    // The op strings here spell "RRbullets" with a small b, while Prebacaj's op is "RRBullets".
    // Keep the exact case when editing either.
    r.add<RevolverScript>()
        .field("textColor", &RevolverScript::textColor)
        .op("RRbulletsOff", &RevolverScript::RRbulletsOff)
        .op("CallResetBulletsFromMain", &RevolverScript::CallResetBulletsFromMain)
        .op("ResetBulletHeads", &RevolverScript::ResetBulletHeads)
        .op("RRbulletsOn", &RevolverScript::RRbulletsOn)
        .op("BulletIn", &RevolverScript::BulletIn)
        .op("revCloseChamber", &RevolverScript::revCloseChamber)
        .op("revOpenChamber", &RevolverScript::revOpenChamber)
        .op("ShellDrop", &RevolverScript::ShellDrop);
    r.add<SmithBureRotate>()
        .op("RotateWhell", &SmithBureRotate::RotateWhell)
        .op("RotateWhellRulet", &SmithBureRotate::RotateWhellRulet);
    // Added with no fields or ops, so only the type itself is made known.
    r.add<particle_sound>();
}

// Both types expose methods only; no data member of theirs is registered here.
void registerControls(engine::Registry& r) {
    r.add<SetUpButton>().op("Exit", &SetUpButton::Exit);
    r.add<MenuScript>()
        .op("ShowHideMenu", &MenuScript::ShowHideMenu)
        .op("BlurOn", &MenuScript::BlurOn)
        .op("BlurOff", &MenuScript::BlurOff);
}

void registerShell(engine::Registry& r) {
    r.add<SceneButton>().field("buildIndex", &SceneButton::buildIndex).op("Open", &SceneButton::Open);
}

}  // namespace

// The helpers sit in an unnamed namespace and cannot be called from elsewhere, so a new group has
// to be called from here to take effect.
void registerAll(engine::Registry& registry) {
    engine::registerPhysics(registry);
    engine::registerRender(registry);
    engine::registerEffects(registry);
    engine::registerAnimation(registry);
    engine::registerAudio(registry);
    engine::registerUi(registry);
    registry.add<Spinner>()
        .field("degreesPerSecond", &Spinner::degreesPerSecond)
        .op("Reverse", &Spinner::Reverse);
    registerWeapons(registry);
    registerControls(registry);
    registerShell(registry);
}

}  // namespace quindrel
