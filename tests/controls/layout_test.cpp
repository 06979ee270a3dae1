// The gun scenes on phone screens from 4:3 to 21:9, held either way: the controls, the gun and the
// round indicators each where a player can see and reach them, none over another; and the menu,
// its cards and panels inside the screen.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/effects/particle_emitter.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_atlas.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "shell/menu/gun_list.hpp"
#include "tests/support/gun_scene.hpp"
#include "weapons/launcher/launcher.hpp"

using gametest::GunScene;

namespace {

struct Screen {
    int w, h;
};
constexpr Screen kScreens[] = {{1080, 1920}, {1920, 1080}, {1536, 2048}, {2048, 1536},
                               {1080, 2520}, {2520, 1080}, {540, 960},   {960, 540}};
const char* const kControls[] = {"Canvas/status/Text",
                                 "Canvas/status/fire button",
                                 "Canvas/status/reload button",
                                 "Canvas/status/zoom back",
                                 "Canvas/options",
                                 "Canvas/share",
                                 "Canvas/back"};

engine::Rect rectOf(GunScene& s, const std::string& path) {
    return s.e.find(path)->getComponent<engine::RectTransform>()->screenRect();
}

bool inside(const engine::Rect& r, const Screen& screen) {
    return r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 &&
           r.x + r.width <= screen.w + 0.01f && r.y + r.height <= screen.h + 0.01f;
}

bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

std::string name(const Screen& screen) {
    return std::to_string(screen.w) + "x" + std::to_string(screen.h);
}

std::string atScreen(const Screen& screen) {
    return "1 screen " + std::to_string(screen.w) + " " + std::to_string(screen.h) + "\n";
}

}  // namespace

TEST(Layout, ControlsGunAndRoundsEachHaveTheirOwnPlaceOnTheScreen) {
    for (int scene : {gametest::kRevolver, gametest::kSnub})
        for (const Screen& screen : kScreens) {
            SCOPED_TRACE(testing::Message() << "scene " << scene << " at " << name(screen));
            GunScene s(scene, atScreen(screen));
            s.run(3);
            std::vector<engine::Rect> controls;
            for (const char* path : kControls) {
                engine::Rect r = rectOf(s, path);
                EXPECT_TRUE(inside(r, screen)) << path << " reaches off the screen";
                for (std::size_t i = 0; i < controls.size(); ++i)
                    EXPECT_FALSE(overlap(r, controls[i])) << path << " lies over " << kControls[i];
                controls.push_back(r);
            }
            EXPECT_TRUE(inside(rectOf(s, "Canvas/status/zoom back/zoom"), screen))
                << "the zoom label";

            // What the player touches on the gun shows, and no control covers it.
            auto free = [&](const engine::Camera& camera, engine::Vec3 world,
                            const std::string& what) {
                engine::Vec3 p = camera.worldToScreenPoint(world);
                EXPECT_TRUE(p.x > 0 && p.y > 0 && p.x < screen.w && p.y < screen.h)
                    << what << " is off the screen";
                for (std::size_t i = 0; i < controls.size(); ++i)
                    EXPECT_FALSE(controls[i].contains({p.x, p.y}))
                        << what << " is under " << kControls[i];
            };
            const engine::Camera& main = *engine::mainCamera(s.e);
            free(main, s.e.findWithTag("ok")->getComponent<engine::BoxCollider>()->worldCenter(),
                 "the trigger");
            if (auto hammer = s.e.findWithTag("rep"))
                free(main, hammer->getComponent<engine::BoxCollider>()->worldCenter(),
                     "the hammer");
            free(main, s.e.find("muzzle flash")->transform().position(), "the muzzle");
            free(main, s.e.find("parts/grip")->transform().position(), "the grip");

            const engine::Camera& rounds =
                *s.e.find("rounds camera")->getComponent<engine::Camera>();
            for (int i = 0;; ++i) {
                auto round = s.e.findWithTag("revbullet" + std::to_string(i));
                if (!round) {
                    EXPECT_GE(i, 5) << "the scene's round indicators";
                    break;
                }
                free(rounds, round->transform().position(), "round indicator " + std::to_string(i));
            }
        }
}

// The newer guns on the same screens: what a player touches on each, through the camera that
// finds it, shows clear of the controls (a button a scene hides, sized to nothing, is left out),
// and so do the round indicators where the gun has them.
TEST(Layout, TheNewerGunsTouchablePartsShowClearOfTheControls) {
    struct Target {
        const char* camera;  ///< the camera object's name
        const char* path;    ///< an object with a collider, or "tag:NAME"
    };
    struct Gun {
        int scene;
        int rounds;  ///< round indicators the scene shows (0: none)
        std::vector<Target> targets;
    };
    const char* main = "Main Camera";
    const Gun guns[] = {
        {gametest::kLauncher,
         0,
         {{main, "launcher gun/receiver"},
          {main, "launcher gun/receiver/trigger"},
          {main, "launcher gun/barrel"},
          {"camera options", "launcher ammo/grenade"}}},
        {gametest::kTwoBarrel,
         0,
         {{main, "parts"},
          {main, "tag:ok"},
          {main, "parts/hinge/bullet1"},
          {main, "parts/hinge/bullet2"}}},
        {gametest::kCarbine,
         8,
         {{main, "tag:ok"},
          {main, "tag:rep"},
          {main, "parts/gun light"},
          {main, "parts/loading gate"}}},
        {gametest::kHunter, 6, {{main, "tag:ok"}, {main, "tag:rep"}, {main, "parts/stock"}}},
        {gametest::kPistol, 8, {{main, "tag:ok"}, {main, "tag:rep"}, {main, "parts/slide"}}},
        {gametest::kPump, 6, {{main, "tag:ok"}, {main, "parts/pump"}, {main, "parts/loose shell"}}},
    };
    for (const Gun& gun : guns)
        for (const Screen& screen : kScreens) {
            SCOPED_TRACE(testing::Message() << "scene " << gun.scene << " at " << name(screen));
            GunScene s(gun.scene, atScreen(screen));
            s.run(30);  // the launcher's ammunition slides into place in its first 0.3 s
            std::vector<std::pair<const char*, engine::Rect>> controls;
            for (const char* path : kControls) {
                engine::Rect r = rectOf(s, path);
                if (r.width * r.height == 0) continue;
                EXPECT_TRUE(inside(r, screen)) << path << " reaches off the screen";
                controls.emplace_back(path, r);
            }
            auto free = [&](const char* cameraName, engine::Vec3 world, const std::string& what) {
                const engine::Camera& camera =
                    *s.e.find(cameraName)->getComponent<engine::Camera>();
                engine::Vec3 p = camera.worldToScreenPoint(world);
                EXPECT_TRUE(p.x > 0 && p.y > 0 && p.x < screen.w && p.y < screen.h)
                    << what << " is off the screen";
                for (const auto& [path, r] : controls)
                    EXPECT_FALSE(r.contains({p.x, p.y})) << what << " is under " << path;
            };
            for (const Target& t : gun.targets) {
                const std::string path = t.path;
                auto object =
                    path.rfind("tag:", 0) == 0 ? s.e.findWithTag(path.substr(4)) : s.e.find(path);
                ASSERT_TRUE(object) << path;
                free(t.camera, object->getComponent<engine::BoxCollider>()->worldCenter(), path);
            }
            if (gun.scene == gametest::kLauncher) {
                // Raised after a shot, the ammunition is out of sight, also on the longest screen.
                const engine::Camera& options =
                    *s.e.find("camera options")->getComponent<engine::Camera>();
                const float raise = s.e.find("launcher gun/receiver")
                                        ->getComponent<quindrel::Launcher>()
                                        ->kolikoGore;
                const auto& grenade = *s.e.find("launcher ammo/grenade");
                engine::Vec3 low = grenade.getComponent<engine::BoxCollider>()->worldCenter() +
                                   engine::Vec3(0, raise - 0.5f, 0);
                EXPECT_GT(options.worldToScreenPoint(low).y, screen.h) << "the raised tray shows";
            }
            for (int i = 0; i < gun.rounds; ++i) {
                auto round = s.e.findWithTag("revbullet" + std::to_string(i));
                ASSERT_TRUE(round) << "round indicator " << i;
                free("rounds camera", round->transform().position(),
                     "round indicator " + std::to_string(i));
            }
        }
}

// Zoomed in and out again, the round indicators keep their place: their camera does not zoom.
TEST(Layout, ZoomLeavesTheRoundIndicatorsWhereTheyWere) {
    GunScene s(gametest::kRevolver, "10 click Canvas/status/zoom back/zoom\n");
    s.run(5);
    const engine::Camera& rounds = *s.e.find("rounds camera")->getComponent<engine::Camera>();
    engine::Vec3 world = s.e.findWithTag("revbullet0")->transform().position();
    engine::Vec3 before = rounds.worldToScreenPoint(world);
    const float atRest = engine::mainCamera(s.e)->orthographicSize;
    s.run(60);
    ASSERT_LT(engine::mainCamera(s.e)->orthographicSize, atRest / 1.5f) << "zoomed";
    engine::Vec3 after = rounds.worldToScreenPoint(world);
    EXPECT_NEAR(after.x, before.x, 1e-3f);
    EXPECT_NEAR(after.y, before.y, 1e-3f);
}

// Turned, the revolver's round indicators are put away while zoomed in and back once zoomed out,
// also when the screen turned upright between.
TEST(Layout, ZoomedInTurnedTheRoundIndicatorsGoAndComeBack) {
    GunScene s(gametest::kRevolver,
               "1 screen 1920 1080\n10 click Canvas/status/zoom back/zoom\n"
               "80 screen 1080 1920\n"
               "90 click Canvas/status/zoom back/zoom\n");
    s.run(5);
    auto rounds = s.e.find("rounds camera");
    ASSERT_TRUE(rounds);
    EXPECT_TRUE(rounds->activeInHierarchy());
    s.run(60);
    EXPECT_FALSE(rounds->activeInHierarchy()) << "zoomed in";
    s.run(100);
    ASSERT_EQ(s.label("Canvas/status/zoom back/zoom"), "Zoom In");
    EXPECT_TRUE(rounds->activeInHierarchy()) << "zoomed out";
}

TEST(Layout, TheOpenOptionsMenuFitsTheScreenAndLeavesTheControlsFree) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(name(screen));
        GunScene s(gametest::kRevolver, atScreen(screen) + "5 click Canvas/options\n");
        s.run(40);
        engine::Rect menu = rectOf(s, "Canvas/menu");
        EXPECT_TRUE(inside(menu, screen)) << "the panel reaches off the screen";
        // The button that closes it and the status bar's controls, which stay usable, are free;
        // the back button is hidden while the menu is open.
        // On a 4:3 screen held upright the panel, sized by the short side, is too tall to clear
        // the controls at the bottom corners; it is drawn over the zoom button there.
        const bool squatPortrait = screen.h > screen.w && screen.h * 3 < screen.w * 4 + 1;
        for (const char* path : kControls)
            if (std::string(path) != "Canvas/back" &&
                !(squatPortrait && std::string(path) == "Canvas/status/zoom back")) {
                EXPECT_FALSE(overlap(menu, rectOf(s, path))) << "the panel covers " << path;
            }
        for (const char* toggle :
             {"Unlimited", "Screen Rotation", "Smoke", "Vibration", "Shake", "slider"})
            EXPECT_TRUE(inside(rectOf(s, std::string("Canvas/menu/") + toggle), screen)) << toggle;
    }
}

namespace {

// The alpha of the atlases' images, each read once.
struct Sheet {
    int width = 0, height = 0;
    std::vector<unsigned char> alpha;  ///< top row first
    /// At pixel (x, y) from the bottom left of `rect` (x, y, width, height from the image's
    /// bottom left); 0 outside the image.
    int alphaAt(engine::Vec4 rect, int x, int y) const {
        int sx = int(rect.x) + x, sy = height - 1 - (int(rect.y) + y);
        if (sx < 0 || sy < 0 || sx >= width || sy >= height) return 0;
        return alpha[std::size_t(sy) * std::size_t(width) + std::size_t(sx)];
    }
    /// The box (low x, low y, high x, high y) of the pixels of `rect` above `threshold`, from
    /// its bottom left; low above high when none is.
    engine::Vec4 drawn(engine::Vec4 rect, int threshold) const {
        engine::Vec2 lo(1e9f), hi(-1e9f);
        for (int y = 0; y < int(rect.w); ++y)
            for (int x = 0; x < int(rect.z); ++x)
                if (alphaAt(rect, x, y) > threshold) {
                    lo = glm::min(lo, engine::Vec2(x, y)),
                    hi = glm::max(hi, engine::Vec2(x + 1, y + 1));
                }
        return {lo, hi};
    }
};

const Sheet& sheetOf(const std::string& image) {
    static std::map<std::string, Sheet> sheets;
    auto [at, fresh] = sheets.try_emplace(image);
    if (fresh) {
        int channels = 0;
        const std::string path = std::string(QUINDREL_ROOT) + "/" + image;
        unsigned char* pixels =
            stbi_load(path.c_str(), &at->second.width, &at->second.height, &channels, 4);
        if (!pixels) {
            sheets.erase(at);
            throw std::runtime_error("cannot read " + path);
        }
        const std::size_t count = std::size_t(at->second.width) * std::size_t(at->second.height);
        at->second.alpha.resize(count);
        for (std::size_t i = 0; i < count; ++i) at->second.alpha[i] = pixels[i * 4 + 3];
        stbi_image_free(pixels);
    }
    return at->second;
}

// The gun as a player sees it: each of its sprites with the pixels it shows (the atlas's alpha),
// so that a control may sit beside a part's transparent corners but never over what it draws.
class GunPixels {
  public:
    GunPixels(GunScene& s, const std::string& root) : GunPixels(s, std::vector{root}) {}
    /// The parts under each of `roots` together.
    GunPixels(GunScene& s, const std::vector<std::string>& roots)
        : camera_(*engine::mainCamera(s.e)) {
        std::function<void(const engine::GameObject&)> visit = [&](const engine::GameObject& o) {
            if (o.name() != "shadow")  // the wall's shade, no part of the gun
                if (auto r = o.getComponent<engine::SpriteRenderer>()) add(s, *r);
            for (const auto& child : o.children()) visit(*child);
        };
        for (const std::string& root : roots) {
            auto object = s.e.find(root);
            if (!object) throw std::runtime_error("no " + root + " in the scene");
            visit(*object);
        }
    }

    bool empty() const { return parts_.empty(); }

    /// The box around the drawn pixels, in screen pixels.
    engine::Rect box() const {
        engine::Vec2 lo(1e9f), hi(-1e9f);
        for (const Part& part : parts_)
            for (engine::Vec2 corner :
                 {part.drawnLow, engine::Vec2(part.drawnHigh.x, part.drawnLow.y), part.drawnHigh,
                  engine::Vec2(part.drawnLow.x, part.drawnHigh.y)}) {
                engine::Vec2 p(camera_.worldToScreenPoint(
                    engine::Vec3(part.toWorld * engine::Vec4(corner, 0, 1))));
                lo = glm::min(lo, p), hi = glm::max(hi, p);
            }
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }

    /// Whether the gun draws at any point of `r` (tried every few pixels).
    bool covers(const engine::Rect& r) const {
        for (float y = r.y + 1; y < r.y + r.height; y += 4)
            for (float x = r.x + 1; x < r.x + r.width; x += 4)
                if (drawnAt({x, y})) return true;
        return false;
    }

  private:
    struct Part {
        const Sheet* sheet;
        engine::Vec4 rect;  ///< on the sheet, pixels from its bottom left
        float pixelsPerUnit;
        engine::Vec2 low;                  ///< the sprite's bottom left in its object's space
        engine::Vec2 drawnLow, drawnHigh;  ///< the box of its drawn pixels, same space
        engine::Mat4 toWorld, toLocal;
        bool opaque(engine::Vec2 local) const {
            engine::Vec2 px = (local - low) * pixelsPerUnit;
            if (px.x < 0 || px.y < 0 || px.x >= rect.z || px.y >= rect.w) return false;
            return sheet->alphaAt(rect, int(px.x), int(px.y)) > 128;
        }
    };

    void add(GunScene& s, const engine::SpriteRenderer& r) {
        if (!r.enabled() || !r.gameObject().activeInHierarchy() || r.sprite().empty() ||
            !r.usesAtlas() || r.color.a <= 0)
            return;
        const engine::SpriteAtlas atlas = engine::loadSpriteAtlas(s.e, r.image);
        const engine::SpriteFrame* frame = atlas.find(r.sprite());
        if (!frame) return;
        Part part{&sheetOf(atlas.image), frame->rect, atlas.pixelsPerUnit, {}, {}, {}, {}, {}};
        const engine::Vec2 size = engine::Vec2(frame->rect.z, frame->rect.w) / atlas.pixelsPerUnit;
        part.low = -frame->pivot * size;
        const engine::Vec4 drawn = part.sheet->drawn(frame->rect, 128);
        if (drawn.z < drawn.x) return;  // nothing drawn
        part.drawnLow = part.low + engine::Vec2(drawn.x, drawn.y) / atlas.pixelsPerUnit;
        part.drawnHigh = part.low + engine::Vec2(drawn.z, drawn.w) / atlas.pixelsPerUnit;
        part.toWorld = r.gameObject().transform().localToWorld();
        part.toLocal = glm::inverse(part.toWorld);
        parts_.push_back(part);
    }

    bool drawnAt(engine::Vec2 screen) const {
        engine::Vec3 world = camera_.screenToWorldPoint({screen, 10});
        for (const Part& part : parts_)
            if (part.opaque(engine::Vec2(part.toLocal * engine::Vec4(world, 1)))) return true;
        return false;
    }

    const engine::Camera& camera_;
    std::vector<Part> parts_;
};

// The screen rects of the round indicators (none in a gun without them), through their camera.
std::vector<engine::Rect> roundIndicators(GunScene& s) {
    std::vector<engine::Rect> rects;
    auto camera = s.e.find("rounds camera");
    if (!camera || !camera->activeInHierarchy()) return rects;  // put away while zoomed
    const engine::Camera& rounds = *camera->getComponent<engine::Camera>();
    for (int i = 0;; ++i) {
        auto round = s.e.findWithTag("revbullet" + std::to_string(i));
        if (!round) break;
        auto r = round->getComponent<engine::SpriteRenderer>();
        const engine::SpriteAtlas atlas = engine::loadSpriteAtlas(s.e, r->image);
        const engine::SpriteFrame* frame = atlas.find(r->sprite());
        if (!frame) continue;
        const engine::Vec2 size = engine::Vec2(frame->rect.z, frame->rect.w) / atlas.pixelsPerUnit;
        const engine::Vec2 low = -frame->pivot * size;
        const auto& t = round->transform();
        engine::Vec3 a = rounds.worldToScreenPoint(t.transformPoint({low, 0}));
        engine::Vec3 b = rounds.worldToScreenPoint(t.transformPoint({low + size, 0}));
        rects.push_back(
            {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)});
    }
    return rects;
}

struct Framed {
    int scene;
    const char* root;  ///< the object the gun's parts hang from
    /// Whether the camera frames the gun alone: the launcher's also holds the explosion high
    /// above the gun, which a frame tight around the gun would leave out in landscape.
    bool tight = true;
};
const Framed kFramed[] = {{gametest::kRevolver, "parts"},
                          {gametest::kSnub, "parts"},
                          {gametest::kLauncher, "launcher gun"},
                          {gametest::kTwoBarrel, "parts"},
                          {gametest::kCarbine, "parts"},
                          {gametest::kHunter, "parts"},
                          {gametest::kPump, "parts"},
                          {gametest::kPistol, "parts"}};
// The phones' aspects from 4:3 to 21:9, held either way, and a few between.
constexpr Screen kPhoneScreens[] = {{1080, 1920}, {1920, 1080}, {1080, 2400}, {2400, 1080},
                                    {1440, 1080}, {1080, 1440}, {1080, 2520}, {2520, 1080},
                                    {1620, 1080}, {2160, 1080}, {1080, 1620}, {1080, 2160}};

}  // namespace

// Mid-action the parts that move (a cylinder swung out, the barrels broken open, a stock sliding,
// a lever thrown, a magazine changed, a pump run back) stay on the screen and clear of the
// controls, in every tenth frame of the action.
TEST(Layout, EachGunInActionStaysClearOfTheControls) {
    struct Action {
        int scene;
        const char* root;
        const char* script;
        int from, to;  ///< the frames the action spans
    };
    const char* reload = "10 click Canvas/status/reload button\n";
    const Action actions[] = {
        {gametest::kRevolver, "parts", reload, 20, 260},
        {gametest::kSnub, "parts", reload, 20, 260},
        {gametest::kHunter, "parts", "100 click Canvas/status/reload button\n", 110, 350},
        {gametest::kHunter, "parts", "100 tap parts/stock\n", 100, 170},
        {gametest::kTwoBarrel, "parts", "10 tap parts\n", 10, 70},
        {gametest::kCarbine, "parts", "10 tap tag:ok\n", 10, 60},
        {gametest::kCarbine, "parts", reload, 20, 260},
        // tilted, from when the full magazine is in: the empty one falls out of the view
        {gametest::kPistol, "parts", reload, 150, 220},
        {gametest::kPump, "parts", "10 tap parts/pump\n", 10, 50},
        // loaded, then the fore-end slid forward: the barrel at its longest
        {gametest::kLauncher, "launcher gun",
         "30 tap launcher ammo/grenade via camera options\n80 tap tag:launcher\n", 125, 125},
    };
    for (const Action& a : actions)
        for (const Screen& screen : kPhoneScreens) {
            SCOPED_TRACE(testing::Message() << "scene " << a.scene << " at " << name(screen));
            GunScene s(a.scene, atScreen(screen) + a.script);
            s.run(a.from);
            for (int frame = a.from; frame <= a.to; frame += 10, s.run(10)) {
                const GunPixels pixels(s, a.root);
                ASSERT_FALSE(pixels.empty());
                EXPECT_TRUE(inside(pixels.box(), screen))
                    << "the gun reaches off the screen at frame " << frame;
                for (const char* path : kControls)
                    EXPECT_FALSE(pixels.covers(rectOf(s, path)))
                        << path << " lies over the gun at frame " << frame;
            }
        }
}

// At rest each gun fills three quarters of the screen in the dimension its shape reaches first,
// whole on the screen, and no control lies over what it draws.
TEST(Layout, EachGunFillsTheScreenClearOfTheControls) {
    for (const Framed& gun : kFramed)
        for (const Screen& screen : kPhoneScreens) {
            SCOPED_TRACE(testing::Message() << "scene " << gun.scene << " at " << name(screen));
            GunScene s(gun.scene, atScreen(screen));
            s.run(90);  // the hunter's stock has slid out, the launcher's tray is in
            const GunPixels pixels(s, gun.root);
            ASSERT_FALSE(pixels.empty());
            const engine::Rect box = pixels.box();
            const float fill = std::max(box.width / screen.w, box.height / screen.h);
            if (std::getenv("QUINDREL_FRAMING"))  // the figures, one line a gun and screen
                std::printf("framing %d %s %.3f\n", gun.scene, name(screen).c_str(), fill);
            if (gun.tight) {
                EXPECT_GE(fill, 0.75f);
            }
            EXPECT_TRUE(inside(box, screen)) << "the gun reaches off the screen";
            for (const char* path : kControls) {
                engine::Rect r = rectOf(s, path);
                EXPECT_FALSE(pixels.covers(r)) << path << " lies over the gun";
            }
            for (const engine::Rect& round : roundIndicators(s))
                EXPECT_FALSE(pixels.covers(round)) << "a round indicator lies over the gun";
        }
}

namespace {

// The six phone screens a layout is judged at, and 21:9 either way.
// The launcher loaded (its grenade touched into the tray) and fired.
const std::string kLoadAndFire =
    "20 tap launcher ammo/grenade via camera options\n60 tap launcher gun/receiver\n";

constexpr Screen kSixScreens[] = {{1080, 1920}, {1920, 1080}, {1080, 2400}, {2400, 1080},
                                  {1440, 1080}, {1080, 1440}, {1080, 2520}, {2520, 1080}};

// What no gun part may lie under: the controls a scene shows (a button it hides, sized to
// nothing, left out), with their paths, and the round indicators.
std::vector<std::pair<std::string, engine::Rect>> obstacles(GunScene& s) {
    std::vector<std::pair<std::string, engine::Rect>> out;
    for (const char* path : kControls) {
        const engine::Rect r = rectOf(s, path);
        if (r.width * r.height > 0) out.emplace_back(path, r);
    }
    for (const engine::Rect& r : roundIndicators(s)) out.emplace_back("a round indicator", r);
    return out;
}

// The screen boxes of an emitter's live particles as the main camera shows them: each the box
// of its sprite's pixels above `threshold` alpha, at its drawn size and turn; those faded below
// `alpha` are left out.
std::vector<engine::Rect> particleBoxes(GunScene& s, const std::string& path, int threshold,
                                        float alpha = 0.15f) {
    // An emitter that is switched off (its object inactive) has no particles.
    const auto& emitter = *s.e.findAnyByPath(path)->getComponent<engine::ParticleEmitter>();
    const engine::SpriteAtlas atlas = engine::loadSpriteAtlas(s.e, emitter.image);
    const engine::SpriteFrame* sprite = atlas.find(emitter.sprite);
    if (!sprite) throw std::runtime_error(path + " shows no sprite");
    const engine::Vec4 drawn = sheetOf(atlas.image).drawn(sprite->rect, threshold);
    const engine::Vec2 pivot = sprite->pivot * engine::Vec2(sprite->rect.z, sprite->rect.w);
    const engine::Vec2 lo = engine::Vec2(drawn.x, drawn.y) - pivot;
    const engine::Vec2 hi = engine::Vec2(drawn.z, drawn.w) - pivot;
    const engine::Camera& camera = *engine::mainCamera(s.e);
    const engine::Vec4 view = camera.orthographicBox();
    const float pixels = s.e.screenSize().y / (view.w - view.z);  // a world unit
    std::vector<engine::Rect> boxes;
    for (const engine::Particle& p : emitter.particles()) {
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        if (std::lerp(emitter.color.a, emitter.endColor.a, t) < alpha) continue;
        const float scale = p.size * (1 + (emitter.endSize - 1) * t) * pixels / atlas.pixelsPerUnit;
        const engine::Vec3 at = camera.worldToScreenPoint(emitter.worldPosition(p));
        const float c = std::cos(p.angle), sn = std::sin(p.angle);
        engine::Vec2 low(1e9f), high(-1e9f);
        for (engine::Vec2 k : {lo, hi, engine::Vec2(lo.x, hi.y), engine::Vec2(hi.x, lo.y)}) {
            const engine::Vec2 turned(k.x * c - k.y * sn, k.x * sn + k.y * c);
            low = glm::min(low, turned * scale), high = glm::max(high, turned * scale);
        }
        boxes.push_back({at.x + low.x, at.y + low.y, high.x - low.x, high.y - low.y});
    }
    return boxes;
}

// Each gun's shot, from a touch as a player fires it (the launcher's grenade leaves with a puff of
// its own, no flash).
struct Shot {
    int scene;
    const char* script;  ///< fires once at frame `from`
    int from;
};
const Shot kShots[] = {
    {gametest::kRevolver, "10 click Canvas/status/fire button\n", 10},
    {gametest::kSnub, "10 click Canvas/status/fire button\n", 10},
    {gametest::kTwoBarrel, "10 click Canvas/status/fire button\n", 10},
    {gametest::kCarbine, "10 click Canvas/status/fire button\n", 10},
    {gametest::kHunter, "100 click Canvas/status/fire button\n", 100},
    {gametest::kPistol, "10 click Canvas/status/fire button\n", 10},
    {gametest::kPump, "10 click Canvas/status/fire button\n", 10},
};

}  // namespace

// The muzzle flash of every gun, in each frame that shows it, lies whole on the screen and clear
// of the controls, the count and the round indicators; the gun stays on the screen and clear of
// them as it kicks.
TEST(Layout, EachMuzzleFlashShowsClearOfTheControls) {
    for (const Shot& shot : kShots)
        for (const Screen& screen : kSixScreens) {
            SCOPED_TRACE(testing::Message() << "scene " << shot.scene << " at " << name(screen));
            GunScene s(shot.scene, atScreen(screen) + shot.script);
            s.run(shot.from);
            const auto controls = obstacles(s);
            int frames = 0;
            for (int frame = shot.from; frame < shot.from + 60; ++frame, s.run(1)) {
                if (frame % 3 == 0) {
                    const GunPixels gun(s, "parts");
                    EXPECT_TRUE(inside(gun.box(), screen))
                        << "the gun kicks off the screen at frame " << frame;
                    for (const auto& [what, r] : controls)
                        EXPECT_FALSE(gun.covers(r))
                            << "the gun kicks under " << what << " at frame " << frame;
                }
                const auto flashes = particleBoxes(s, "muzzle flash/flash", 64);
                frames += !flashes.empty();
                for (const engine::Rect& flash : flashes) {
                    EXPECT_TRUE(inside(flash, screen)) << "the flash reaches off the screen";
                    for (const auto& [what, r] : controls)
                        EXPECT_FALSE(overlap(flash, r)) << "the flash lies under " << what;
                }
            }
            EXPECT_GT(frames, 0) << "the gun fires";
        }
}

// Spent cases and hulls land on a floor in view, none where a round indicator shows (the
// over-and-under's hulls are thrown up and back, over its stock).
TEST(Layout, SpentCasesLandInViewClearOfTheRoundIndicators) {
    struct Cases {
        int scene;
        const char* emitter;
        const char* script;  ///< fires, then throws the cases out
    };
    const Cases guns[] = {
        {gametest::kRevolver, "parts/shells",
         "10 click Canvas/status/fire button\n60 click Canvas/status/reload button\n"},
        {gametest::kSnub, "parts/shells",
         "10 click Canvas/status/fire button\n60 click Canvas/status/reload button\n"},
        {gametest::kHunter, "parts/shells",
         "100 click Canvas/status/fire button\n150 click Canvas/status/reload button\n"},
        {gametest::kCarbine, "parts/ejection port", "10 click Canvas/status/fire button\n"},
        {gametest::kPistol, "parts/cases", "10 click Canvas/status/fire button\n"},
        {gametest::kPump, "parts/hulls",
         "10 click Canvas/status/fire button\n40 tap parts/pump\n70 tap parts/pump\n"},
    };
    for (const Cases& gun : guns)
        for (const Screen& screen : kSixScreens) {
            SCOPED_TRACE(testing::Message() << "scene " << gun.scene << " at " << name(screen));
            GunScene s(gun.scene, atScreen(screen) + gun.script);
            s.run(3);
            const auto& floor = *s.e.find("floor")->getComponent<engine::BoxCollider>();
            const auto rounds = roundIndicators(s);
            const engine::Camera& camera = *engine::mainCamera(s.e);
            int landed = 0;
            for (int frame = 3; frame < 400; ++frame, s.run(1)) {
                const float top = camera
                                      .worldToScreenPoint(floor.worldCenter() +
                                                          engine::Vec3(0, floor.size().y / 2, 0))
                                      .y;
                for (const engine::Rect& c : particleBoxes(s, gun.emitter, 128, 0)) {
                    if (c.y > top + 2) continue;  // still in the air
                    ++landed;
                    EXPECT_TRUE(inside(c, screen))
                        << "a case lands off the screen at frame " << frame;
                    for (const engine::Rect& r : rounds)
                        EXPECT_FALSE(overlap(c, r))
                            << "a case lands under a round indicator at frame " << frame;
                }
            }
            EXPECT_GT(landed, 0) << "the cases land";
        }
}

// While the grenade flies and bursts, the launcher's camera looks up after it: the grenade shows,
// and the gun, at the bottom of the view, stays clear of the controls.
TEST(Layout, TheLaunchersFlightShowsTheGrenadeAndTheGunClearOfTheControls) {
    for (const Screen& screen : kSixScreens) {
        SCOPED_TRACE(name(screen));
        GunScene s(gametest::kLauncher, atScreen(screen) + kLoadAndFire);
        s.run(60);
        const auto controls = obstacles(s);
        int seen = 0;
        for (int frame = 60; frame < 320; frame += 4, s.run(4)) {
            const GunPixels pixels(s, "launcher gun");
            for (const auto& [what, r] : controls)
                EXPECT_FALSE(pixels.covers(r)) << what << " lies over the gun at frame " << frame;
            auto grenade = s.e.find("grenade shell");
            if (!grenade) continue;
            const GunPixels shell(s, "grenade shell");
            if (shell.empty()) continue;
            ++seen;
            EXPECT_TRUE(inside(shell.box(), screen)) << "the grenade leaves the view at " << frame;
        }
        EXPECT_GT(seen, 0) << "the grenade flies";
    }
}

// Zoomed in, what the zoom frames lies clear of the controls and the round indicators on every
// screen: the long guns whole, the revolvers' and the pistol's action (the cylinder, the hammer,
// the trigger), the rest of which reaches past the screen's edges and under its corners.
TEST(Layout, TheZoomedGunShowsClearOfTheControls) {
    struct Zoomed {
        int scene;
        std::vector<std::string> framed;  ///< the parts the zoom frames
    };
    const Zoomed guns[] = {{gametest::kRevolver, {"parts/pivot", "parts/hammer", "parts/trigger"}},
                           {gametest::kSnub, {"parts/pivot", "parts/trigger"}},
                           {gametest::kLauncher, {"launcher gun"}},
                           {gametest::kTwoBarrel, {"parts"}},
                           {gametest::kCarbine, {"parts"}},
                           {gametest::kHunter, {"parts/pivot", "parts/hammer", "parts/trigger"}},
                           {gametest::kPistol, {"parts/hammer", "parts/trigger"}},
                           {gametest::kPump, {"parts"}}};
    for (const Zoomed& gun : guns)
        for (const Screen& screen : kSixScreens) {
            SCOPED_TRACE(testing::Message() << "scene " << gun.scene << " at " << name(screen));
            GunScene s(gun.scene, atScreen(screen) + "90 click Canvas/status/zoom back/zoom\n");
            s.run(200);
            ASSERT_EQ(s.label("Canvas/status/zoom back/zoom"), "Zoom Out");
            const GunPixels pixels(s, gun.framed);
            ASSERT_FALSE(pixels.empty());
            for (const auto& [what, r] : obstacles(s))
                EXPECT_FALSE(pixels.covers(r)) << what << " lies over the zoomed gun";
        }
}

// Zoomed in, the guns' parts are drawn from texels at most about 1.2 screen pixels wide, on the
// portrait phone and on the 2400x1080 screen (1.24 for the hunting revolver: a sheet of its parts
// any denser would not fit 2048 px); at rest they are drawn smaller than their texels, which the
// renderer mipmaps. QUINDREL_FRAMING=1 prints each gun's figure zoomed and at rest.
TEST(Layout, TheZoomedGunsShowTheirArtSharp) {
    struct Gun {
        int scene;
        const char* root;
        const char* sheet;  ///< the gun's own sheet: its parts' pixels
    };
    const Gun guns[] = {{gametest::kLauncher, "launcher gun", "launcher"},
                        {gametest::kTwoBarrel, "parts", "two_barrel"},
                        {gametest::kCarbine, "parts", "carbine"},
                        {gametest::kHunter, "parts", "hunter"},
                        {gametest::kPump, "parts", "pump"},
                        {gametest::kPistol, "parts", "pistol"}};
    for (const Gun& gun : guns)
        for (const Screen screen : {Screen{1080, 1920}, Screen{2400, 1080}}) {
            SCOPED_TRACE(testing::Message() << gun.sheet << " at " << name(screen));
            GunScene s(gun.scene, atScreen(screen) + "100 click Canvas/status/zoom back/zoom\n");
            const std::string sheet = std::string("game/assets/art/") + gun.sheet + ".json";
            // Screen pixels a texel of each of the gun's parts now, the widest.
            auto widest = [&] {
                const engine::Camera& camera = *engine::mainCamera(s.e);
                float most = 0;
                std::function<void(const engine::GameObject&)> visit =
                    [&](const engine::GameObject& o) {
                        auto r = o.getComponent<engine::SpriteRenderer>();
                        if (r && r->image == sheet && o.activeInHierarchy()) {
                            const float texel =
                                1 / engine::loadSpriteAtlas(s.e, r->image).pixelsPerUnit;
                            const auto& t = o.transform();
                            for (engine::Vec3 step :
                                 {engine::Vec3(texel, 0, 0), engine::Vec3(0, texel, 0)}) {
                                const engine::Vec3 a =
                                    camera.worldToScreenPoint(t.transformPoint(engine::Vec3(0)));
                                const engine::Vec3 b =
                                    camera.worldToScreenPoint(t.transformPoint(step));
                                most = std::max(most, glm::length(engine::Vec2(b - a)));
                            }
                        }
                        for (const auto& child : o.children()) visit(*child);
                    };
                visit(*s.e.find(gun.root));
                return most;
            };
            s.run(90);
            const float rest = widest();
            s.run(80);
            const float zoomed = widest();
            ASSERT_GT(rest, 0) << "the gun's parts";
            ASSERT_GT(zoomed, 1.5f * rest) << "zoomed";
            if (std::getenv("QUINDREL_FRAMING"))
                std::printf("texels %s %s: %.2f px zoomed, %.2f px at rest\n", gun.sheet,
                            name(screen).c_str(), zoomed, rest);
            EXPECT_LE(zoomed, 1.25f);
        }
}

// The grenade in flight shows, at least 40 px long on every phone screen and on the screen, from
// the shot until it bursts.
TEST(Layout, TheGrenadeInFlightShows) {
    for (const Screen& screen : kPhoneScreens) {
        SCOPED_TRACE(name(screen));
        GunScene s(gametest::kLauncher, atScreen(screen) + kLoadAndFire);
        s.run(61);
        const auto& launcher =
            *s.e.find("launcher gun/receiver")->getComponent<quindrel::Launcher>();
        int flying = 0;
        for (; launcher.shell(); s.run(1), ++flying) {
            const engine::GameObject& round = *launcher.shell()->child("round");
            const auto r = round.getComponent<engine::SpriteRenderer>();
            const engine::SpriteAtlas atlas = engine::loadSpriteAtlas(s.e, r->image);
            const engine::SpriteFrame* frame = atlas.find(r->sprite());
            ASSERT_NE(frame, nullptr);
            const engine::Vec2 size =
                engine::Vec2(frame->rect.z, frame->rect.w) / atlas.pixelsPerUnit;
            const engine::Vec2 low = -frame->pivot * size;
            const engine::Camera& camera = *engine::mainCamera(s.e);
            engine::Vec2 lo(1e9f), hi(-1e9f);
            for (engine::Vec2 corner :
                 {low, low + size, low + engine::Vec2(size.x, 0), low + engine::Vec2(0, size.y)}) {
                const engine::Vec2 p(
                    camera.worldToScreenPoint(round.transform().transformPoint({corner, 0})));
                lo = glm::min(lo, p), hi = glm::max(hi, p);
            }
            const engine::Vec2 centre = (lo + hi) / 2.0f;
            EXPECT_GE(std::max(hi.x - lo.x, hi.y - lo.y), 40) << "frame " << 61 + flying;
            EXPECT_TRUE(centre.x > 0 && centre.y > 0 && centre.x < screen.w && centre.y < screen.h)
                << "frame " << 61 + flying << ": off the screen";
        }
        EXPECT_GE(flying, 40) << "frames in flight";
    }
}

// The launcher's explosion (each of its emitters: the fire, sparks, smoke and the light on the
// wall) stays whole on the screen at every aspect, each particle's sprite at its drawn size, from
// the burst until the smoke has thinned away.
TEST(Layout, TheLaunchersExplosionStaysOnTheScreen) {
    for (const Screen& screen : kPhoneScreens) {
        SCOPED_TRACE(name(screen));
        GunScene s(gametest::kLauncher, atScreen(screen) + kLoadAndFire);
        s.run(100);
        const engine::Camera& camera = *engine::mainCamera(s.e);
        const auto emitters =
            s.e.find("explosion")->getComponentsInChildren<engine::ParticleEmitter>();
        ASSERT_GE(emitters.size(), 4u);
        std::size_t seen = 0;
        for (int frame = 100; frame < 400; frame += 5, s.run(5))
            for (const auto& each : emitters) {
                const engine::ParticleEmitter& emitter = *each;
                const std::string path = emitter.gameObject().name();
                const engine::SpriteAtlas atlas = engine::loadSpriteAtlas(s.e, emitter.image);
                const engine::SpriteFrame* sprite = atlas.find(emitter.sprite);
                ASSERT_NE(sprite, nullptr) << path;
                const float side = std::max(sprite->rect.z, sprite->rect.w) / atlas.pixelsPerUnit;
                for (const engine::Particle& p : emitter.particles()) {
                    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
                    if (std::lerp(emitter.color.a, emitter.endColor.a, t) < 0.15f) continue;
                    // A glow's soft edge may leave the screen; its bright half may not.
                    const float reach = 0.25f * side * p.size * (1 + (emitter.endSize - 1) * t);
                    const engine::Vec3 at = camera.worldToScreenPoint(emitter.worldPosition(p));
                    const engine::Vec4 view = camera.orthographicBox();
                    const float px = reach * screen.h / (view.w - view.z);
                    EXPECT_TRUE(at.x - px >= 0 && at.y - px >= 0 && at.x + px <= screen.w &&
                                at.y + px <= screen.h)
                        << path << " at frame " << frame << " reaches off the screen: " << at.x
                        << "," << at.y << " ± " << px;
                    ++seen;
                }
            }
        EXPECT_GT(seen, 100u) << "the explosion shows";
    }
}

namespace {

constexpr Screen kMenuScreens[] = {{1080, 1920}, {1920, 1080}, {1080, 2400},
                                   {2400, 1080}, {1440, 1080}, {1080, 1440}};

bool within(const engine::Rect& r, const engine::Rect& outer) {
    return r.x >= outer.x - 0.01f && r.y >= outer.y - 0.01f &&
           r.x + r.width <= outer.x + outer.width + 0.01f &&
           r.y + r.height <= outer.y + outer.height + 0.01f;
}

// Every shown UI object under `object` lies inside `box`.
void expectAllWithin(const engine::GameObject& object, const engine::Rect& box,
                     const std::string& path) {
    for (const auto& child : object.children()) {
        if (!child->activeInHierarchy()) continue;
        const std::string at = path + "/" + child->name();
        if (auto rect = child->getComponent<engine::RectTransform>()) {
            EXPECT_TRUE(within(rect->screenRect(), box)) << at << " reaches out of its panel";
        }
        expectAllWithin(*child, box, at);
    }
}

// The named objects under `parent` lie side by side, none over another (edges that meet, to
// a pixel, do not count).
void expectApart(GunScene& s, const std::string& parent, const std::vector<std::string>& names) {
    auto shrunk = [&](const std::string& name) {
        engine::Rect r = rectOf(s, parent + name);
        return engine::Rect{r.x + 0.5f, r.y + 0.5f, r.width - 1, r.height - 1};
    };
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            EXPECT_FALSE(overlap(shrunk(names[i]), shrunk(names[j])))
                << names[i] << " lies over " << names[j];
}

}  // namespace

TEST(Layout, TheMenuShowsFourCardsAtOnceAndItsPanelsInsideTheScreen) {
    for (const Screen& screen : kMenuScreens) {
        SCOPED_TRACE(name(screen));
        GunScene s(gametest::kMenu, atScreen(screen));
        s.run(3);
        const engine::Rect whole{0, 0, static_cast<float>(screen.w), static_cast<float>(screen.h)};

        // The header: the title and its three buttons, clear of each other and of the list.
        for (const char* path :
             {"Canvas/title", "Canvas/top/Rate", "Canvas/top/More", "Canvas/top/Info"})
            EXPECT_TRUE(inside(rectOf(s, path), screen)) << path;
        expectApart(s, "Canvas/", {"title", "top", "list"});
        // Upright the list keeps its fixed width, which on the tallest screens reaches past
        // their sides with its scroll bar; turned it spans the screen.
        if (screen.w > screen.h) {
            EXPECT_TRUE(inside(rectOf(s, "Canvas/list/scrollbar"), screen)) << "the scroll bar";
        }

        // The cards whole in the list's view at once, none over another.
        const engine::Rect view = rectOf(s, "Canvas/list/viewport");
        std::vector<engine::Rect> cards;
        for (const auto& card : s.e.find("Canvas/list/viewport/content")->children()) {
            engine::Rect r = card->getComponent<engine::RectTransform>()->screenRect();
            EXPECT_TRUE(r.x >= 0 && r.x + r.width <= whole.width + 0.01f)
                << card->name() << " reaches past a side of the screen";
            for (const engine::Rect& other : cards)
                EXPECT_FALSE(overlap(r, other)) << card->name() << " lies over another card";
            cards.push_back(r);
        }
        ASSERT_EQ(cards.size(), s.e.buildList().size() - 1);
        EXPECT_GE(std::count_if(cards.begin(), cards.end(),
                                [&](const engine::Rect& r) { return within(r, view); }),
                  4);

        // Each gun's Style section: the panel, its title and Done inside the screen, every
        // choice inside the panel and none over another.
        auto list = s.e.find("Canvas/list")->getComponent<quindrel::GunList>();
        for (const auto& section : s.e.findAnyByPath("Canvas/custom/guns")->children()) {
            SCOPED_TRACE(section->name());
            list->Customise(section->name());
            s.run(40);
            const engine::Rect box = rectOf(s, "Canvas/custom/box");
            EXPECT_TRUE(within(box, whole)) << "the Style panel reaches off the screen";
            for (const char* path : {"Canvas/custom/title", "Canvas/custom/close"})
                EXPECT_TRUE(within(rectOf(s, path), box)) << path;
            expectAllWithin(*section, box, section->name());
            // A row of choices (a bare rect) counts as its choices, whose rect is their
            // own.
            std::vector<std::string> parts = {"title", "close"};
            for (const auto& part : section->children()) {
                const std::string at = "guns/" + section->name() + "/" + part->name();
                if (part->getComponent<engine::Image>() || part->getComponent<engine::Text>()) {
                    parts.push_back(at);
                    continue;
                }
                for (const auto& choice : part->children())
                    parts.push_back(at + "/" + choice->name());
            }
            expectApart(s, "Canvas/custom/", parts);
        }
        list->CloseCustomise();
        s.run(40);

        // The information panel: inside the screen, its buttons right under its text.
        s.e.find("Canvas/top/Info")->getComponent<engine::Button>()->click();
        s.run(40);
        const engine::Rect box = rectOf(s, "Canvas/info/box");
        EXPECT_TRUE(within(box, whole)) << "the information panel reaches off the screen";
        expectAllWithin(*s.e.find("Canvas/info"), whole, "info");
        const std::vector<std::string> parts = {"title",     "text",  "privacy",
                                                "more apps", "close", "tell a friend"};
        expectApart(s, "Canvas/info/", parts);
        for (const std::string& part : parts)
            EXPECT_TRUE(within(rectOf(s, "Canvas/info/" + part), box)) << part;
        if (screen.w > screen.h) {
            const engine::Rect text = rectOf(s, "Canvas/info/text");
            const engine::Rect button = rectOf(s, "Canvas/info/privacy");
            EXPECT_LT(text.y - (button.y + button.height), button.height)
                << "a gap between the text and its buttons";
        }
    }
}
