// Whole scripted runs of quindrel-desktop in a real window (under Xvfb, or SDL's offscreen driver
// when xvfb-run is missing), checked on the screenshots they write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kNoGlContext = 77;
// The shot's frames are photographed one by one from here to kLastShotFrame.
constexpr int kFirstShotFrame = 20;
constexpr int kLastShotFrame = 40;
constexpr int kRestFrame = 10;
constexpr int kMenuFrame = 95;  // the menu was clicked at 60 and has slid in
// The gun at rest with the screen turned, and on a long phone held either way.
constexpr std::pair<int, int> kTurned[] = {{960, 540}, {1260, 540}, {540, 1260}, {720, 540}};
constexpr std::array<int, 3> kClearColour = {18, 18, 20};  // the gun scenes' cameras clear to it

// How the main camera of a scene file fits its view to an upright screen.
struct CameraFit {
    double aspect = 0;                    ///< the fitted rectangle's
    double anchorX = 0.5, anchorY = 0.5;  ///< where the camera's position lies on the screen
};
CameraFit mainCameraFit(const std::string& scene) {
    std::ifstream in(scene);
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object()) return {};
    for (const auto& o : doc["objects"])
        if (o.value("name", "") == "Main Camera")
            for (const auto& c : o["components"])
                if (c.value("type", "") == "Camera") {
                    CameraFit fit{c.value("fitAspect", 0.0)};
                    if (c.contains("viewAnchor") && c["viewAnchor"].size() == 2)
                        fit.anchorX = c["viewAnchor"][0], fit.anchorY = c["viewAnchor"][1];
                    return fit;
                }
    return {};
}

struct HostRun {
    int code = -1;
    std::string err;
};

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
    return false;
}

// Runs `argv` with `extraEnv` added to this process's environment; stdout and stderr go to files.
HostRun spawn(const std::vector<std::string>& argv,
              const std::map<std::string, std::string>& extraEnv, const fs::path& dir) {
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        if (!extraEnv.count(kv.substr(0, kv.find('=')))) envText.push_back(kv);
    }
    for (const auto& [k, v] : extraEnv) envText.push_back(k + "=" + v);
    std::vector<char*> envp, args;
    for (auto& s : envText) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText = argv;
    for (auto& s : argText) args.push_back(s.data());
    args.push_back(nullptr);

    const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    HostRun run;
    int rc = posix_spawnp(&pid, args[0], &files, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) {
        run.err = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(err);
    run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

// Runs the desktop host in a window: under Xvfb when it is installed and starts, otherwise with
// SDL's offscreen driver.
HostRun runDesktop(const std::vector<std::string>& args, std::map<std::string, std::string> env,
                   const fs::path& dir) {
    // Sanitized builds: the GL driver leaks on unloading, where no stack can name it. The host's
    // own code is leak-checked by the headless runs and this binary's other tests.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] =
        std::string(asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0";
    std::vector<std::string> direct{QUINDREL_DESKTOP_BIN};
    direct.insert(direct.end(), args.begin(), args.end());
    if (onPath("xvfb-run")) {
        std::vector<std::string> xvfb{"xvfb-run", "-a", "-s", "-screen 0 1280x2000x24"};
        xvfb.insert(xvfb.end(), direct.begin(), direct.end());
        HostRun run = spawn(xvfb, env, dir);
        if (run.err.find("Xvfb failed to start") == std::string::npos) return run;
    }
    env["SDL_VIDEODRIVER"] = "offscreen";
    return spawn(direct, env, dir);
}

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    // The mean colour of the square of side 2r+1 around a pixel (rows from the top).
    std::array<double, 3> mean(int cx, int cy, int r) const {
        std::array<double, 3> sum{0, 0, 0};
        int n = 0;
        for (int y = std::max(0, cy - r); y <= std::min(height - 1, cy + r); ++y)
            for (int x = std::max(0, cx - r); x <= std::min(width - 1, cx + r); ++x, ++n)
                for (int c = 0; c < 3; ++c) sum[c] += at(x, y, c);
        for (auto& s : sum) s /= std::max(1, n);
        return sum;
    }
    int at(int x, int y, int c) const {
        return rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c];
    }
};

Image load(const fs::path& file) {
    Image image;
    int channels = 0;
    unsigned char* data = stbi_load(file.c_str(), &image.width, &image.height, &channels, 3);
    if (!data) return image;
    image.rgb.assign(data, data + static_cast<std::size_t>(image.width) * image.height * 3);
    stbi_image_free(data);
    return image;
}

double distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

struct Pixel {
    int x, y;
};

// Where the run's objects were, from its trace's `watch` lines: positions, and the camera's size.
class Watched {
  public:
    void read(const fs::path& trace) {
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_object()) continue;
            const std::string event = j.value("event", "");
            if (event == "particles" && j.value("object", "") == "muzzle flash/flash" &&
                j.value("action", "") == "play" && flashFrame == 0)
                flashFrame = j.value("frame", 0);
            if (event != "watch" || !j.contains("position")) continue;
            At& at = seen_[{j.value("frame", 0), j.value("object", "")}];
            at.x = j["position"][0].get<double>();
            at.y = j["position"][1].get<double>();
            at.size = j.value("size", 0.0);
        }
    }
    struct At {
        double x = 0, y = 0, size = 0;
    };
    /// The object at `path` in frame `frame`; nullptr when the trace does not have it.
    const At* find(int frame, const std::string& path) const {
        auto it = seen_.find({frame, path});
        return it == seen_.end() ? nullptr : &it->second;
    }
    /// A world point on the screen through the main camera of frame `frame` (orthographic,
    /// fitted to the scene's rectangle).
    Pixel toPixel(int frame, double wx, double wy) const {
        const At* camera = find(frame, "Main Camera");
        const double size = camera && camera->size > 0 ? camera->size : 5;
        const double halfHeight = size * std::max(1.0, fit.aspect / (double(kWidth) / kHeight));
        const double perUnit = kHeight / (2 * halfHeight);
        const double cx = camera ? camera->x : 0, cy = camera ? camera->y : 0;
        return {static_cast<int>(std::lround(kWidth * fit.anchorX + (wx - cx) * perUnit)),
                static_cast<int>(std::lround(kHeight * (1 - fit.anchorY) - (wy - cy) * perUnit))};
    }
    int flashFrame = 0;
    CameraFit fit;  ///< the main camera's, from the scene file

  private:
    std::map<std::pair<int, std::string>, At> seen_;
};

// Mean absolute difference between neighbouring pixels over a rectangle: lower is smoother.
double roughness(const Image& im, int x0, int y0, int x1, int y1) {
    double sum = 0;
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c) {
                sum += std::abs(im.at(x + 1, y, c) - im.at(x, y, c)) +
                       std::abs(im.at(x, y + 1, c) - im.at(x, y, c));
                n += 2;
            }
    return n ? sum / static_cast<double>(n) : 0;
}

// Pixels of a rectangle whose colour differs between two images by more than 40 of 255 on average.
int changedPixels(const Image& a, const Image& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            int d = 0;
            for (int c = 0; c < 3; ++c) d += std::abs(a.at(x, y, c) - b.at(x, y, c));
            if (d > 3 * 40) ++n;
        }
    return n;
}

// Pixels brighter than 170 of 255 (luma) in a rectangle.
int brightPixels(const Image& im, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (0.3 * im.at(x, y, 0) + 0.59 * im.at(x, y, 1) + 0.11 * im.at(x, y, 2) > 170) ++n;
    return n;
}

// No band along an edge of a picture is left as bare clear colour: the wall covers the screen.
void expectEdgesCovered(const Image& im) {
    auto bare = [&](int x0, int y0, int x1, int y1) {
        int n = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all) {
                int d = 0;
                for (int c = 0; c < 3; ++c)
                    d = std::max(d, std::abs(im.at(x, y, c) - kClearColour[c]));
                if (d <= 3) ++n;
            }
        return double(n) / std::max(1, all);
    };
    const int band = 12, w = im.width, h = im.height;
    EXPECT_LT(bare(0, 0, band, h), 0.5) << "the left edge is bare";
    EXPECT_LT(bare(w - band, 0, w, h), 0.5) << "the right edge is bare";
    EXPECT_LT(bare(0, 0, w, band), 0.5) << "the top edge is bare";
    EXPECT_LT(bare(0, h - band, w, h), 0.5) << "the bottom edge is bare";
}

class DesktopPictures : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("quindrel-desktop-test-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        std::vector<std::string> args;
        auto add = [&](std::initializer_list<std::string> words) {
            args.insert(args.end(), words);
        };
        add({"--root", QUINDREL_ROOT, "--scene", "1"});
        add({"--size", std::to_string(kWidth), std::to_string(kHeight)});
        add({"--input",
             std::string(QUINDREL_ROOT) + "/tests/hosts/desktop/fixtures/revolver_shot.txt"});
        add({"--frames", std::to_string(kMenuFrame), "--settings",
             (dir_ / "settings.db").string()});
        add({"--trace", (dir_ / "trace.jsonl").string()});
        for (const char* path :
             {"Main Camera", "parts/trigger", "parts/frame", "parts/barrel", "muzzle flash"})
            add({"--watch", path});
        add({"--screenshot", std::to_string(kRestFrame), (dir_ / "rest.png").string()});
        add({"--screenshot", std::to_string(kMenuFrame), (dir_ / "menu.png").string()});
        for (int f = kFirstShotFrame; f <= kLastShotFrame; ++f)
            add({"--screenshot", std::to_string(f), shotFile(f).string()});
        run_ = std::make_unique<HostRun>(runDesktop(args, environment(), dir_));
        watched_.read(dir_ / "trace.jsonl");
        watched_.fit = mainCameraFit(std::string(QUINDREL_ROOT) + "/game/scenes/revolver.json");
        for (const auto& [w, h] : kTurned)
            for (int scene : {1, 3, 4, 5, 6})
                runDesktop({"--root", QUINDREL_ROOT, "--scene", std::to_string(scene), "--size",
                            std::to_string(w), std::to_string(h), "--frames", "12", "--settings",
                            (dir_ / "settings.db").string(), "--screenshot", "10",
                            restFile(scene, w, h).string()},
                           environment(), dir_);
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        run_.reset();
    }
    static std::map<std::string, std::string> environment() {
        return {{"XDG_DATA_HOME", dir_.string()}, {"ALSOFT_DRIVERS", "null"}};
    }
    static fs::path restFile(int scene, int w, int h) {
        return dir_ / ("rest-" + std::to_string(scene) + "-" + std::to_string(w) + "x" +
                       std::to_string(h) + ".png");
    }
    static fs::path shotFile(int frame) {
        return dir_ / ("shot-" + std::to_string(frame) + ".png");
    }

    void SetUp() override {
        ASSERT_TRUE(run_);
        if (run_->code == kNoGlContext)
            GTEST_SKIP() << "no GL ES 2 context can be made here: " << run_->err;
        ASSERT_EQ(run_->code, 0) << run_->err;
    }

    static inline fs::path dir_;
    static inline std::unique_ptr<HostRun> run_;
    static inline Watched watched_;
};

TEST_F(DesktopPictures, TheGunStandsWhereTheSceneHasIt) {
    Image rest = load(dir_ / "rest.png");
    ASSERT_EQ(rest.width, kWidth);
    ASSERT_EQ(rest.height, kHeight);

    // Not one flat colour: something beyond the clear colour was drawn.
    double spread = 0;
    auto centre = rest.mean(kWidth / 2, kHeight / 2, kWidth);
    for (int y = 0; y < kHeight; y += 4)
        for (int x = 0; x < kWidth; x += 4)
            spread += distance(
                {double(rest.at(x, y, 0)), double(rest.at(x, y, 1)), double(rest.at(x, y, 2))},
                centre);
    EXPECT_GT(spread / ((kWidth / 4) * (kHeight / 4)), 4.0)
        << "the frame before the shot is (nearly) blank";

    // Points on the gun's parts (offsets from each part's position, from the sprites' layout)
    // against the background 2.5 units below, where the revolver scene draws nothing.
    struct Point {
        const char* part;
        const char* path;
        double dx, dy;
    } parts[] = {
        {"trigger blade", "parts/trigger", 0, -0.4},  // hangs from its pivot
        {"frame's top strap", "parts/frame", 0.5, 0.45},
        {"barrel", "parts/barrel", 0.85, 0},  // its pivot is at the frame's end
    };
    for (const Point& p : parts) {
        const Watched::At* part = watched_.find(kRestFrame, p.path);
        ASSERT_NE(part, nullptr) << p.path << " is not in the trace";
        const double x = part->x + p.dx, y = part->y + p.dy;
        Pixel at = watched_.toPixel(kRestFrame, x, y),
              bg = watched_.toPixel(kRestFrame, x, y - 2.5);
        ASSERT_TRUE(at.x >= 2 && at.x < kWidth - 2 && bg.y < kHeight - 2)
            << p.part << " is off the screen";
        double d = distance(rest.mean(at.x, at.y, 2), rest.mean(bg.x, bg.y, 2));
        EXPECT_GT(d, 20.0) << "the " << p.part << " at (" << x << ", " << y << ") units, pixel ("
                           << at.x << ", " << at.y << "), looks like the background below it";
    }
}

TEST_F(DesktopPictures, TheMuzzleFlashShowsInItsFrame) {
    const int flash = watched_.flashFrame;
    ASSERT_GT(flash, kFirstShotFrame)
        << "no muzzle flash in the trace, or it came too early to compare";
    ASSERT_LE(flash, kLastShotFrame) << "the muzzle flash came after the photographed frames";
    Image before = load(shotFile(flash - 1)), during = load(shotFile(flash));
    ASSERT_EQ(before.width, kWidth);
    ASSERT_EQ(during.width, kWidth);
    const Watched::At* muzzle = watched_.find(flash, "muzzle flash");
    ASSERT_NE(muzzle, nullptr) << "the muzzle flash's object is not in the trace";
    // The flash's sprite starts at the muzzle and points right; the rectangle reaches from just
    // behind the muzzle to the screen's edge, and a unit up and down, should the emitter scatter.
    Pixel a = watched_.toPixel(flash, muzzle->x - 0.1, muzzle->y + 1.0);
    Pixel b = watched_.toPixel(flash, muzzle->x + 0.9, muzzle->y - 1.0);
    a = {std::clamp(a.x, 0, kWidth - 2), std::clamp(a.y, 0, kHeight - 2)};
    const int x1 = std::clamp(b.x, a.x + 1, kWidth - 1);
    b.y = std::clamp(b.y, a.y + 1, kHeight - 1);
    EXPECT_GT(changedPixels(before, during, a.x, a.y, x1, b.y), 300)
        << "the muzzle at frame " << flash << " looks as it did the frame before";
    // Its core is bright: far more light pixels than the metal and the wall have.
    int brighter =
        brightPixels(during, a.x, a.y, x1, b.y) - brightPixels(before, a.x, a.y, x1, b.y);
    EXPECT_GT(brighter, 80) << "no bright flash at the muzzle at frame " << flash;
}

TEST_F(DesktopPictures, TheOptionsMenuBlursTheScene) {
    Image rest = load(dir_ / "rest.png"), menu = load(dir_ / "menu.png");
    ASSERT_EQ(rest.width, kWidth);
    ASSERT_EQ(menu.width, kWidth);
    // Strips beside the menu's panel (which spans 65..475 px across), at the panel's height; they
    // hold the grip's back and the barrel's end over the background.
    struct Strip {
        int x0, x1;
    } strips[] = {{2, 60}, {480, kWidth - 2}};
    for (const Strip& s : strips) {
        double sharp = roughness(rest, s.x0, 150, s.x1, 690);
        double blurred = roughness(menu, s.x0, 150, s.x1, 690);
        ASSERT_GT(sharp, 0.3) << "strip " << s.x0 << ".." << s.x1 << " has no detail to blur";
        EXPECT_LT(blurred, sharp * 0.8)
            << "strip " << s.x0 << ".." << s.x1 << " is no smoother with the menu open";
    }
}

// Landscape and long screens: no band along an edge is left as bare clear colour (the wall
// covers the screen), and the fire button shows whole, inside the frame.
TEST_F(DesktopPictures, TurnedAndLongScreensAreCoveredWithTheButtonsInside) {
    for (const auto& [w, h] : kTurned) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        SCOPED_TRACE(size);
        Image im = load(restFile(1, w, h));
        ASSERT_EQ(im.width, w);
        ASSERT_EQ(im.height, h);
        expectEdgesCovered(im);

        // The red of the fire button's dome: plenty of it, and none on the frame's border.
        auto red = [&](int x, int y) {
            return im.at(x, y, 0) > 150 && im.at(x, y, 1) < 90 && im.at(x, y, 2) < 90;
        };
        int inside = 0, border = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (red(x, y)) (x < 2 || y < 2 || x >= w - 2 || y >= h - 2 ? border : inside)++;
        const double dome = 3.14 * std::pow(126.0 / 1080 * std::min(w, h) * 300 / 320, 2);
        EXPECT_GT(inside, dome * 0.5) << "the fire button is not (all) there";
        EXPECT_EQ(border, 0) << "the fire button runs off the frame";
    }
}

// The launcher, two-barrel, carbine and hunter scenes on the same screens: their wall covers them.
TEST_F(DesktopPictures, TheNewerGunScenesAreCoveredByTheirWall) {
    for (int scene : {3, 4, 5, 6})
        for (const auto& [w, h] : kTurned) {
            SCOPED_TRACE(testing::Message() << "scene " << scene << " at " << w << "x" << h);
            Image im = load(restFile(scene, w, h));
            ASSERT_EQ(im.width, w);
            ASSERT_EQ(im.height, h);
            expectEdgesCovered(im);
        }
}

TEST(DesktopHost, WithoutASoundDeviceTheGameRunsSilentWithOneLine) {
    fs::path dir =
        fs::temp_directory_path() / ("quindrel-desktop-silent-" + std::to_string(getpid()));
    fs::create_directories(dir);
    HostRun run =
        runDesktop({"--root", QUINDREL_ROOT, "--scene", "1", "--size", "90", "160", "--frames", "3",
                    "--settings", (dir / "settings.db").string()},
                   {{"XDG_DATA_HOME", dir.string()}, {"ALSOFT_DRIVERS", "no-such-driver"}}, dir);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    if (run.code == kNoGlContext)
        GTEST_SKIP() << "no GL ES 2 context can be made here: " << run.err;
    EXPECT_EQ(run.code, 0) << run.err;
    std::size_t first = run.err.find("runs silent");
    EXPECT_NE(first, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("runs silent", first + 1), std::string::npos) << "more than one line:\n"
                                                                         << run.err;
}

TEST(DesktopHost, ARefusedSceneIsSaidAndTimesNoFrameItNeverShowed) {
    fs::path dir =
        fs::temp_directory_path() / ("quindrel-desktop-refused-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path scene = dir / "broken.json";
    std::ofstream(scene) << R"({"objects": [{"name": "Cam", "components": [)"
                            R"({"type": "Camera", "noSuchField": 1}]}]})";
    HostRun run =
        runDesktop({"--root", QUINDREL_ROOT, "--scene", scene.string(), "--size", "90", "160",
                    "--frames", "3", "--timing", "--settings", (dir / "settings.db").string()},
                   {{"XDG_DATA_HOME", dir.string()}, {"ALSOFT_DRIVERS", "null"}}, dir);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    if (run.code == kNoGlContext)
        GTEST_SKIP() << "no GL ES 2 context can be made here: " << run.err;
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.err.find("noSuchField"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("first frame presented"), std::string::npos) << run.err;
}

}  // namespace

namespace {

TEST(DesktopShare, TheSharedPictureShowsTheGunWithoutTheOnScreenControls) {
    testsupport::TempDir dir{"quindrel-desktop-share"};
    std::ofstream(dir.path / "share.txt") << "10 click Canvas/share\n";
    HostRun run =
        runDesktop({"--root", QUINDREL_ROOT, "--scene", "1", "--size", "540", "960", "--frames",
                    "16", "--settings", (dir.path / "settings.db").string(), "--input",
                    (dir.path / "share.txt").string(), "--screenshot", "14",
                    (dir.path / "after.png").string()},
                   {{"XDG_DATA_HOME", dir.path.string()}, {"ALSOFT_DRIVERS", "null"}}, dir.path);
    if (run.code == kNoGlContext)
        GTEST_SKIP() << "no GL ES 2 context can be made here: " << run.err;
    ASSERT_EQ(run.code, 0) << run.err;
    fs::path jpeg;
    for (const auto& f : fs::recursive_directory_iterator(dir.path))
        if (f.path().extension() == ".jpg") jpeg = f.path();
    ASSERT_FALSE(jpeg.empty()) << "no picture written:\n" << run.err;
    Image shared = load(jpeg);
    Image after = load(dir.path / "after.png");
    ASSERT_EQ(shared.width, 540);
    ASSERT_EQ(shared.height, 960);
    ASSERT_EQ(after.width, 540);
    // The red dome of the fire button, bottom right (it sits 20 px in, 150 px across).
    auto red = [](const std::array<double, 3>& c) { return c[0] > c[1] + 60 && c[0] > c[2] + 60; };
    const int x = 540 - 20 - 75 + 40, y = 960 - 20 - 75;
    EXPECT_TRUE(red(after.mean(x, y, 4))) << "the button is on the screen after the share";
    EXPECT_FALSE(red(shared.mean(x, y, 4))) << "but not in the shared picture";
}

// The device's pause itself: OpenAlBackendTest.APausedDeviceMixesNothing...
TEST(DesktopHost, InTheBackgroundNothingIsSteppedAndTheGameGoesOnWhereItWas) {
    testsupport::TempDir dir{"quindrel-desktop-background"};
    // A shot under way when the player leaves for two seconds (120 frames' time).
    std::ofstream(dir.path / "away.txt") << "30 tap parts/trigger\n31 background 120\n";
    HostRun run = runDesktop(
        {"--root", QUINDREL_ROOT, "--scene", "1", "--size", "360", "640", "--frames", "60",
         "--settings", (dir.path / "settings.db").string(), "--input",
         (dir.path / "away.txt").string(), "--trace", (dir.path / "trace.jsonl").string()},
        {{"ALSOFT_DRIVERS", "null"}}, dir.path);
    if (run.code == kNoGlContext)
        GTEST_SKIP() << "no GL ES 2 context can be made here: " << run.err;
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<nlohmann::json> lines;
    std::ifstream trace(dir.path / "trace.jsonl");
    for (std::string line; std::getline(trace, line);) lines.push_back(nlohmann::json::parse(line));
    auto at = [&](const std::string& event, bool hidden) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i]["event"] == event && lines[i]["hidden"] == hidden) return i;
        return lines.size();
    };
    const std::size_t hidden = at("background", true), shown = at("background", false);
    ASSERT_LT(hidden, lines.size());
    ASSERT_EQ(shown, hidden + 1) << "nothing happens in the game while it is hidden";
    EXPECT_EQ(lines[hidden]["frame"], 31);
    ASSERT_LT(shown + 1, lines.size());
    const nlohmann::json& next = lines[shown + 1];
    const double frames = next["frame"].get<double>() - 31;
    EXPECT_NEAR(next["time"].get<double>() - lines[hidden]["time"].get<double>(), frames / 60, 1e-9)
        << "the time away is no game time";
    bool fired = false;
    for (std::size_t i = shown; i < lines.size(); ++i)
        fired |= lines[i]["event"] == "sound" && lines[i]["object"] == "sounds/fire";
    EXPECT_TRUE(fired) << "the shot under way goes on after the return";
}

// A window that keeps its frame is drawn again only where the picture changed: every frame of
// a scripted run of each gun scene (shots, reloads, the zoom, the options over the blur, a stay
// in the background, a turn of the screen) shows byte for byte what frames drawn whole show.
TEST(DesktopHost, FramesDrawnWhereTheyChangedAreTheWholeFrames) {
    testsupport::TempDir dir{"quindrel-desktop-damage"};
    const std::vector<std::string> common = {"150 click Canvas/status/zoom back/zoom",
                                             "190 click Canvas/status/zoom back/zoom",
                                             "205 click Canvas/options",
                                             "235 click Canvas/options",
                                             "240 background 20",
                                             "255 screen 960 540",
                                             "270 click Canvas/options"};
    const std::vector<std::pair<int, std::vector<std::string>>> cases = {
        {1, {"15 tap tag:ok", "40 tap tag:ok", "70 click Canvas/status/reload button"}},
        {2, {"15 tap tag:ok", "70 click Canvas/status/reload button"}},
        {3,
         {"15 tap launcher ammo/grenade via camera options", "50 tap launcher gun/receiver",
          "140 tap launcher gun/barrel"}},
        {4, {"15 tap tag:ok", "40 tap tag:ok", "70 tap parts", "110 tap parts/hinge/bullet1"}},
        {5, {"15 tap parts/gun light", "30 tap tag:ok", "70 click Canvas/status/reload button"}},
        {6, {"15 tap tag:ok", "60 tap parts/stock"}},
        {7, {"15 tap tag:ok", "40 tap tag:ok", "70 click Canvas/status/reload button"}},
        {8,
         {"15 tap tag:ok", "40 tap parts/pump", "60 tap parts/pump", "90 tap parts/loose shell"}},
    };
    constexpr int kFrames = 300, kEvery = 5;
    for (const auto& [scene, lines] : cases) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        const fs::path script = dir.path / ("scene" + std::to_string(scene) + ".txt");
        {
            std::ofstream out(script);
            for (const auto& l : lines) out << l << "\n";
            for (const auto& l : common) out << l << "\n";
        }
        auto run = [&](const std::string& name, bool whole) {
            std::vector<std::string> args{"--root",
                                          QUINDREL_ROOT,
                                          "--scene",
                                          std::to_string(scene),
                                          "--size",
                                          "360",
                                          "640",
                                          "--input",
                                          script,
                                          "--frames",
                                          std::to_string(kFrames),
                                          "--settings",
                                          (dir.path / (name + ".db")).string(),
                                          "--no-vsync",
                                          "--timing"};
            if (whole) args.push_back("--whole-frames");
            for (int f = 1; f <= kFrames; f += kEvery) {
                args.push_back("--screenshot");
                args.push_back(std::to_string(f));
                args.push_back((dir.path / (name + std::to_string(f) + ".png")).string());
            }
            return runDesktop(args, {{"ALSOFT_DRIVERS", "null"}}, dir.path);
        };
        const HostRun kept = run("kept", false);
        if (kept.code == kNoGlContext)
            GTEST_SKIP() << "no GL ES 2 context can be made here: " << kept.err;
        ASSERT_EQ(kept.code, 0) << kept.err;
        if (kept.err.find("drawn again where they changed") == std::string::npos)
            GTEST_SKIP() << "this window does not keep its frame (no GLX copies): " << kept.err;
        const HostRun whole = run("whole", true);
        ASSERT_EQ(whole.code, 0) << whole.err;
        int differing = 0;
        for (int f = 1; f <= kFrames; f += kEvery) {
            auto bytes = [&](const std::string& name) {
                std::ifstream in(dir.path / (name + std::to_string(f) + ".png"), std::ios::binary);
                return std::string(std::istreambuf_iterator<char>(in), {});
            };
            const std::string a = bytes("kept"), b = bytes("whole");
            ASSERT_FALSE(a.empty()) << "frame " << f << " was not written";
            if (a != b && ++differing <= 3) ADD_FAILURE() << "frame " << f << " differs";
        }
        EXPECT_EQ(differing, 0);
    }
}

}  // namespace
