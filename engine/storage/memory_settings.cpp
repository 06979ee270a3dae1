/*
 * Keeps settings in a map that dies with the object, each value with the type it was written as.
 */
#include "engine/storage/memory_settings.hpp"

namespace engine {

std::optional<SettingValue> MemorySettings::read(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void MemorySettings::write(std::string_view key, const SettingValue& value) {
    // The map's std::less<> compares string_view directly, so only a new key costs a string.
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), value);
    else
        it->second = value;
}

void MemorySettings::remove(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

void MemorySettings::removeAll() {
    values_.clear();
}

}  // namespace engine
