// A demo script component: turns its object about z at a steady rate and counts its turns.
#pragma once

#include "engine/core/engine.hpp"

namespace quindrel {

class Spinner : public engine::ScriptComponent {
public:
    static constexpr std::string_view kType = "Spinner";

    float degreesPerSecond = 90;
    int turns = 0;

    /// Reverses the direction (callable by name from controls and clips).
    void Reverse() { degreesPerSecond = -degreesPerSecond; }

protected:
    void onTick() override;

private:
    float turned_ = 0;
};

}  // namespace quindrel
