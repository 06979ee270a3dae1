/*
 * Enters the two-barrel gun's two types in the registry: SpecialGun with its own names, and
 * TwoBarrelFire with the revolver controller's names plus its own.
 */
#include "weapons/two_barrel/register_two_barrel.hpp"

#include "weapons/revolver/register_revolver.hpp"
#include "weapons/two_barrel/two_barrel_fire.hpp"
#include "weapons/two_barrel/two_barrel_gun.hpp"

namespace quindrel {

void registerTwoBarrel(engine::Registry& r) {
    r.add<SpecialGun>()
        .field("shell1", &SpecialGun::shell1)
        .field("shell2", &SpecialGun::shell2)
        .field("zrno1", &SpecialGun::zrno1)
        .field("zrno2", &SpecialGun::zrno2)
        .field("bullet1", &SpecialGun::bullet1)
        .field("bullet2", &SpecialGun::bullet2)
        .op("PlayAnim", &SpecialGun::PlayAnim)
        .op("myWait", &SpecialGun::myWait)
        .op("CreateBullet1", &SpecialGun::CreateBullet1)
        .op("CreateBullet2", &SpecialGun::CreateBullet2);
    // The builder comes back holding the controller's names, and the gun's fields join the same
    // entry. RevolverShoot and FireClick are bound through Prebacaj but are virtual, so they reach
    // TwoBarrelFire's overrides.
    addController<TwoBarrelFire>(r)
        .field("gun", &TwoBarrelFire::gun)
        .field("muzzle1", &TwoBarrelFire::muzzle1)
        .field("muzzle2", &TwoBarrelFire::muzzle2)
        .field("hull1", &TwoBarrelFire::hull1)
        .field("hull2", &TwoBarrelFire::hull2);
}

}  // namespace quindrel
