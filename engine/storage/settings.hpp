// The settings store: typed integer, float and string values by key that outlive the run.
#pragma once

#include <functional>
#include <map>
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
/// gives the default. Every write is durable when it returns and is traced as `setting`, unless
/// the store refuses it (disk full, locked by another program, read-only): the change is then kept
/// in memory, read back from there and stored at the next change or at a retry a few frames
/// later; the first refusal of the run calls the failure notice once.
class Settings : public Service {
  public:
    explicit Settings(Engine& engine);
    ~Settings() override;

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

    /// Changes the store has refused so far and that are kept in memory until it takes them.
    bool hasUnsavedChanges() const { return clearFirst_ || !unsaved_.empty(); }
    /// Called with the store's reason the first time in the run that a change cannot be stored
    /// (a host shows the player that options cannot be kept).
    void setFailureNotice(std::function<void(const std::string& reason)> notice) {
        failureNotice_ = std::move(notice);
    }

    /// Time between retries of the changes kept in memory; game seconds.
    static constexpr double kRetrySeconds = 0.25;

  protected:
    Engine& engine() const { return engine_; }

    /// Stores the changes kept in memory; true when none is left. A backend calls it before it
    /// closes; it never throws for a refusal.
    bool storeUnsaved();

    virtual std::optional<SettingValue> read(std::string_view key) const = 0;
    virtual void write(std::string_view key, const SettingValue& value) = 0;
    virtual void remove(std::string_view key) = 0;
    virtual void removeAll() = 0;

  private:
    // Stores one change (nullopt: delete the key) now or keeps it in memory.
    void change(std::string_view key, std::optional<SettingValue> value);
    void refused(const std::string& reason);
    // The value as the game last set it: kept in memory or in the store.
    std::optional<SettingValue> current(std::string_view key) const;

    Engine& engine_;
    int retryHook_ = 0;
    double sinceRetry_ = 0;
    bool failing_ = false;
    bool noticeGiven_ = false;
    // A refused deleteAll, which goes before the refused changes of single keys.
    bool clearFirst_ = false;
    std::map<std::string, std::optional<SettingValue>, std::less<>> unsaved_;
    std::function<void(const std::string&)> failureNotice_;
};

}  // namespace engine
