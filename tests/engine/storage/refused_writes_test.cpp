// A store that refuses changes (a full disk, a lock held by another program, a read-only file):
// nothing the game set is lost, no change blocks for the store's whole busy timeout, and the
// player hears of it once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/storage/sqlite_settings.hpp"
#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

struct Store {
    TempDir dir;
    fs::path file = dir.path / "settings.db";
    engine::Engine e;
    std::vector<std::string> notices;
    std::unique_ptr<engine::SqliteSettings> store;

    void open() {
        store = std::make_unique<engine::SqliteSettings>(e, file);
        store->setFailureNotice([this](const std::string& why) { notices.push_back(why); });
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.frame(1.0 / 60);
    }
    // What the next start of the game reads.
    int storedInt(const std::string& key) {
        engine::Engine other;
        return engine::SqliteSettings(other, file).getInt(key, -1);
    }
};

// Another program's write transaction on the store, held until the end of the scope.
struct Lock {
    sqlite3* db = nullptr;
    explicit Lock(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~Lock() {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

// The kernel's limit on the size of the files this process writes, as a full disk would
// refuse to grow them; SIGXFSZ is ignored so that the write only fails.
struct FileSizeLimit {
    rlimit old{};
    void (*oldHandler)(int);
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old);
        oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit now = old;
        now.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &now);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);
    }
};

TEST(RefusedWrites, AFullDiskKeepsEveryChangeUntilThereIsRoomAgain) {
    Store s;
    s.open();
    s.store->setInt("before", 1);
    {
        FileSizeLimit full(fs::file_size(s.file.string() + "-wal"));
        for (int i = 0; i < 600; ++i) s.store->setInt("slider" + std::to_string(i % 7), i);
        s.store->deleteKey("before");
        s.frames(30);
        EXPECT_TRUE(s.store->hasUnsavedChanges());
        EXPECT_EQ(s.store->getInt("slider4"), 599) << "the game reads what it set";
        EXPECT_FALSE(s.store->hasKey("before"));
    }
    ASSERT_EQ(s.notices.size(), 1u) << "told once, not once a change";
    s.frames(30);
    EXPECT_FALSE(s.store->hasUnsavedChanges()) << "stored at a later frame";
    EXPECT_EQ(s.storedInt("slider4"), 599);
    EXPECT_EQ(s.storedInt("slider0"), 595);
    EXPECT_EQ(s.storedInt("before"), -1);
}

TEST(RefusedWrites, ALockedStoreTakesTheChangesAtTheNextChangeOrALaterFrame) {
    struct Case {
        const char* name;
        bool changeAgain;  // a change after the lock ends, or only frames
    } cases[] = {{"the next change", true}, {"a later frame", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store s;
        s.open();
        s.store->setInt("ammo", 0);
        {
            Lock other(s.file);
            s.store->setInt("ammo", 1);
            s.store->setString("screen", "left");
            s.frames(60);
            EXPECT_TRUE(s.store->hasUnsavedChanges());
            EXPECT_EQ(s.store->getInt("ammo"), 1);
        }
        if (c.changeAgain)
            s.store->setInt("smoke", 1);
        else
            s.frames(30);
        EXPECT_FALSE(s.store->hasUnsavedChanges());
        EXPECT_EQ(s.storedInt("ammo"), 1);
        EXPECT_EQ(s.notices.size(), 1u);
    }
}

TEST(RefusedWrites, ADeleteAllRefusedByALockGoesBeforeTheLaterChanges) {
    Store s;
    s.open();
    s.store->setInt("a", 1);
    s.store->setInt("b", 2);
    {
        Lock other(s.file);
        s.store->deleteAll();
        s.store->setInt("b", 3);
        EXPECT_FALSE(s.store->hasKey("a"));
        EXPECT_EQ(s.store->getInt("b"), 3);
    }
    s.store->close();
    EXPECT_EQ(s.storedInt("a"), -1);
    EXPECT_EQ(s.storedInt("b"), 3) << "close stores what was kept";
}

// Makes the file read-only even for root (who ignores the mode bits): immutable where the file
// system allows it. False when neither works here.
bool makeReadOnly(const fs::path& file, bool readOnly) {
    if (geteuid() != 0) {
        fs::permissions(file, readOnly ? fs::perms::owner_read : fs::perms::owner_all);
    } else {
        int fd = ::open(file.c_str(), O_RDONLY);
        int flags = 0;
        bool ok = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = readOnly ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0) ::close(fd);
        if (!ok) return false;
    }
    int probe = ::open(file.c_str(), O_RDWR);
    if (probe >= 0) ::close(probe);
    return (probe < 0) == readOnly;
}

TEST(RefusedWrites, AReadOnlyStoreKeepsTheRunsChangesInMemoryAndSaysSoOnce) {
    Store s;
    s.open();
    s.store->setInt("ammo", 1);
    s.store->close();
    if (!makeReadOnly(s.file, true)) GTEST_SKIP() << "cannot make a file read-only here";
    struct Restore {
        fs::path f;
        ~Restore() { makeReadOnly(f, false); }
    } restore{s.file};

    s.open();
    EXPECT_EQ(s.store->getInt("ammo"), 1) << "what is stored is read";
    s.store->setInt("ammo", 0);
    s.store->setFloat("slider", 2.5f);
    s.frames(60);
    EXPECT_EQ(s.store->getInt("ammo"), 0);
    EXPECT_EQ(s.store->getFloat("slider"), 2.5f);
    EXPECT_EQ(s.notices.size(), 1u);
    s.store.reset();
    EXPECT_EQ(s.storedInt("ammo"), 1) << "the file is as it was";
}

TEST(RefusedWrites, AStoreThatCannotBeOpenedClosesItsConnection) {
    // /dev/null opens as an empty database, then refuses the switch to the write-ahead log.
    sqlite3_int64 before = sqlite3_memory_used();
    engine::Engine e;
    EXPECT_THROW(engine::SqliteSettings(e, "/dev/null"), std::runtime_error);
    EXPECT_EQ(sqlite3_memory_used(), before) << "a connection or statement was left open";
}

}  // namespace
