/*
 * Keeps typed settings on top of a backend that supplies read, write, remove and removeAll. A
 * change first enters a map of pending changes, and the whole map is then pushed to the backend,
 * so a refused change simply stays there. Reads consult that map before the backend and so see the
 * latest value either way. A hook run as the engine advances retries whatever is left.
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

Settings::Settings(Engine& engine) : engine_(engine) {
    retryHook_ = engine_.addAdvanceHook([this](double dt) {
        // Time counts only while something is pending: with steps of 0.1 s the sum passes 0.25 on
        // the third step, which retries.
        if (!hasUnsavedChanges()) return;
        sinceRetry_ += dt;
        if (sinceRetry_ < kRetrySeconds) return;
        sinceRetry_ = 0;
        storeUnsaved();
    });
}

Settings::~Settings() {
    // The hook captures this, so it must not outlive the object. Pending changes cannot be stored
    // here, because the backend's overrides are already gone; a backend does that in its own
    // destructor.
    engine_.removeAdvanceHook(retryHook_);
}

bool Settings::storeUnsaved() {
    if (!hasUnsavedChanges()) return true;
    try {
        if (clearFirst_) {
            removeAll();
            // Cleared only after removeAll returns, so a refused wipe is tried again before any
            // single key is written.
            clearFirst_ = false;
        }
        while (!unsaved_.empty()) {
            auto first = unsaved_.begin();
            try {
                if (first->second)
                    write(first->first, *first->second);
                else
                    remove(first->first);
            } catch (const std::invalid_argument&) {
                // No store could ever take it (a key too long): it is the caller's error.
                unsaved_.erase(first);
                // invalid_argument is not a runtime_error, so it passes the outer catch and
                // reaches the caller; the entry is erased first, or it would block the keys after
                // it on every retry.
                throw;
            }
            unsaved_.erase(first);
        }
    } catch (const std::runtime_error& ex) {
        refused(ex.what());
        return false;
    }
    if (failing_) {
        failing_ = false;
        engine_.log(
            "settings: the store takes changes again; the options kept in memory are "
            "stored");
    }
    return true;
}

void Settings::refused(const std::string& reason) {
    if (!failing_)
        engine_.log(reason + "; the change is kept in memory and stored when the store takes it",
                    LogLevel::Warning);
    failing_ = true;
    sinceRetry_ = 0;
    // Set before the call, so a notice that itself changes a setting and is refused does not call
    // itself again.
    if (noticeGiven_) return;
    noticeGiven_ = true;
    if (failureNotice_) failureNotice_(reason);
}

void Settings::change(std::string_view key, std::optional<SettingValue> value) {
    auto at = unsaved_.find(key);
    // One entry per key: a newer change replaces the pending one, and only the last value is
    // stored.
    if (at == unsaved_.end())
        unsaved_.emplace(std::string(key), std::move(value));
    else
        at->second = std::move(value);
    storeUnsaved();
}

std::optional<SettingValue> Settings::current(std::string_view key) const {
    // A pending deletion is an entry holding nullopt, so the key reads as absent even if the store
    // still has it.
    if (auto at = unsaved_.find(key); at != unsaved_.end()) return at->second;
    if (clearFirst_) return std::nullopt;
    return read(key);
}

int Settings::getInt(std::string_view key, int fallback) const {
    auto v = current(key);
    // get_if gives null for another type: after setFloat("v", 1), getInt("v", 5) returns 5.
    const int* i = v ? std::get_if<int>(&*v) : nullptr;
    return i ? *i : fallback;
}

float Settings::getFloat(std::string_view key, float fallback) const {
    auto v = current(key);
    const float* f = v ? std::get_if<float>(&*v) : nullptr;
    return f ? *f : fallback;
}

std::string Settings::getString(std::string_view key, std::string fallback) const {
    auto v = current(key);
    std::string* s = v ? std::get_if<std::string>(&*v) : nullptr;
    return s ? std::move(*s) : fallback;
}

bool Settings::getFlag(std::string_view key) const {
    return isOn(getInt(key, 0));
}

bool Settings::hasKey(std::string_view key) const {
    return current(key).has_value();
}

void Settings::setInt(std::string_view key, int value) {
    change(key, value);
    if (auto ev = engine_.trace().event(trace_events::setting, nullptr))
        ev.str("key", key).str("type", "int").integer("value", value);
}

void Settings::setFloat(std::string_view key, float value) {
    if (!std::isfinite(value))
        throw std::invalid_argument("setting '" + std::string(key) +
                                    "': a float value must be a finite number");
    change(key, value);
    if (auto ev = engine_.trace().event(trace_events::setting, nullptr))
        ev.str("key", key).str("type", "float").raw("value", floatText(value));
}

void Settings::setString(std::string_view key, std::string_view value) {
    change(key, std::string(value));
    if (auto ev = engine_.trace().event(trace_events::setting, nullptr))
        ev.str("key", key).str("type", "string").str("value", value);
}

void Settings::deleteKey(std::string_view key) {
    change(key, std::nullopt);
    if (auto ev = engine_.trace().event(trace_events::setting, nullptr))
        ev.str("key", key).str("type", "delete").raw("value", "null");
}

void Settings::deleteAll() {
    // What was kept for single keys goes with everything else.
    unsaved_.clear();
    clearFirst_ = true;
    storeUnsaved();
    if (auto ev = engine_.trace().event(trace_events::setting, nullptr))
        ev.raw("key", "null").str("type", "deleteAll").raw("value", "null");
}

}  // namespace engine
