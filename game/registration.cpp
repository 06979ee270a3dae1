#include "game/registration.hpp"

#include "game/demo/spinner.hpp"

namespace quindrel {

void registerAll(engine::Registry& registry) {
    registry.add<Spinner>()
        .field("degreesPerSecond", &Spinner::degreesPerSecond)
        .op("Reverse", &Spinner::Reverse);
}

}  // namespace quindrel
