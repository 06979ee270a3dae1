/*
 * Exercises engine::Application and judges it by what can be observed: return values, files on
 * disk and lines in the engine's trace. AppFixture turns recording on first, then builds one
 * application with a RecordingUrlOpener, so a test can compare the links it asked for with those
 * that arrived. Tests that need a real opener build a second Application on the same Engine, and
 * its lines land in the same trace. The vibration test moves one application through three states
 * in order: no vibrator, a host vibrator, then a phone with a bridge.
 */
#include "engine/app/application.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/recording_bridge.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/trace_query.hpp"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, not as an error.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sorted because directory_iterator promises no order. Folders are listed by name too, but not
// entered.
std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Members are destroyed in reverse order, so app goes before the engine it was given and before
// dir. The opener pointer does not own its object and is good only while app lives.
struct AppFixture : ::testing::Test {
    testsupport::TempDir dir;
    engine::Engine eng;
    engine::RecordingUrlOpener* opener = nullptr;
    std::unique_ptr<engine::Application> app;

    AppFixture() {
        eng.trace().setRecording(true);
        auto rec = std::make_unique<engine::RecordingUrlOpener>();
        // Taken before std::move empties rec; afterwards the fixture has no other way to reach the
        // recorder.
        opener = rec.get();
        app = std::make_unique<engine::Application>(
            eng, engine::ApplicationSettings{(dir.path / "data").string(), false}, std::move(rec));
    }
};

TEST_F(AppFixture, OnlyHttpHttpsAndMarketLinksAreOpened) {
    struct Case {
        const char* url;
        bool opened;
    } cases[] = {
        {"market://details?id=com.quindrel.guns", true},
        {"https://example.org/privacy", true},
        {"HTTP://example.org/", true},
        {"http://example.org/a;b&c|d$(e)`f`'g\"", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.org", false},
        {"-https://example.org", false},
        {"https:example.org", false},
        {"https://", false},
        {"https://example.org/\nsecond line", false},
        {"example.org", false},
        {"", false},
    };
    std::vector<std::string> expectOpened;
    for (const Case& c : cases) {
        EXPECT_EQ(app->openUrl(c.url), c.opened) << c.url;
        if (c.opened) expectOpened.push_back(c.url);
    }
    // Comparing whole lists shows that refused links never reached the opener and that accepted
    // ones arrived unaltered and in order, "HTTP" still in capitals.
    EXPECT_EQ(opener->urls(), expectOpened);
    const auto& lines = eng.trace().lines();
    EXPECT_TRUE(testsupport::traced(
        lines, {R"("event":"url")", R"("url":"file:///etc/passwd")", R"("opened":false)"}));
    EXPECT_TRUE(testsupport::traced(lines, {R"("event":"log")", R"("level":"warning")",
                                            "refused to open 'javascript:alert(1)'"}));
    EXPECT_TRUE(testsupport::traced(
        lines, {R"("event":"url")", R"("url":"market://details?id=com.quindrel.guns")",
                R"("opened":true)"}));
}

// The system opener runs a stand-in program that writes down the arguments it was given.
TEST_F(AppFixture, TheSystemOpenerPassesTheLinkAsOneArgumentWithoutAShell) {
    fs::path argsFile = dir.path / "argv.txt";
    fs::path marker = dir.path / "injected";
    fs::path script = dir.path / "fake-opener";
    // The script writes the argument count first, then one line per argument, as printf repeats
    // its format. The temporary stream closes at the end of the statement, so the script is
    // complete before it is run.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << argsFile.string()
                          << "'\n";
    fs::permissions(script, fs::perms::owner_all);

    // Three ways to make a shell run touch: after a semicolon, in $( ) and in backticks. Any one
    // of them would create the marker file.
    const std::string url = "https://example.org/x?a=1;touch " + marker.string() + "&b=$(touch " +
                            marker.string() + ")|`touch " + marker.string() + "`'x'\"y\"";
    auto system = std::make_unique<engine::SystemUrlOpener>(script.string());
    engine::SystemUrlOpener& sys = *system;
    engine::Application desktop(eng, {}, std::move(system));
    ASSERT_TRUE(desktop.openUrl(url));
    // The arguments are written by the started program, so it has to finish before argv.txt is
    // read.
    sys.waitAll();

    EXPECT_EQ(readAll(argsFile), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(marker)) << "the link reached a shell";
}

TEST_F(AppFixture, AnOpenerThatCannotStartIsALogLineNotAnError) {
    engine::Application desktop(
        eng, {}, std::make_unique<engine::SystemUrlOpener>("/nonexistent/quindrel-opener"));
    EXPECT_FALSE(desktop.openUrl("https://example.org/"));
    EXPECT_TRUE(testsupport::traced(eng.trace().lines(),
                                    {R"("level":"warning")", "cannot open 'https://example.org/'",
                                     "/nonexistent/quindrel-opener"}));
}

TEST_F(AppFixture, AtomicWritesReplaceWholeFilesAndLeaveNoTemporaryFile) {
    fs::path data = app->persistentDataPath();
    EXPECT_TRUE(fs::is_directory(data));
    fs::path file = data / "2026-01-02-030405.jpg";
    // The second content is much shorter than the first, so bytes left over from the 1000 would
    // show up in the comparison below.
    const std::vector<std::uint8_t> first(1000, 0xAB), second = {1, 2, 3};

    app->writeFileAtomic(file.string(), first);
    app->writeFileAtomic(file.string(), second);
    EXPECT_EQ(readAll(file), std::string("\x01\x02\x03", 3));
    EXPECT_EQ(listing(data), std::vector<std::string>{"2026-01-02-030405.jpg"});
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::others_read, fs::perms::others_read);
    // The closing brace in the fragment pins the number: a count such as 30 would not match.
    EXPECT_TRUE(testsupport::traced(
        eng.trace().lines(),
        {R"("event":"file")", "\"path\":\"" + file.string() + "\"", R"("bytes":3})"}));

    // Failures name the path, and leave neither a temporary file nor a changed target.
    fs::create_directory(data / "a folder");
    // A folder already holds this name, so the new file cannot take its place.
    EXPECT_THROW(app->writeFileAtomic((data / "a folder").string(), first), std::runtime_error);
    try {
        app->writeFileAtomic((data / "missing" / "x.jpg").string(), first);
        ADD_FAILURE() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("missing/x.jpg"), std::string::npos) << e.what();
    }
    // The failed write under "missing" must not have created that folder either.
    EXPECT_EQ(listing(data), (std::vector<std::string>{"2026-01-02-030405.jpg", "a folder"}));
    EXPECT_TRUE(fs::is_empty(data / "a folder"));
}

TEST_F(AppFixture, QuitIsRequestedAndTraced) {
    EXPECT_FALSE(app->quitRequested());
    app->quit();
    EXPECT_TRUE(app->quitRequested());
    EXPECT_TRUE(testsupport::traced(eng.trace().lines(), {R"("event":"quit","object":null})"}));
    EXPECT_EQ(app->packageIdentifier(), QUINDREL_PACKAGE_ID) << "the build setting reaches the app";
}

TEST_F(AppFixture, VibrationGoesToThePhoneOrTheHostAndAHostWithoutOneSaysSoOnce) {
    // Off a phone, without a vibrator: nothing vibrates and one line says why, however often.
    EXPECT_FALSE(app->vibrate(60));
    EXPECT_FALSE(app->vibrate(60));
    // Two refused calls, one log line: the reason is not repeated.
    EXPECT_EQ(testsupport::eventLines(eng.trace().lines(), "log").size(), 1u);

    std::vector<int> asked;
    app->setVibrator([&](int ms) {
        asked.push_back(ms);
        return true;
    });
    EXPECT_TRUE(app->vibrate(60));
    EXPECT_TRUE(app->vibrate(-5)) << "a negative time is no time";
    // The call with -5 still reaches the vibrator, with the time raised to 0.
    EXPECT_EQ(asked, (std::vector<int>{60, 0}));

    // On a phone: the host activity's vibrate, through the bridge; a host without an activity is
    // a warning, not an error.
    auto& bridge =
        eng.setService<engine::AndroidBridge>(std::make_unique<engine::RecordingBridge>(eng));
    // From here the vibrator set above is passed over, which is why asked must still hold two
    // entries at the end.
    app->setOnDevice(true);
    EXPECT_TRUE(app->vibrate(60));
    EXPECT_TRUE(testsupport::traced(
        eng.trace().lines(), {R"("event":"android")", R"("call":"call")", R"("vibrate",60])"}));
    EXPECT_EQ(asked.size(), 2u) << "the host's vibrator is not asked on a phone";
    // An empty object stands for no activity. The cast holds because the service installed above
    // is a RecordingBridge.
    static_cast<engine::RecordingBridge&>(bridge).setHostActivity({});
    EXPECT_FALSE(app->vibrate(60));
    EXPECT_TRUE(
        testsupport::traced(eng.trace().lines(), {R"("level":"warning")", "cannot vibrate"}));
}

}  // namespace
