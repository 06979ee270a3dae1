// A setting's value as one line of text that keeps its type, for stores that keep text only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/storage/settings.hpp"

namespace engine {

/// A type letter, a colon and the value: "i:1", "f:0.7", "s:name" (the string as it is).
std::string encodeSetting(const SettingValue& value);
/// The value `text` holds; empty when it is not one (no type letter, a number that does not read
/// whole or is out of range, a float that is not finite).
std::optional<SettingValue> decodeSetting(std::string_view text);

}  // namespace engine
