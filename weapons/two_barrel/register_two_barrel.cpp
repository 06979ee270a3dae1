/*
 * Binds names to the objects SpecialGun works on and to its routines. The shells, zrno objects and
 * bullets are registered in pairs, the digit in each name being the cartridge number used in the
 * gun's code.
 */
#include "weapons/two_barrel/register_two_barrel.hpp"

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
}

}  // namespace quindrel
