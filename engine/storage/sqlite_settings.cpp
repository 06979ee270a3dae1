#include "engine/storage/sqlite_settings.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace engine {

namespace {

struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// A file that SQLite reports as not a database or corrupt is set aside, and so is one whose
// format or schema makes the store's fixed SQL fail ("unsupported file format", a view named
// settings); any other failure (locked by another process, no permission, disk full) must not be
// mistaken for damage.
bool isDamage(int rc) {
    // The connection reports extended codes, which carry the primary code in the low byte: 267 &
    // 0xff is 11, SQLITE_CORRUPT.
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR ||
           primary == SQLITE_FORMAT;
}

// Leaves the statement ready for its next use, whatever way the call leaves.
struct ResetOnExit {
    // A select left on its row would keep its read transaction open, and a statement must be reset
    // before it can be bound again.
    sqlite3_stmt* s;
    ~ResetOnExit() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

// SQLite takes the length as an int, hence the limit. SQLITE_TRANSIENT makes it copy the text, so
// the view need not outlive this call.
void bindText(sqlite3_stmt* s, int index, std::string_view text) {
    if (text.size() > static_cast<size_t>(INT_MAX))
        throw std::invalid_argument("settings store: a key or value is too long");
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string timeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

// SQLite itself would delete a -wal file beside a main file it cannot read, so a file that is
// plainly not a store is recognised before SQLite touches it.
std::string foreignFileReason(const std::filesystem::path& path) {
    // An empty result means SQLite may open the path; a missing file is fine, as it will be
    // created.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return {};  // unreadable: the open reports it
    std::filesystem::path wal = path.string() + "-wal";
    // SQLite takes an empty file for a new database, which is harmless unless a log beside it
    // still holds data.
    if (size == 0)
        return std::filesystem::exists(wal, ec) && std::filesystem::file_size(wal, ec) > 0
                   ? "empty database file beside a write-ahead log"
                   : "";
    char header[16] = {};
    std::ifstream in(path, std::ios::binary);
    in.read(header, sizeof header);
    // The header's 16 bytes include the closing NUL, so both views get an explicit length. A file
    // shorter than that fails on gcount.
    if (in.gcount() != sizeof header ||
        std::string_view(header, sizeof header) != std::string_view("SQLite format 3\0", 16))
        return "not a database file";
    return {};
}

constexpr int kOpenBusyMilliseconds = 2000;
constexpr int kFrameBusyMilliseconds = 5;

// The log and index go first and the database file last; the note beside the store names the
// target until every file has moved, so that a run killed in between finishes the move.
const char* const kCompanions[] = {"-wal", "-shm", "-journal", ""};

std::filesystem::path noteOf(const std::filesystem::path& path) {
    return path.string() + ".setting-aside";
}

void syncFolder(const std::filesystem::path& path) {
    std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Writes the note whole (a temporary file renamed into place) and on disk.
void writeNote(const std::filesystem::path& path, const std::string& target) {
    std::filesystem::path note = noteOf(path);
    std::string temporary = note.string() + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool written =
        fd >= 0 && ::write(fd, target.data(), target.size()) == static_cast<ssize_t>(target.size());
    written = written && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!written || ::rename(temporary.c_str(), note.c_str()) != 0) {
        std::error_code ec;
        std::filesystem::remove(temporary, ec);
        throw std::runtime_error("settings store '" + path.string() +
                                 "' is damaged and could not be moved aside: cannot write '" +
                                 note.string() + "'; move it away by hand or pass --settings FILE");
    }
    syncFolder(path);
}

// Moves the store's files that are still in place to `target` and removes the note.
void moveFiles(const std::filesystem::path& path, const std::string& target) {
    for (const char* suffix : kCompanions) {
        std::string from = path.string() + suffix;
        if (!std::filesystem::exists(from)) continue;
        std::error_code ec;
        if (std::filesystem::exists(target + suffix))
            ec = std::make_error_code(std::errc::file_exists);
        else
            std::filesystem::rename(from, target + suffix, ec);
        if (ec)
            throw std::runtime_error("settings store '" + path.string() +
                                     "' is damaged and could not be moved aside to '" + target +
                                     suffix + "': " + ec.message() +
                                     "; move it away by hand or pass --settings FILE");
    }
    syncFolder(path);
    std::error_code ec;
    std::filesystem::remove(noteOf(path), ec);
    syncFolder(path);
}

// Renames the file and its companions to a name no file has yet; returns the new name.
std::filesystem::path moveAside(const std::filesystem::path& path) {
    std::string base = path.string() + ".damaged-" + timeStamp();
    std::string target = base;
    auto taken = [&](const std::string& name) {
        for (const char* suffix : kCompanions)
            if (std::filesystem::exists(name + suffix)) return true;
        return false;
    };
    for (int n = 2; taken(target); ++n) target = base + "-" + std::to_string(n);
    writeNote(path, std::filesystem::path(target).filename().string());
    moveFiles(path, target);
    return target;
}

// Finishes a move that a killed run left half done; returns its target, or nothing when there
// was none. A note that names no set-aside file of this store is removed with a warning.
std::filesystem::path finishSetAside(const std::filesystem::path& path) {
    std::filesystem::path note = noteOf(path);
    std::error_code ec;
    if (!std::filesystem::exists(note, ec)) return {};
    std::ifstream in(note, std::ios::binary);
    std::string name((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string prefix = path.filename().string() + ".damaged-";
    if (!name.starts_with(prefix) || name.find('/') != std::string::npos || name.size() > 255) {
        std::filesystem::remove(note, ec);
        return {};
    }
    std::filesystem::path target = path.parent_path() / name;
    moveFiles(path, target.string());
    return target;
}

}  // namespace

struct SqliteSettings::Db {
    sqlite3* handle = nullptr;
    Stmt select, upsert, erase, eraseAll;

    ~Db() { close(); }

    // A damaged file is closed untouched: folding its log in would change the file set aside
    // and delete the log with it.
    void close(bool checkpoint = true) {
        // Statements go first, since sqlite3_close refuses a connection that still has some.
        select.reset();
        upsert.reset();
        erase.reset();
        eraseAll.reset();
        // Makes a second call harmless: the destructor runs close again after an explicit one.
        if (!handle) return;
        if (checkpoint)
            sqlite3_wal_checkpoint_v2(handle, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                      nullptr);
        else
            sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // Every statement of this connection is finalised by now, so the close cannot be refused.
        sqlite3_close(handle);
        handle = nullptr;
    }

    // SQLite leaves the handle null when it cannot allocate the connection, so there is no message
    // to ask for.
    std::string error() const { return handle ? sqlite3_errmsg(handle) : "out of memory"; }

    // Prepares fixed SQL; nullptr with `rc` set when it fails.
    Stmt prepare(const char* sql, int& rc) {
        sqlite3_stmt* s = nullptr;
        rc = sqlite3_prepare_v2(handle, sql, -1, &s, nullptr);
        return Stmt(s);
    }

    // Opens the file; returns why it counts as damaged, or an empty string when it is usable.
    std::string open(const std::filesystem::path& path) {
        if (std::string why = foreignFileReason(path); !why.empty()) return why;
        int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr);
        if (rc != SQLITE_OK)
            throw std::runtime_error("cannot open settings store '" + path.string() +
                                     "': " + error());
        sqlite3_extended_result_codes(handle, 1);
        // Opening may wait for another program's write; a frame later waits a few milliseconds.
        sqlite3_busy_timeout(handle, kOpenBusyMilliseconds);

        // The statements still open here are finalised as the exception leaves; the constructor
        // closes the connection after that.
        auto fail = [&](int code, const char* doing) -> std::string {
            std::string why = std::string(doing) + ": " + error();
            if (isDamage(code)) return why;
            throw std::runtime_error("settings store '" + path.string() + "': " + why);
        };

        Stmt check = prepare("PRAGMA integrity_check", rc);
        if (rc != SQLITE_OK) return fail(rc, "integrity check");
        std::string verdict;
        while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(check.get(), 0);
            std::string line = text ? reinterpret_cast<const char*>(text) : "";
            if (line != "ok" && verdict.empty()) verdict = "integrity check: " + line;
        }
        if (rc != SQLITE_DONE) return fail(rc, "integrity check");
        check.reset();
        if (!verdict.empty()) return verdict;

        // A table of that name with other columns is somebody else's data: set it aside before
        // anything (even the journal mode) changes the file.
        Stmt columns = prepare("SELECT name FROM pragma_table_info('settings')", rc);
        if (rc != SQLITE_OK) return fail(rc, "reading the table's columns");
        int found = 0, ours = 0;
        while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(columns.get(), 0);
            std::string_view name = text ? reinterpret_cast<const char*>(text) : "";
            ++found;
            ours += name == "key" || name == "type" || name == "value";
        }
        if (rc != SQLITE_DONE) return fail(rc, "reading the table's columns");
        columns.reset();
        if (found != 0 && (found != 3 || ours != 3))
            return "not a settings store: its table 'settings' has other columns";

        const char* setup[] = {
            "PRAGMA journal_mode=WAL",
            "PRAGMA synchronous=FULL",
            "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT "
            "NULL, value)",
        };
        for (const char* sql : setup) {
            Stmt s = prepare(sql, rc);
            if (rc == SQLITE_OK)
                while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
                }
            if (rc != SQLITE_OK && rc != SQLITE_DONE) return fail(rc, sql);
        }

        struct {
            Stmt* target;
            const char* sql;
        } statements[] = {
            {&select, "SELECT type, value FROM settings WHERE key = ?1"},
            {&upsert,
             "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
             "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
            {&erase, "DELETE FROM settings WHERE key = ?1"},
            {&eraseAll, "DELETE FROM settings"},
        };
        for (auto& st : statements) {
            *st.target = prepare(st.sql, rc);
            if (rc != SQLITE_OK) return fail(rc, st.sql);
        }
        sqlite3_busy_timeout(handle, kFrameBusyMilliseconds);
        return {};
    }

    void run(sqlite3_stmt* s, const std::filesystem::path& path, std::string_view doing) {
        // Callers that bind hold a guard of their own, for a bindText that throws before this
        // call; removeAll binds nothing and relies on this one. Resetting twice does no harm.
        ResetOnExit reset{s};
        int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE)
            throw std::runtime_error("settings store '" + path.string() +
                                     "': " + std::string(doing) + " failed: " + error() +
                                     " (is the disk full or the file read-only?)");
    }
};

SqliteSettings::SqliteSettings(Engine& engine, std::filesystem::path path)
    : Settings(engine), path_(std::move(path)), db_(std::make_unique<Db>()) {
    if (path_.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path_.parent_path(), ec);
        if (ec)
            throw std::runtime_error("cannot create the folder of settings store '" +
                                     path_.string() + "': " + ec.message());
    }
    // A file that is not a store is closed untouched, whatever made the open fail.
    auto open = [&] {
        try {
            return db_->open(path_);
        } catch (...) {
            db_->close(false);
            throw;
        }
    };
    setAside_ = finishSetAside(path_);
    if (!setAside_.empty())
        engine.log("settings store '" + path_.string() +
                       "': finished setting the damaged store aside to '" + setAside_.string() +
                       "' (the last run ended while it moved the files)",
                   LogLevel::Warning);
    std::string damage = open();
    if (damage.empty()) return;
    db_->close(false);
    setAside_ = moveAside(path_);
    engine.log("settings store '" + path_.string() + "' is damaged (" + damage +
                   "); moved it aside to '" + setAside_.string() + "' and starting with defaults",
               LogLevel::Warning);
    damage = open();
    if (!damage.empty()) {
        db_->close(false);
        throw std::runtime_error("cannot create a fresh settings store at '" + path_.string() +
                                 "': " + damage);
    }
}

SqliteSettings::~SqliteSettings() {
    if (db_->handle) storeUnsaved();
}

void SqliteSettings::close() {
    if (db_->handle) storeUnsaved();
    db_->close();
}

SqliteSettings::Db& SqliteSettings::db() const {
    if (!db_->handle)
        throw std::logic_error("settings store '" + path_.string() + "' is used after close()");
    return *db_;
}

std::optional<SettingValue> SqliteSettings::read(std::string_view key) const {
    Db& d = db();
    sqlite3_stmt* s = d.select.get();
    // Runs after the return value is built, so the column pointers below, which a reset
    // invalidates, are still good when they are copied.
    ResetOnExit reset{s};
    bindText(s, 1, key);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW)
        throw std::runtime_error("settings store '" + path_.string() + "': reading '" +
                                 std::string(key) + "' failed: " + d.error());
    const unsigned char* typeText = sqlite3_column_text(s, 0);
    std::string_view type = typeText ? reinterpret_cast<const char*>(typeText) : "";
    int stored = sqlite3_column_type(s, 1);
    // Rows edited by hand into another shape count as absent rather than as a guess.
    if (type == "int" && stored == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(s, 1);
        // A row holding 3000000000 counts as absent instead of wrapping to a negative int.
        if (v < INT_MIN || v > INT_MAX) return std::nullopt;
        return static_cast<int>(v);
    }
    // The value column has no declared type, so a bound double stays a float. A whole number typed
    // in by hand, such as 1, is accepted and reads as 1.0.
    if (type == "float" && (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER))
        return static_cast<float>(sqlite3_column_double(s, 1));
    if (type == "string" && stored == SQLITE_TEXT) {
        const unsigned char* text = sqlite3_column_text(s, 1);
        // Taking the byte count keeps strings that contain a NUL whole.
        int bytes = sqlite3_column_bytes(s, 1);
        return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
    }
    return std::nullopt;
}

void SqliteSettings::write(std::string_view key, const SettingValue& value) {
    Db& d = db();
    sqlite3_stmt* s = d.upsert.get();
    ResetOnExit reset{s};
    bindText(s, 1, key);
    if (const int* i = std::get_if<int>(&value)) {
        bindText(s, 2, "int");
        sqlite3_bind_int64(s, 3, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
        bindText(s, 2, "float");
        // Widening to double is exact, so the cast in read gives back the same float.
        sqlite3_bind_double(s, 3, *f);
    } else {
        bindText(s, 2, "string");
        bindText(s, 3, std::get<std::string>(value));
    }
    d.run(s, path_, "writing '" + std::string(key) + "'");
}

void SqliteSettings::remove(std::string_view key) {
    Db& d = db();
    sqlite3_stmt* s = d.erase.get();
    ResetOnExit reset{s};
    bindText(s, 1, key);
    // Deleting an absent key changes no rows and still counts as success.
    d.run(s, path_, "deleting '" + std::string(key) + "'");
}

void SqliteSettings::removeAll() {
    Db& d = db();
    d.run(d.eraseAll.get(), path_, "deleting every key");
}

}  // namespace engine
