/*
 * Follows a share from the tap to the picture's destination. StartSharing only begins it: the
 * controls' camera goes off, and the JPEG is written once a frame has run. The picture then goes
 * to Android's share sheet on a phone, to the host's file offer if one is set, or is announced by
 * a toast. The tests read the outcome from the data folder and the trace, and check after success
 * and failure alike that the camera is on and processing is over.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>

#include "engine/app/jpeg.hpp"
#include "engine/app/recording_bridge.hpp"
#include "engine/render/camera.hpp"
#include "platform/sharee_new.hpp"
#include "tests/platform/platform_scene.hpp"
#include "tests/support/gun_scene.hpp"
#include "tests/support/temp_dir.hpp"

using platformtest::kGun;
using platformtest::PlatformScene;
using quindrel::ShareeNew;

namespace {

engine::Ref<ShareeNew> sharer(PlatformScene& s) {
    return s.e.find("share")->getComponent<ShareeNew>();
}

// A file that cannot be opened gives an empty vector, not an error, so callers check the size
// before they index.
std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Directory order is unspecified, so callers may rely on the count, or on the first entry only
// when there is just one.
std::vector<std::filesystem::path> jpegsIn(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> out;
    for (const auto& f : std::filesystem::directory_iterator(dir))
        if (f.path().extension() == ".jpg") out.push_back(f.path());
    return out;
}

// The first three luminance quantisation values (zigzag order) of a JPEG's first DQT segment.
std::vector<int> firstQuantValues(const std::vector<std::uint8_t>& jpeg) {
    // Starts after the two-byte start-of-image marker. FF DB is followed by two length bytes and
    // one byte for precision and table number, so the values begin at i + 5. The bound keeps i + 7
    // inside the data, and no match gives an empty vector, which fails the caller's comparison.
    for (std::size_t i = 2; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDB) return {jpeg[i + 5], jpeg[i + 6], jpeg[i + 7]};
    return {};
}

}  // namespace

TEST(Share, ATapWritesTheFrameWithoutTheControlsAsAJpegAndTwoTapsInAFrameShareOnce) {
    PlatformScene s;
    s.load(kGun);
    s.e.trace().clear();
    sharer(s)->StartSharing();
    // No frame runs between the two calls, so this one finds the first share still under way and
    // must add nothing.
    sharer(s)->StartSharing();
    EXPECT_TRUE(sharer(s)->processing());
    EXPECT_FALSE(s.e.findByName("camera options")->getComponent<engine::Camera>()->enabled())
        << "the controls' camera is off for the frame drawn";
    s.run();
    EXPECT_FALSE(sharer(s)->processing());
    EXPECT_TRUE(s.e.findByName("camera options")->getComponent<engine::Camera>()->enabled());

    auto files = jpegsIn(s.data.path);
    ASSERT_EQ(files.size(), 1u) << "one share for two taps";
    // The pattern has no room for a -2 suffix: the first picture of a second takes the plain name.
    EXPECT_TRUE(std::regex_match(files[0].filename().string(),
                                 std::regex(R"(\d{4}-\d\d-\d\d-\d{6}\.jpg)")));
    auto bytes = readFile(files[0].string());
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8) << "a JPEG's start-of-image marker";
    // The standard luminance table begins 16, 11, 12. Quality 75 scales by 50 percent with
    // rounding, (v * 50 + 50) / 100, which gives 8, 6 and 6.
    EXPECT_EQ(firstQuantValues(bytes), (std::vector<int>{8, 6, 6})) << "quality 75's tables";
    engine::RgbImage back = engine::decodeJpeg(bytes);
    EXPECT_EQ(back.width, 1080);
    EXPECT_EQ(back.height, 1920);
    EXPECT_TRUE(s.androidCalls().empty()) << "not on a phone";
    EXPECT_TRUE(s.e.findByName("toast")) << "the player sees where it went";

    sharer(s)->StartSharing();
    s.run();
    EXPECT_EQ(s.events("file").size(), 2u) << "the next tap shares again";
}

TEST(Share, FileNamesFollowTheLocalTime) {
    const char* old = std::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer from getenv. After this, old only
    // tells whether TZ was set at all.
    std::string saved = old ? old : "";
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(ShareeNew::fileNameFor(0), "1970-01-01-000000.jpg");
    // 1715000000 is 19849 whole days and 46400 seconds, and 46400 seconds are 12:53:20.
    EXPECT_EQ(ShareeNew::fileNameFor(1715000000), "2024-05-06-125320.jpg");

    testsupport::TempDir dir;
    const std::string folder = dir.path.string();
    // freePathFor creates nothing itself, so each round writes the file it was given to make the
    // next call move on to the next suffix.
    for (const char* taken : {"", "-2", "-3"}) {
        std::string expected = folder + "/2024-05-06-125320" + taken + ".jpg";
        EXPECT_EQ(ShareeNew::freePathFor(folder, 1715000000), expected);
        std::ofstream(expected) << "taken";
    }
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    // The C library has to reread TZ, or later tests in this process could go on in UTC.
    tzset();
}

TEST(Share, TwoSharesInOneSecondKeepBothPictures) {
    PlatformScene s;
    s.load(kGun);
    // Three shares within two seconds put at least two into the same second, so a name clash is
    // certain even if the clock ticks over midway.
    for (int share = 0; share < 3; ++share) {
        sharer(s)->StartSharing();
        s.run();
    }
    // Three shares a few frames apart fall within one second or two: never onto one file.
    auto files = jpegsIn(s.data.path);
    EXPECT_EQ(files.size(), 3u);
    // Compared with the file count above, this shows that no write replaced an earlier picture.
    EXPECT_EQ(s.events("file").size(), 3u);
}

TEST(Share, OnAPhoneTheShareSheetGetsAContentUriWithReadPermission) {
    PlatformScene s(true);
    s.load(kGun);
    // Drops what loading traced, so that the exact list below holds only the share's own calls.
    s.e.trace().clear();
    sharer(s)->StartSharing();
    s.run();
    std::string file = sharer(s)->lastFile();
    ASSERT_FALSE(file.empty());
    auto calls = s.androidCalls();
    std::vector<std::string> members;
    // Cuts each call to its name plus its second argument if that is a string, usually the
    // member's name; for the second newObject it is the file's path. The order is compared too, so
    // moving a bridge call in ShareeNew means changing the list.
    for (const std::string& c : calls) {
        auto args = nlohmann::json::parse(c.substr(c.find(' ') + 1));
        members.push_back(c.substr(0, c.find(' ')) + (args.size() > 1 && args[1].is_string()
                                                          ? " " + args[1].get<std::string>()
                                                          : ""));
    }
    EXPECT_EQ(members, (std::vector<std::string>{
                           "findClass", "newObject", "getStatic ACTION_SEND", "call setAction",
                           "hostActivity", "findClass", "newObject " + file, "findClass",
                           "callStatic getUriForFile", "getStatic EXTRA_STREAM", "call putExtra",
                           "getStatic FLAG_GRANT_READ_URI_PERMISSION", "call addFlags",
                           "getStatic EXTRA_TEXT", "call putExtra", "call setType",
                           "callStatic createChooser", "call startActivity"}));
    // Searches the full calls, since the shortened list leaves out the values passed. Arguments
    // are dumped as JSON, hence the quotes in the texts looked for.
    auto has = [&](const std::string& part) {
        return std::any_of(calls.begin(), calls.end(),
                           [&](const std::string& c) { return c.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(has("\"Here is how i build my gun!\""));
    EXPECT_TRUE(has("\"image/jpeg\""));
    EXPECT_TRUE(has("\"Share on\""));
    EXPECT_FALSE(has("file://")) << "no plain file URI";
}

struct ShareFailure {
    const char* name;
    // Ruins one thing the share depends on, after the scene has loaded and before the tap.
    std::function<void(PlatformScene&)> breakIt;
};

class ShareFailures : public ::testing::TestWithParam<ShareFailure> {};

TEST_P(ShareFailures, GiveTheFlagAndTheCameraBackAndSayOneLine) {
    PlatformScene s(true);
    s.load(kGun);
    GetParam().breakIt(s);
    sharer(s)->StartSharing();
    s.run(2);
    EXPECT_FALSE(sharer(s)->processing());
    // The case that destroys this camera has nothing to give back, so the check is skipped there.
    if (auto holder = s.e.findByName("camera options")) {
        EXPECT_TRUE(holder->getComponent<engine::Camera>()->enabled());
    }
    auto logs = s.logs();
    // Exactly one line: a failure must neither pass silently nor be reported twice.
    EXPECT_EQ(
        std::count_if(logs.begin(), logs.end(),
                      [](const std::string& l) { return l.starts_with("share: not shared: "); }),
        1);
}

INSTANTIATE_TEST_SUITE_P(
    Share, ShareFailures,
    ::testing::Values(
        ShareFailure{"NoOptionsCamera",
                     [](PlatformScene& s) { s.e.destroy(*s.e.findByName("camera options")); }},
        ShareFailure{"UnwritableDataFolder",
                     [](PlatformScene& s) {
                         // A file where the folder should be: no write goes through, root or not.
                         std::filesystem::remove_all(s.data.path);
                         std::ofstream(s.data.path) << "not a folder";
                     }},
        ShareFailure{"NoActivityForTheIntent",
                     [](PlatformScene& s) { engine::recordingBridge(s.e)->setHostActivity({}); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Share, AHostThatOffersFilesGetsTheScreenshotInsteadOfAMessage) {
    PlatformScene s;
    s.load(kGun);
    std::vector<std::string> offered;
    // Returning true tells the share that the host took the file, so no toast follows.
    s.e.service<engine::Application>().setFileOffer(
        [&](const std::string& path, std::string_view mime, std::string_view text) {
            offered.push_back(path + " " + std::string(mime) + " " + std::string(text));
            return true;
        });
    sharer(s)->StartSharing();
    s.run();
    EXPECT_EQ(offered, std::vector<std::string>{sharer(s)->lastFile() +
                                                " image/jpeg Here is how i build my gun!"});
    EXPECT_FALSE(s.e.findByName("toast"));
    EXPECT_TRUE(s.androidCalls().empty());

    // Replaces the first offer. No toast exists yet, so one found after this share comes from the
    // fallback.
    s.e.service<engine::Application>().setFileOffer(
        [](const std::string&, std::string_view, std::string_view) -> bool {
            throw std::runtime_error("no page");
        });
    sharer(s)->StartSharing();
    s.run();
    EXPECT_TRUE(s.e.findByName("toast")) << "a failed offer falls back to the message";
    EXPECT_FALSE(sharer(s)->processing());
}

TEST(Share, EveryGunSceneSharesFromItsButtonWithoutItsControls) {
    // Takes its end from the build list, so a gun scene added there is tested without a change
    // here.
    for (int scene = gametest::kRevolver;
         scene < static_cast<int>(gametest::GunScene(-1).e.buildList().size()); ++scene) {
        gametest::GunScene s(scene, "20 click Canvas/share\n");
        s.run(24);
        EXPECT_EQ(s.events("file").size(), 1u) << "scene " << scene;
        // These are frame numbers, one for each change of the camera: the click of frame 20 leads
        // to off and on again, both within frame 21.
        auto camera = s.frames("enabled", "camera options");
        EXPECT_EQ(camera, (std::vector<long long>{21, 21}))
            << "off for the frame drawn, then on again";
        EXPECT_FALSE(s.errorsLogged()) << s.logs();
    }
}
