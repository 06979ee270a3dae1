// The settings store under the ways a phone ends an app: killed in the middle of writes, and left
// with a damaged file beside -wal and -shm files in any state.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/storage/sqlite_settings.hpp"
#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;
using testsupport::readAll;
using testsupport::TempDir;
using testsupport::writeAll;

namespace {

// The writer's schedule: write number n goes to key n % kKeys with a value made from n, so the
// checker knows what every acknowledged write left without being told more than n.
constexpr int kKeys = 12;
const std::size_t kStringSizes[] = {0, 1, 9, 300, 4000, 4097, 70000, 250000};

std::string keyOf(std::uint64_t n) {
    return "key" + std::to_string(n % kKeys);
}

enum class Kind { Int, Float, String };
Kind kindOf(std::uint64_t n) {
    return static_cast<Kind>(n % kKeys % 3);
}

int intOf(std::uint64_t n) {
    return static_cast<int>(n * 7919 % 2000003) - 1000000;
}
float floatOf(std::uint64_t n) {
    return static_cast<float>(n % 100000) * 0.25f - 777.5f;
}
// Its own length and number at the front, then bytes that depend on both: a value cut short or
// stitched from two writes matches no n.
std::string stringOf(std::uint64_t n) {
    std::size_t size = kStringSizes[n / kKeys % std::size(kStringSizes)];
    std::string s = std::to_string(n) + ":" + std::to_string(size) + ":";
    for (std::size_t i = 0; s.size() < size + 24; ++i)
        s += static_cast<char>('a' + (n * 31 + i * 17) % 26);
    return s;
}

void writeNumber(engine::Settings& store, std::uint64_t n) {
    switch (kindOf(n)) {
        case Kind::Int:
            store.setInt(keyOf(n), intOf(n));
            break;
        case Kind::Float:
            store.setFloat(keyOf(n), floatOf(n));
            break;
        case Kind::String:
            store.setString(keyOf(n), stringOf(n));
            break;
    }
}

bool holds(const engine::Settings& store, std::uint64_t n) {
    switch (kindOf(n)) {
        case Kind::Int:
            return store.getInt(keyOf(n), intOf(n) + 1) == intOf(n);
        case Kind::Float:
            return store.getFloat(keyOf(n), floatOf(n) + 1) == floatOf(n);
        case Kind::String:
            return store.getString(keyOf(n), "absent") == stringOf(n);
    }
    return false;
}

// Writes from `first` on, telling `ack` the number of each write once it has returned; never
// returns (the parent kills it).
[[noreturn]] void writer(const fs::path& file, std::uint64_t first, int ack) {
    try {
        engine::Engine e;
        engine::SqliteSettings store(e, file);
        for (std::uint64_t n = first;; ++n) {
            writeNumber(store, n);
            if (write(ack, &n, sizeof n) != sizeof n) _exit(4);
        }
    } catch (...) {
        _exit(3);
    }
}

// In a child that sets a store aside: the number of renames after which it kills itself, so
// that the parent finds the files exactly as a kill between two steps leaves them.
int killAfterRenames = -1;

}  // namespace

// Every rename of this program comes here (the store moves its files with rename(2)).
extern "C" int rename(const char* from, const char* to) {
    int rc = static_cast<int>(syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
    if (killAfterRenames >= 0 && killAfterRenames-- == 0) raise(SIGKILL);
    return rc;
}

namespace {

int killCount() {
    const char* text = std::getenv("QUINDREL_KILLS");
    return text ? std::atoi(text) : 60;
}

}  // namespace

// Each round forks a writer, kills it with SIGKILL after a random time (while it opens the store,
// recovers the previous round's log or writes), then opens a copy of the files the writer left,
// exactly as the next start of the game would find them.
TEST(SettingsCrash, AKilledWriterLosesNoReturnedWriteAndTearsNoValue) {
    TempDir dir;
    fs::path file = dir.path / "live" / "settings.db";
    fs::create_directories(file.parent_path());
    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, 25000);
    std::optional<std::uint64_t> latest[kKeys];  // the last acknowledged write of each key
    std::uint64_t next = 0;
    const int kills = killCount();
    int writesAcknowledged = 0;
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + " of seed " + std::to_string(seed));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            writer(file, next, fds[1]);
        }
        close(fds[1]);
        usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer ended by itself with status " << status;
        std::uint64_t n, acked = next;
        bool any = false;
        while (read(fds[0], &n, sizeof n) == sizeof n) {
            latest[n % kKeys] = n;
            acked = n;
            any = true;
            ++writesAcknowledged;
        }
        close(fds[0]);

        fs::path copy = dir.path / "check" / "settings.db";
        fs::remove_all(copy.parent_path());
        fs::create_directories(copy.parent_path());
        for (const char* suffix : {"", "-wal", "-shm"})
            if (fs::exists(file.string() + suffix))
                fs::copy_file(file.string() + suffix, copy.string() + suffix);
        engine::Engine e;
        engine::SqliteSettings store(e, copy);
        ASSERT_TRUE(store.setAsidePath().empty()) << "a killed writer left a store seen as damaged";
        // The write under way when the kill came may or may not have landed; either is whole.
        std::uint64_t inFlight = any ? acked + 1 : next;
        if (holds(store, inFlight)) latest[inFlight % kKeys] = inFlight;
        for (int k = 0; k < kKeys; ++k) {
            if (latest[k])
                EXPECT_TRUE(holds(store, *latest[k])) << "key" << k << " lost write " << *latest[k];
            else
                EXPECT_FALSE(store.hasKey("key" + std::to_string(k))) << "key" << k;
        }
        next = inFlight + 1;
        if (HasFailure()) break;
    }
    std::cout << "settings store: " << kills << " kills survived, " << writesAcknowledged
              << " acknowledged writes all kept (seed " << seed << ")\n";
}

// A damaged database file is set aside whole, with whatever -wal and -shm files lie beside it,
// and the store starts with defaults; a database that SQLite can still read whole (its log
// repairs it) keeps its values. Either way it opens, takes writes and opens cleanly again.
TEST(SettingsCrash, ADamagedFileIsSetAsideWhateverStateItsLogAndIndexAreIn) {
    TempDir dir;
    // A live store's files as a kill leaves them: values checkpointed into the file, later ones
    // still in the log.
    fs::path origin = dir.path / "origin" / "settings.db";
    std::string cleanDb, liveDb, liveWal, liveShm;
    {
        engine::Engine e;
        engine::SqliteSettings store(e, origin);
        for (std::uint64_t n = 0; n < kKeys; ++n) writeNumber(store, n);
        store.close();
        cleanDb = readAll(origin);
        engine::SqliteSettings again(e, origin);
        for (std::uint64_t n = kKeys; n < 2 * kKeys; ++n) writeNumber(again, n);
        liveDb = readAll(origin);
        liveWal = readAll(origin.string() + "-wal");
        liveShm = readAll(origin.string() + "-shm");
    }
    ASSERT_GT(liveWal.size(), 32u);
    std::mt19937 rng(17);
    auto garbage = [&](std::size_t size) {
        std::string s(size, '\0');
        for (char& c : s) c = static_cast<char>(rng());
        return s;
    };
    struct Main {
        const char* name;
        std::string bytes;
    } mains[] = {
        {"cut to 100 bytes", liveDb.substr(0, 100)},
        {"cut to half", liveDb.substr(0, liveDb.size() / 2)},
        {"cut to one page", liveDb.substr(0, 4096)},
        {"header overwritten", garbage(64) + liveDb.substr(64)},
        {"second page overwritten", liveDb.substr(0, 4096) + garbage(liveDb.size() - 4096)},
        // A schema format number beyond 4: SQLite calls it an unsupported file format.
        {"schema format overwritten",
         liveDb.substr(0, 44) + std::string("\0\0\0\x09", 4) + liveDb.substr(48)},
        {"all garbage", garbage(liveDb.size())},
        {"empty", ""},
    };
    struct Side {
        const char* name;
        std::optional<std::string> bytes;
    };
    const Side wals[] = {{"no log", std::nullopt},
                         {"the live log", liveWal},
                         {"a log cut short", liveWal.substr(0, liveWal.size() / 2)},
                         {"a garbage log", garbage(liveWal.size())},
                         {"an empty log", std::string()}};
    const Side shms[] = {{"no index", std::nullopt},
                         {"the live index", liveShm},
                         {"a garbage index", garbage(liveShm.size())},
                         {"an empty index", std::string()}};
    int setAside = 0, kept = 0;
    for (const Main& m : mains)
        for (const Side& w : wals)
            for (const Side& s : shms) {
                SCOPED_TRACE(std::string(m.name) + ", " + w.name + ", " + s.name);
                TempDir run;
                fs::path file = run.path / "settings.db";
                writeAll(file, m.bytes);
                if (w.bytes) writeAll(file.string() + "-wal", *w.bytes);
                if (s.bytes) writeAll(file.string() + "-shm", *s.bytes);
                engine::Engine e;
                std::ostringstream log;
                e.setLogOutput(&log);
                std::optional<engine::SqliteSettings> store;
                ASSERT_NO_THROW(store.emplace(e, file));
                if (store->setAsidePath().empty()) {
                    // Readable whole (or a new store): every value one of those written, none
                    // half of one, and none missing beside the others.
                    ++kept;
                    int present = 0;
                    for (std::uint64_t n = 0; n < kKeys; ++n) {
                        if (!store->hasKey(keyOf(n))) continue;
                        ++present;
                        EXPECT_TRUE(holds(*store, n) || holds(*store, n + kKeys)) << keyOf(n);
                    }
                    EXPECT_TRUE(present == 0 || present == kKeys) << present << " keys";
                } else {
                    ++setAside;
                    EXPECT_NE(log.str().find("is damaged"), std::string::npos) << log.str();
                    fs::path aside = store->setAsidePath();
                    EXPECT_TRUE(readAll(aside) == m.bytes) << "the file changed before set aside";
                    if (w.bytes) {
                        EXPECT_TRUE(readAll(aside.string() + "-wal") == *w.bytes)
                            << "the log changed before set aside";
                    }
                    for (int k = 0; k < kKeys; ++k)
                        EXPECT_FALSE(store->hasKey("key" + std::to_string(k)));
                }
                store->setString("after", "kept");
                store.reset();
                engine::SqliteSettings again(e, file);
                EXPECT_TRUE(again.setAsidePath().empty());
                EXPECT_EQ(again.getString("after"), "kept");
            }
    EXPECT_GT(setAside, 0);
    std::cout << "damaged stores: " << setAside << " set aside, " << kept << " read whole\n";
}

TEST(SettingsCrash, AKillWhileADamagedStoreIsSetAsideLosesNoneOfItsFiles) {
    // A live store's three files, its database file then damaged at the front.
    TempDir source;
    fs::path live = source.path / "settings.db";
    std::string db, wal, shm;
    {
        engine::Engine e;
        engine::SqliteSettings store(e, live);
        for (std::uint64_t n = 0; n < kKeys; ++n) writeNumber(store, n);
        db = "damaged at the front" + readAll(live).substr(20);
        wal = readAll(live.string() + "-wal");
        shm = readAll(live.string() + "-shm");
    }
    ASSERT_FALSE(wal.empty());
    bool finished = false;
    for (int kill = 0; !finished && kill < 20; ++kill) {
        SCOPED_TRACE("killed after rename " + std::to_string(kill + 1));
        TempDir run;
        fs::path file = run.path / "settings.db";
        writeAll(file, db);
        writeAll(file.string() + "-wal", wal);
        writeAll(file.string() + "-shm", shm);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            killAfterRenames = kill;
            try {
                engine::Engine e;
                engine::SqliteSettings store(e, file);
            } catch (...) {
                _exit(3);
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << status;
        finished = WIFEXITED(status);

        // The next start: every byte of the damaged store is in one set-aside file set, and the
        // store in its place starts empty.
        engine::Engine e;
        engine::SqliteSettings store(e, file);
        std::vector<fs::path> aside;
        for (const auto& f : fs::directory_iterator(run.path)) {
            std::string name = f.path().filename().string();
            bool companion = name.ends_with("-wal") || name.ends_with("-shm");
            if (name.starts_with("settings.db.damaged-") && !companion) aside.push_back(f.path());
        }
        std::string names;
        for (const auto& f : fs::directory_iterator(run.path))
            names += f.path().filename().string() + " ";
        ASSERT_EQ(aside.size(), 1u) << names;
        EXPECT_TRUE(readAll(aside[0]) == db) << names;
        EXPECT_TRUE(readAll(aside[0].string() + "-wal") == wal) << names;
        EXPECT_TRUE(readAll(aside[0].string() + "-shm") == shm) << names;
        for (std::uint64_t n = 0; n < kKeys; ++n) EXPECT_FALSE(store.hasKey(keyOf(n)));
    }
    EXPECT_TRUE(finished) << "the set-aside never ran to its end";
}
