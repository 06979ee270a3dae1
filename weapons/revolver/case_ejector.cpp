/*
 * Replays the case emitter on request; without one, nothing happens.
 */
#include "weapons/revolver/case_ejector.hpp"

namespace quindrel {

void CaseEjector::EjectCase() {
    if (cases) cases->play();
}

}  // namespace quindrel
