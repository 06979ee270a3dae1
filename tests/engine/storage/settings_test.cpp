/*
 * Checks that settings follow the same typed rules whether they live in memory or in an SQLite
 * file, and that the file holds up across closing, damage and odd paths. A parameterized fixture
 * builds a store from a table of backends and runs the typed tests against both. The plain tests
 * cover the rest: trace lines, durability, the setting aside of a damaged file and the choice of
 * data folder. Where a test closes one store and opens another on the same path, the second shows
 * what really reached the disk.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/storage/data_folder.hpp"
#include "engine/storage/memory_settings.hpp"
#include "engine/storage/sqlite_settings.hpp"
#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;
using engine::Settings;
using testsupport::readAll;
using testsupport::TempDir;
using testsupport::writeAll;

namespace {

// Runs the sqlite3 client on a finished store, as a user inspecting it would.
std::string sqliteClient(const fs::path& db, const std::string& sql) {
    // The shell sees the path in single quotes and the SQL in double quotes, so neither may
    // contain its own kind of quote. Error output is joined to the normal output, so a failed
    // query shows up as unexpected text.
    std::string cmd = "sqlite3 -readonly '" + db.string() + "' \"" + sql + "\" 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    std::string out;
    char buf[256];
    while (pipe && fgets(buf, sizeof buf, pipe.get())) out += buf;
    return out;
}

bool haveSqliteClient() {
    return std::system("command -v sqlite3 >/dev/null 2>&1") == 0;
}

// Both backends must follow the same typed rules.
struct Backend {
    const char* name;
    std::function<std::unique_ptr<Settings>(engine::Engine&, const fs::path&)> make;
};

const Backend kBackends[] = {
    {"memory",
     [](engine::Engine& e, const fs::path&) -> std::unique_ptr<Settings> {
         return std::make_unique<engine::MemorySettings>(e);
     }},
    {"sqlite",
     [](engine::Engine& e, const fs::path& dir) -> std::unique_ptr<Settings> {
         return std::make_unique<engine::SqliteSettings>(e, dir / "settings.db");
     }},
};

class TypedSettings : public ::testing::TestWithParam<Backend> {
  protected:
    // Order matters here: the store's initializer uses the folder and the engine, so both are
    // declared first. Members are destroyed in reverse, so the store goes before the folder that
    // holds its file.
    TempDir dir;
    engine::Engine eng;
    std::unique_ptr<Settings> store = GetParam().make(eng, dir.path);
};

TEST_P(TypedSettings, ReadsAsAnotherTypeGiveTheDefault) {
    store->setInt("i", 7);
    store->setFloat("f", 0.25f);
    store->setString("s", "text");

    EXPECT_EQ(store->getInt("i"), 7);
    // The key holds the integer 7, and a float read gives the default, not 7.0. The type written
    // decides, even where a conversion would lose nothing.
    EXPECT_EQ(store->getFloat("i"), 0.0f);
    EXPECT_EQ(store->getFloat("i", 3.5f), 3.5f);
    EXPECT_EQ(store->getString("i", "d"), "d");

    EXPECT_EQ(store->getFloat("f"), 0.25f);
    EXPECT_EQ(store->getInt("f"), 0);
    EXPECT_EQ(store->getString("f"), "");

    EXPECT_EQ(store->getString("s"), "text");
    EXPECT_EQ(store->getInt("s", -4), -4);

    EXPECT_EQ(store->getInt("absent", 9), 9);
    EXPECT_FALSE(store->hasKey("absent"));

    store->setFloat("i", 1.5f);  // a key changes type with the write
    EXPECT_EQ(store->getInt("i"), 0);
    EXPECT_EQ(store->getFloat("i"), 1.5f);
}

// Each case writes one key and reads it back as a flag. The integers 0, 2 and -1 are off, and so
// are the float 1.0 and the string "1": being different from zero is not enough.
TEST_P(TypedSettings, OnlyTheIntegerOneIsAFlagThatIsOn) {
    struct Case {
        const char* key;
        std::function<void(Settings&)> write;
        bool on;
    } cases[] = {
        {"one", [](Settings& s) { s.setInt("one", 1); }, true},
        {"zero", [](Settings& s) { s.setInt("zero", 0); }, false},
        {"two", [](Settings& s) { s.setInt("two", 2); }, false},
        {"minus", [](Settings& s) { s.setInt("minus", -1); }, false},
        {"float one", [](Settings& s) { s.setFloat("float one", 1.0f); }, false},
        {"string one", [](Settings& s) { s.setString("string one", "1"); }, false},
        {"absent", [](Settings&) {}, false},
    };
    for (const Case& c : cases) {
        c.write(*store);
        EXPECT_EQ(store->getFlag(c.key), c.on) << c.key;
    }
    EXPECT_TRUE(engine::isOn(1));
    EXPECT_FALSE(engine::isOn(2));
}

TEST_P(TypedSettings, DeletesOneKeyOrAll) {
    store->setInt("a", 1);
    store->setString("b", "x");
    store->deleteKey("a");
    store->deleteKey("never written");
    EXPECT_FALSE(store->hasKey("a"));
    EXPECT_TRUE(store->hasKey("b"));
    store->deleteAll();
    EXPECT_FALSE(store->hasKey("b"));
    store->setInt("a", 2);  // still usable after clearing
    EXPECT_EQ(store->getInt("a"), 2);
}

TEST_P(TypedSettings, KeysWithQuotesAndSemicolonsArePlainText) {
    // Pasted into a statement, the quote and bracket would end the literal and the rest would run
    // as SQL. The text comes back whole only if it is passed as data.
    const std::string key = "x'); DROP TABLE settings; --\"";
    const std::string value = "it's \"quoted\"; DELETE FROM settings;";
    store->setInt("other", 5);
    store->setString(key, value);
    EXPECT_EQ(store->getString(key), value);
    EXPECT_EQ(store->getInt("other"), 5);
    EXPECT_FALSE(store->hasKey("x"));
}

INSTANTIATE_TEST_SUITE_P(Backends, TypedSettings, ::testing::ValuesIn(kBackends),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsTrace, WritesAreTracedWithKeyTypeAndValue) {
    engine::Engine eng;
    eng.trace().setRecording(true);
    engine::MemorySettings store(eng);
    store.setInt("ammo", 1);
    store.setFloat("slider", 0.7f);
    store.setString("rateClicked", "yes");
    store.deleteKey("ammo");
    store.deleteAll();
    // deleteAll has just emptied the store, so the fallback 2.0 shows that the NaN was not kept.
    // The refused write must add no trace line either: five operations went before it and five
    // lines are expected.
    EXPECT_THROW(store.setFloat("slider", std::numeric_limits<float>::quiet_NaN()),
                 std::invalid_argument);
    EXPECT_EQ(store.getFloat("slider", 2.0f), 2.0f) << "a refused write leaves nothing";

    const auto& lines = eng.trace().lines();
    // Has to stop the test on a mismatch, because the loop below runs over the lines and would
    // index past the expected entries if there were more.
    ASSERT_EQ(lines.size(), 5u);
    const char* expected[] = {
        R"("event":"setting","object":null,"key":"ammo","type":"int","value":1})",
        R"("key":"slider","type":"float","value":0.7})",
        R"("key":"rateClicked","type":"string","value":"yes"})",
        R"("key":"ammo","type":"delete","value":null})",
        R"("key":null,"type":"deleteAll","value":null})",
    };
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << lines[i];
}

TEST(SqliteSettings, ValuesSurviveAReopenAndTheClientReadsTheFile) {
    TempDir dir;
    fs::path file = dir.path / "sub" / "settings.db";
    engine::Engine eng;
    {
        engine::SqliteSettings store(eng, file);
        store.setInt("ammo", 1);
        store.setFloat("slider", 3.25f);
        store.setString("rateClicked", "yes");
        store.setInt("gone", 4);
        store.deleteKey("gone");

        // Durable on return: a second connection sees it while the first is still open.
        engine::SqliteSettings other(eng, file);
        EXPECT_EQ(other.getInt("ammo"), 1);
        other.close();
        EXPECT_THROW(other.getInt("ammo"), std::logic_error);
    }
    // The log may be gone or empty. The existence test comes first because file_size throws when
    // the file is missing.
    EXPECT_FALSE(fs::exists(file.string() + "-wal") && fs::file_size(file.string() + "-wal") > 0)
        << "the log must be folded into the file on close";

    engine::SqliteSettings store(eng, file);
    EXPECT_EQ(store.getInt("ammo"), 1);
    EXPECT_EQ(store.getFloat("slider"), 3.25f);
    EXPECT_EQ(store.getString("rateClicked"), "yes");
    EXPECT_FALSE(store.hasKey("gone"));
    EXPECT_TRUE(store.setAsidePath().empty());
    store.close();

    // The skip returns from the test, so it stands after the checks that need no client.
    if (!haveSqliteClient()) GTEST_SKIP() << "sqlite3 client not installed";
    EXPECT_EQ(sqliteClient(file, "PRAGMA journal_mode"), "wal\n");
    EXPECT_EQ(sqliteClient(file, "SELECT key, type, value FROM settings ORDER BY key"),
              "ammo|int|1\nrateClicked|string|yes\nslider|float|3.25\n");
}

// Makes a real store, then breaks bytes inside its table's page.
std::string corruptDatabase(const fs::path& file) {
    {
        // The inner scope closes the store before the file is read, so the rows are in the main
        // file and not just in its log.
        engine::Engine eng;
        engine::SqliteSettings store(eng, file);
        for (int i = 0; i < 200; ++i) store.setString("key" + std::to_string(i), "value");
    }
    std::string bytes = readAll(file);
    // Overwrites offsets 4104 to 4695, or fewer if the file ends sooner. SQLite's file header lies
    // at the very start and stays whole, so the file still looks like a database.
    for (size_t i = 4096 + 8; i < bytes.size() && i < 4096 + 600; ++i) bytes[i] = '\x5a';
    return bytes;
}

TEST(SqliteSettings, ADamagedFileIsSetAsideAndTheStoreStartsWithDefaults) {
    struct Case {
        const char* name;
        std::function<std::string(const fs::path&)> make;  // returns the damaged file's bytes
    } cases[] = {
        {"not a database",
         [](const fs::path& f) {
             writeAll(f, "these are not the bytes of a database\n");
             // A log beside the file has to move along with it. Left behind, it would sit next to
             // the fresh database under the name SQLite looks for.
             writeAll(f.string() + "-wal", "nor these");
             return readAll(f);
         }},
        {"corrupt pages",
         [](const fs::path& f) {
             std::string bytes = corruptDatabase(f);
             writeAll(f, bytes);
             return bytes;
         }},
        {"foreign table",
         [](const fs::path& f) {
             if (!haveSqliteClient()) return std::string();
             std::string cmd = "sqlite3 '" + f.string() + "' 'CREATE TABLE settings (a, b)'";
             // A healthy database, but its settings table has columns a and b in place of key,
             // type and value, so it cannot serve as a store.
             EXPECT_EQ(std::system(cmd.c_str()), 0);
             return readAll(f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::path file = dir.path / "settings.db";
        std::string original = c.make(file);
        if (original.empty()) continue;  // the case needs the sqlite3 client
        // Noted before the store opens, because opening can move this log away or create a new
        // one.
        bool hadWal = fs::exists(file.string() + "-wal");

        engine::Engine eng;
        eng.trace().setRecording(true);
        engine::SqliteSettings store(eng, file);

        EXPECT_EQ(store.getInt("key1", 3), 3);
        EXPECT_FALSE(store.hasKey("key1"));
        fs::path aside = store.setAsidePath();
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(aside.parent_path(), dir.path);
        EXPECT_EQ(aside.filename().string().rfind("settings.db.damaged-", 0), 0u) << aside;
        EXPECT_TRUE(readAll(aside) == original) << "the damaged file is kept as it was";
        if (hadWal) {
            EXPECT_EQ(readAll(aside.string() + "-wal"), "nor these");
        }

        bool warned = false;
        for (const auto& line : eng.trace().lines())
            warned |= line.find(R"("event":"log")") != std::string::npos &&
                      line.find(R"("level":"warning")") != std::string::npos &&
                      line.find(aside.string()) != std::string::npos;
        EXPECT_TRUE(warned) << "one warning names where the file went";

        store.setInt("ammo", 1);
        store.close();
        engine::SqliteSettings reopened(eng, file);
        EXPECT_EQ(reopened.getInt("ammo"), 1);
        EXPECT_TRUE(reopened.setAsidePath().empty());
    }
}

TEST(SqliteSettings, ASecondDamageInTheSameSecondDoesNotReplaceTheFirst) {
    TempDir dir;
    fs::path file = dir.path / "settings.db";
    engine::Engine eng;
    writeAll(file, "first damaged file");
    // The temporary store is destroyed at the end of this statement, so the file is closed before
    // the next write replaces it.
    fs::path first = engine::SqliteSettings(eng, file).setAsidePath();
    writeAll(file, "second damaged file");
    fs::path second = engine::SqliteSettings(eng, file).setAsidePath();
    // A name built from the time in seconds alone could come out the same twice, and the second
    // move would then overwrite the first file.
    EXPECT_NE(first, second);
    EXPECT_EQ(readAll(first), "first damaged file");
    EXPECT_EQ(readAll(second), "second damaged file");
}

TEST(SqliteSettings, ASetAsideNoteThatNamesNoFileOfTheStoreIsDropped) {
    // The note a set-aside leaves while it moves files names a file beside the store; one that
    // names anything else (edited, or from elsewhere) moves nothing.
    for (const char* named : {"../outside.db", "other.db", "settings.db.damaged-x/y", ""}) {
        // The first name leaves the folder, the second lacks the settings.db.damaged- prefix, and
        // the third has the prefix but goes on into a subfolder.
        SCOPED_TRACE(named);
        TempDir dir;
        fs::path file = dir.path / "settings.db";
        {
            engine::Engine eng;
            engine::SqliteSettings(eng, file).setInt("ammo", 1);
        }
        writeAll(file.string() + ".setting-aside", named);
        engine::Engine eng;
        engine::SqliteSettings store(eng, file);
        EXPECT_TRUE(store.setAsidePath().empty());
        EXPECT_EQ(store.getInt("ammo"), 1) << "the store stays where it is";
        EXPECT_FALSE(fs::exists(file.string() + ".setting-aside"));
    }
}

TEST(SqliteSettings, AnUnopenablePathIsAClearError) {
    TempDir dir;
    fs::path blocker = dir.path / "file";
    // A plain file stands where the path needs a folder, so the database cannot be opened. The
    // error has to name that path.
    writeAll(blocker, "x");
    engine::Engine eng;
    try {
        engine::SqliteSettings store(eng, blocker / "settings.db");
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(blocker.string()), std::string::npos) << e.what();
    }
    EXPECT_EQ(readAll(blocker), "x");
}

TEST(DataFolder, FollowsTheXdgRules) {
    using engine::dataFolderFor;
    // An absolute XDG_DATA_HOME wins over the home folder; a relative or missing one falls back to
    // .local/share under home. With neither variable the call throws.
    EXPECT_EQ(dataFolderFor("/data", "/home/u"), fs::path("/data/quindrel"));
    EXPECT_EQ(dataFolderFor("relative/dir", "/home/u"), fs::path("/home/u/.local/share/quindrel"));
    EXPECT_EQ(dataFolderFor("", "/home/u"), fs::path("/home/u/.local/share/quindrel"));
    EXPECT_EQ(dataFolderFor(std::nullopt, "/home/u"), fs::path("/home/u/.local/share/quindrel"));
    EXPECT_THROW(dataFolderFor(std::nullopt, std::nullopt), std::runtime_error);
}

TEST(DataFolder, DefaultSettingsPathCreatesTheFolder) {
    TempDir dir;
    const char* old = std::getenv("XDG_DATA_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", (dir.path / "xdg").c_str(), 1);
    fs::path p = engine::defaultSettingsPath();
    // The old pointer now tells only whether the variable was set, so an unset one is removed
    // again and not left as an empty string. Later tests in the process then see the environment
    // they expect.
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(p, dir.path / "xdg" / "quindrel" / "settings.db");
    EXPECT_TRUE(fs::is_directory(p.parent_path()));
}

}  // namespace
