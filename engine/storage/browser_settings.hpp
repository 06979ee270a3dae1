// The web page's settings store: each value one localStorage entry, written synchronously.
// Lacks: sharing between tabs while both run (each reads at its own pace), a size beyond the
// browser's quota (a few MB), storage when the browser refuses it (private modes): then memory
// only.
#pragma once

#include <string>
#include <string_view>

#include "engine/storage/settings.hpp"

namespace engine {

/// Keys are stored as `prefix + key`, values in their typed text (setting_text.hpp), so that a
/// value read back has the type it was written with. An entry that does not read that way
/// (written by hand, cut short) counts as absent, with a warning each time it is read.
class BrowserSettings : public Settings {
  public:
    static constexpr std::string_view kDefaultPrefix = "quindrel/";

    /// Logs one warning when the browser gives no localStorage; the store then lives in memory.
    BrowserSettings(Engine& engine, std::string prefix);

    /// False when the browser refused localStorage and values last only as long as the page.
    bool durable() const { return durable_; }

  protected:
    std::optional<SettingValue> read(std::string_view key) const override;
    /// Throws std::runtime_error when the browser refuses the write (its quota is full).
    void write(std::string_view key, const SettingValue& value) override;
    void remove(std::string_view key) override;
    void removeAll() override;

  private:
    std::string entry(std::string_view key) const { return prefix_ + std::string(key); }

    std::string prefix_;
    bool durable_ = true;
};

}  // namespace engine
