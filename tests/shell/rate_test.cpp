/*
 * Checks what the shell does on repeated menu visits: the reminder to rate, the store links, the
 * stamp of the first run and the stored rotation option. Each visit is a fresh load of the menu
 * with another scene in between, so start-up code runs again while settings and static members
 * persist. The fixtures therefore reset or restore what outlives a scene: a static member, the
 * clock and the time zone.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/app/screen.hpp"
#include "shell/rate/main_activity.hpp"
#include "shell/rate/morerate.hpp"
#include "tests/shell/shell_scene.hpp"

using quindrel::MainActivity;
using quindrel::morerate;
using shelltest::kGun;
using shelltest::kMenu;
using shelltest::kPlain;
using shelltest::ShellScene;

namespace {

// Visits of the menu, a run of the app starting over.
struct RateRun : ::testing::Test {
    // The static member survives scenes and tests alike, so without this reset the visit numbers
    // would depend on which tests ran before.
    void SetUp() override { morerate::i = 0; }
};

// Counts over the whole trace, so a test that wants the plays of one visit takes the difference
// around it.
int reminderPlays(const ShellScene& s) {
    int n = 0;
    for (const auto& j : s.events("clip"))
        n += j["object"] == "Canvas/top/Rate" && j["action"] == "play" &&
             j["clip"] == "rate app anim";
    return n;
}

// Fixed local times (the zone is set to UTC for the test).
std::time_t fixedNow = 0;
// Reads the variable at each call, so a test can move the time on after the clock has been
// installed.
std::time_t fixedClock() {
    return fixedNow;
}

struct StampRun : ::testing::Test {
    std::string savedTz;
    bool hadTz = false;
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) {
            hadTz = true;
            // Copied at once, because `setenv` below may invalidate the pointer from `getenv`.
            // `hadTz` tells an unset variable from an empty one, so that `TearDown` can unset it
            // again.
            savedTz = tz;
        }
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the changed zone before local times are computed.
        tzset();
        MainActivity::clock = fixedClock;
    }
    void TearDown() override {
        MainActivity::clock = [] { return std::time(nullptr); };
        if (hadTz)
            setenv("TZ", savedTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
};

// Takes ordinary calendar numbers: `std::tm` counts years from 1900 and months from 0, so 2024 and
// 5 become 124 and 4. `timegm` reads them as UTC, which matches the zone set by the fixture.
std::time_t utc(int year, int month, int day, int hour) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    return timegm(&t);
}

}  // namespace

TEST_F(RateRun, TheReminderPlaysOnTheFourthVisitAndEverySixthAfter) {
    ShellScene s;
    std::vector<int> visitsWithReminder;
    for (int visit = 1; visit <= 10; ++visit) {
        int before = reminderPlays(s);
        s.load(kMenu);
        // At 60 frames a second this is about 1.17 seconds, enough for the second play one second
        // after the first.
        s.run(70);  // past the second play
        if (reminderPlays(s) > before) {
            visitsWithReminder.push_back(visit);
            EXPECT_EQ(reminderPlays(s) - before, 2) << "twice, a second apart";
        }
        s.load(kGun);
    }
    // The count is -1 after visit 5, as the test without the rate button shows, so five more
    // visits are needed to pass 3: 0, 1, 2, 3 and 4 at visit 10.
    EXPECT_EQ(visitsWithReminder, (std::vector<int>{4, 10}));
}

TEST_F(RateRun, LeavingWithinTheSecondPlaysItAgainNextVisit) {
    ShellScene s;
    for (int visit = 1; visit <= 4; ++visit) {
        s.load(kMenu);
        s.load(kGun);  // at once: the reminder's routine ends with the scene
    }
    // Only the first of the two plays fits in before the scene goes. The routine never reaches the
    // end, where the count is reset, so visit 5 is due again.
    EXPECT_EQ(reminderPlays(s), 1);
    s.load(kMenu);
    EXPECT_EQ(reminderPlays(s), 2) << "the counter stayed above 3";
}

TEST_F(RateRun, OnceRatedTheReminderNeverPlaysAndTheLinksAreTheStores) {
    ShellScene s;
    s.load(kMenu);
    auto rate = s.component<morerate>("shell");
    rate->RateApp();
    rate->MoreApps();
    EXPECT_EQ(s.settings->getString("rateClicked"), "yes");
    std::vector<std::string> urls;
    for (const auto& j : s.events("url")) urls.push_back(j["url"]);
    EXPECT_EQ(urls, (std::vector<std::string>{"market://details?id=com.quindrel.guns",
                                              "market://search?q=pub:Harnvik"}));
    // Twelve more visits cover both the fourth and the tenth, where the reminder would otherwise
    // be due.
    for (int visit = 0; visit < 12; ++visit) {
        s.load(kGun);
        s.load(kMenu);
        s.run(70);
    }
    EXPECT_EQ(reminderPlays(s), 0);
}

TEST_F(RateRun, AMenuWithoutTheRateButtonCountsAndSkipsTheReminder) {
    ShellScene s;
    for (int visit = 0; visit < 5; ++visit) {
        s.load(kPlain);
        s.run(70);
        s.load(kGun);
    }
    // Read after five visits, so the value already includes the one that followed the reset.
    EXPECT_EQ(morerate::i, -1) << "the fourth visit's routine ran to its end and reset the count";
    for (const auto& j : s.events("log")) EXPECT_EQ(j["level"], "info") << j.dump();
}

TEST_F(StampRun, TheFirstRunIsStampedAndTheMarkIsWrittenOnceThePeriodHasPassed) {
    ShellScene s;
    struct Visit {
        std::time_t at;
        bool showedAfter;
    };
    fixedNow = utc(2024, 5, 6, 20);
    s.load(kMenu);  // hours = 5
    EXPECT_EQ(s.settings->getInt("vrmeme"), 2024050620);
    EXPECT_FALSE(s.settings->hasKey("showed"));
    // The stamps add up as numbers: 2024050620 + 5 ends in 25, reached only at 00 the next day.
    for (Visit v : {Visit{utc(2024, 5, 6, 23), false}, Visit{utc(2024, 5, 7, 0), true},
                    Visit{utc(2024, 5, 9, 10), true}}) {
        fixedNow = v.at;
        // Leaving and returning makes the menu start afresh, and with it the comparison with the
        // stored stamp.
        s.load(kGun);
        s.load(kMenu);
        EXPECT_EQ(s.settings->hasKey("showed"), v.showedAfter) << MainActivity::stampOf(v.at);
    }
    // The mark is already there on the last visit and must not be written again.
    int writes = 0;
    for (const auto& j : s.events("setting")) writes += j["key"] == "showed";
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(s.settings->getInt("vrmeme"), 2024050620) << "written once";
}

TEST_F(StampRun, TimeToUnlockLogsWhatIsLeftAndRotationFollowsTheStoredOption) {
    for (int stored : {1, 0, 2}) {
        ShellScene s;
        s.settings->setInt("screen", stored);
        // Stored before the menu loads, so this counts as an earlier run and the stamp is not
        // taken from the clock.
        s.settings->setInt("vrmeme", 2024050608);
        fixedNow = utc(2024, 5, 6, 10);
        s.load(kMenu);
        EXPECT_EQ(s.e.service<engine::Screen>().autorotateToLandscapeRight(), stored == 1)
            << stored;
        s.component<MainActivity>("shell")->TimeToUnlock();
        bool logged = false;
        // The stored 2024050608 plus 5 hours is 2024050613, and the current stamp is 2024050610,
        // which leaves 3.
        for (const auto& j : s.events("log")) logged = logged || j["text"] == "ceka se = 3";
        EXPECT_TRUE(logged);
    }
}
