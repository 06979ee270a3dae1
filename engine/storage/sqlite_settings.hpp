// The desktop settings store: one SQLite file in WAL mode, written through prepared statements.
// Lacks: sharing the file with a second process that writes it, encryption, size limits.
#pragma once

#include <filesystem>
#include <memory>

#include "engine/storage/settings.hpp"

namespace engine {

/// Table `settings` (key TEXT PRIMARY KEY, type TEXT, value); every write is its own committed
/// transaction with synchronous=FULL, so it is on disk when the call returns. A write waits at
/// most a few milliseconds for another program's lock; then it is refused and kept in memory.
class SqliteSettings : public Settings {
  public:
    /// Opens or creates the store at `path` (its folder too). A file that is not a database, fails
    /// the integrity check or holds a foreign table is renamed aside with a warning in the log
    /// (path.damaged-YYYYMMDD-HHMMSS, with its -wal and -shm files) and the store starts empty;
    /// a note (path.setting-aside) names the target while the files move, and the next open
    /// finishes a move that a kill interrupted. Throws std::runtime_error when the file cannot
    /// be opened or moved at all, with the connection closed.
    SqliteSettings(Engine& engine, std::filesystem::path path);
    ~SqliteSettings() override;

    /// Stores what was kept in memory if it can, folds the write-ahead log into the database file
    /// and closes it, so that other programs
    /// (the sqlite3 client) read it whole. Using the store afterwards throws std::logic_error.
    void close();

    const std::filesystem::path& path() const { return path_; }
    /// Where a damaged file was moved when the store opened; empty when none was.
    const std::filesystem::path& setAsidePath() const { return setAside_; }

  protected:
    std::optional<SettingValue> read(std::string_view key) const override;
    void write(std::string_view key, const SettingValue& value) override;
    void remove(std::string_view key) override;
    void removeAll() override;

  private:
    struct Db;
    Db& db() const;

    std::filesystem::path path_;
    std::filesystem::path setAside_;
    std::unique_ptr<Db> db_;
};

}  // namespace engine
