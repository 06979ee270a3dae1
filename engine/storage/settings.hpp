// The settings store: typed integer, float and string values by key that outlive the run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/engine.hpp"

namespace engine {

/// A flag is stored as an integer; only 1 counts as on (2 or -1 are off).
inline bool isOn(int value) {
    return value == 1;
}

/// What a backend keeps for a key: the value with the type it was written as.
using SettingValue = std::variant<int, float, std::string>;

/// The settings service. Reads are typed: a value read as another type than it was written
/// gives the default. Every write is durable when it returns and is traced as `setting`.
class Settings : public Service {
  public:
    explicit Settings(Engine& engine) : engine_(engine) {}

    int getInt(std::string_view key, int fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0.0f) const;
    std::string getString(std::string_view key, std::string fallback = "") const;
    /// The integer under `key` is 1 (absent, another number or another type: off).
    bool getFlag(std::string_view key) const;
    bool hasKey(std::string_view key) const;

    void setInt(std::string_view key, int value);
    /// Throws std::invalid_argument for NaN or infinity, which the store cannot keep.
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);
    void deleteAll();

  protected:
    Engine& engine() const { return engine_; }

    virtual std::optional<SettingValue> read(std::string_view key) const = 0;
    virtual void write(std::string_view key, const SettingValue& value) = 0;
    virtual void remove(std::string_view key) = 0;
    virtual void removeAll() = 0;

  private:
    Engine& engine_;
};

}  // namespace engine
