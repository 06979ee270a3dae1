/*
 * Passes integers unchanged to the cylinder's animator, which onStart fetches once and which must
 * sit on the same object.
 */
#include "weapons/revolver/smith_bure_rotate.hpp"

namespace quindrel {

void SmithBureRotate::onStart() {
    animtor = gameObject().getComponent<engine::Animator>();
}

void SmithBureRotate::RotateWhell(int broj) {
    animtor->setInteger("PosCount", broj);
}

void SmithBureRotate::RotateWhellRulet(int broj1) {
    animtor->setInteger("rulet", broj1);
}

}  // namespace quindrel
