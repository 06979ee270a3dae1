/*
 * Describes the revolver's component types to the engine's registry, with the fields and
 * operations that can be reached by name. The controller goes through the shared addController
 * template, while the other types are listed directly. The call only fills the registry passed in
 * and creates no component.
 */
#include "weapons/revolver/register_revolver.hpp"

#include "weapons/revolver/case_ejector.hpp"
#include "weapons/revolver/particle_sound.hpp"
#include "weapons/revolver/prebacaj.hpp"
#include "weapons/revolver/repertir.hpp"
#include "weapons/revolver/revolver_script.hpp"
#include "weapons/revolver/rotate_ok.hpp"
#include "weapons/revolver/smith_bure_rotate.hpp"

namespace quindrel {

void registerRevolver(engine::Registry& r) {
    // The returned builder is dropped because nothing is added to the controller's shared names
    // here.
    addController<Prebacaj>(r);
    r.add<rotateOk>()
        .field("isRotateType", &rotateOk::isRotateType)
        .field("animationValue", &rotateOk::animationValue)
        .op("FinishHim", &rotateOk::FinishHim)
        .op("DisableTouch", &rotateOk::DisableTouch)
        .op("ClickRotate", &rotateOk::ClickRotate);
    r.add<Repertir>().field("HammerRotation", &Repertir::HammerRotation);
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
    // Entered by its type alone, with no field or operation named.
    r.add<particle_sound>();
    // The strings are the lookup names, so renaming a C++ member leaves them as they are.
    r.add<CaseEjector>()
        .field("cases", &CaseEjector::cases)
        .op("EjectCase", &CaseEjector::EjectCase);
}

}  // namespace quindrel
