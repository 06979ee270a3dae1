// What the headless host needs of the controls: where to press one, and changing one by script.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/math/math.hpp"

namespace engine {

/// The centre of the object's screen rect (pixels, origin bottom left), where a press lands on
/// it; nullopt when it has no RectTransform.
std::optional<Vec2> controlScreenCenter(const GameObject& control);

/// Why a finger pressed at the control's centre would not reach it, for a person to read: its
/// canvas is off, it is collapsed to nothing, its centre is off the screen, nothing there
/// catches a touch, or another object covers it (named). Empty when the touch lands on the
/// control or on something inside it.
std::string whyUntouchable(Engine& engine, const GameObject& control);

/// Changes a control as the player's hand would: a slider's or scroll bar's value (a number) or
/// a toggle's state (true, false, 1, 0). Raises the change event when the value changes; does
/// nothing when the control is not interactable. Throws std::invalid_argument when the object
/// has none of these controls or the value does not parse.
void setControlFromUser(GameObject& control, std::string_view value);

}  // namespace engine
