/*
 * Puts typed access and tracing on top of the four storage operations a backend supplies. Getters
 * call read and fall back when the key is absent or holds another type. Setters and deletes call
 * the backend first and trace afterwards, so an operation that throws leaves no trace event.
 */
#include "engine/storage/settings.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace engine {

namespace {

// A float in its own shortest form (0.7, not the 0.699999988 of the double it widens to).
std::string floatText(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, end);
}

}  // namespace

// No conversion between types takes place: a key written as the float 1.0 gives the fallback here,
// not 1.
int Settings::getInt(std::string_view key, int fallback) const {
    auto v = read(key);
    const int* i = v ? std::get_if<int>(&*v) : nullptr;
    return i ? *i : fallback;
}

float Settings::getFloat(std::string_view key, float fallback) const {
    auto v = read(key);
    const float* f = v ? std::get_if<float>(&*v) : nullptr;
    return f ? *f : fallback;
}

std::string Settings::getString(std::string_view key, std::string fallback) const {
    auto v = read(key);
    // read returned its own copy, so the string can be moved out without touching the store.
    std::string* s = v ? std::get_if<std::string>(&*v) : nullptr;
    return s ? std::move(*s) : fallback;
}

bool Settings::getFlag(std::string_view key) const {
    return isOn(getInt(key, 0));
}

bool Settings::hasKey(std::string_view key) const {
    return read(key).has_value();
}

void Settings::setInt(std::string_view key, int value) {
    write(key, value);
    if (auto ev = engine_.trace().event(trace_events::setting, nullptr))
        ev.str("key", key).str("type", "int").integer("value", value);
}

void Settings::setFloat(std::string_view key, float value) {
    // Checked before write, so a refused value leaves the old one in place.
    if (!std::isfinite(value))
        throw std::invalid_argument("setting '" + std::string(key) +
                                    "': a float value must be a finite number");
    write(key, value);
    // Written raw so that the trace holds a number, not a quoted string; the finite check above
    // keeps "nan" and "inf" out of it.
    if (auto ev = engine_.trace().event(trace_events::setting, nullptr))
        ev.str("key", key).str("type", "float").raw("value", floatText(value));
}

void Settings::setString(std::string_view key, std::string_view value) {
    // SettingValue has no string_view alternative, so the text is copied into a string first.
    write(key, std::string(value));
    if (auto ev = engine_.trace().event(trace_events::setting, nullptr))
        ev.str("key", key).str("type", "string").str("value", value);
}

void Settings::deleteKey(std::string_view key) {
    remove(key);
    if (auto ev = engine_.trace().event(trace_events::setting, nullptr))
        ev.str("key", key).str("type", "delete").raw("value", "null");
}

void Settings::deleteAll() {
    removeAll();
    if (auto ev = engine_.trace().event(trace_events::setting, nullptr))
        ev.raw("key", "null").str("type", "deleteAll").raw("value", "null");
}

}  // namespace engine
