// A settings store kept in memory only, for tests and runs that must leave nothing behind.
#pragma once

#include <map>

#include "engine/storage/settings.hpp"

namespace engine {

class MemorySettings : public Settings {
  public:
    using Settings::Settings;

  protected:
    std::optional<SettingValue> read(std::string_view key) const override;
    void write(std::string_view key, const SettingValue& value) override;
    void remove(std::string_view key) override;
    void removeAll() override;

  private:
    std::map<std::string, SettingValue, std::less<>> values_;
};

}  // namespace engine
