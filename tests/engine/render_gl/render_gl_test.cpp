#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/effects/camera_blur.hpp"
#include "engine/effects/particle_emitter.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render_gl/gl_frame_damage.hpp"
#include "engine/render_gl/gl_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr int kWindowSide = 640;
// A 9:16 screen: with an orthographic size of 5 the view is 5.625 x 10 units, 16 px a unit.
constexpr int kW = 90, kH = 160;

// One window and GL ES 2 context for the whole binary.
class GlWindow {
  public:
    static GlWindow& get() {
        static GlWindow w;
        return w;
    }
    bool ok() const { return context_ != nullptr; }
    const std::string& failure() const { return failure_; }

  private:
    GlWindow() {
        bool chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
        bool offscreen = !chosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
        if (offscreen) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        open();
        // A display that is named but does not answer: draw offscreen instead.
        if (!context_ && !chosen && !offscreen) {
            SDL_Quit();
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            open();
        }
    }
    void open() {
        SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            failure_ = std::string("SDL video does not start: ") + SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window_ = SDL_CreateWindow("render test", 0, 0, kWindowSide, kWindowSide,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) {
            failure_ = std::string("no window: ") + SDL_GetError();
            return;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            failure_ = std::string("no GL ES 2 context: ") + SDL_GetError();
            SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
    }
    // The window and context last as long as the process: shutting SDL down would unload the
    // GL driver before the leak check of sanitized builds, whose stacks then lose their names.
    ~GlWindow() = default;

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::string failure_;
};

struct Rgb {
    int r, g, b;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

::testing::AssertionResult near(Rgb got, Rgb want, int tolerance = 6) {
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got << ", want " << want;
}

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255},
    kBlack{0, 0, 0}, kYellow{255, 255, 0}, kMagenta{255, 0, 255};

// Pixels from the bottom left, as screen points count.
Rgb pixel(const RgbImage& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return {-1, -1, -1};
    std::size_t at = (static_cast<std::size_t>(image.height - 1 - y) * image.width + x) * 3;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

Rgb pixel(const RgbImage& image, Vec2 screen) {
    return pixel(image, static_cast<int>(std::floor(screen.x)),
                 static_cast<int>(std::floor(screen.y)));
}

void writePng(const fs::path& file, int w, int h, const std::vector<Rgb>& rowsTopFirst,
              int alpha = 255) {
    std::vector<unsigned char> rgba;
    for (const Rgb& c : rowsTopFirst) {
        rgba.push_back(static_cast<unsigned char>(c.r));
        rgba.push_back(static_cast<unsigned char>(c.g));
        rgba.push_back(static_cast<unsigned char>(c.b));
        rgba.push_back(static_cast<unsigned char>(alpha));
    }
    ASSERT_TRUE(stbi_write_png(file.c_str(), w, h, 4, rgba.data(), w * 4)) << file;
}

void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

class RenderGl : public ::testing::Test {
  protected:
    static fs::path& folder() {
        static fs::path f;
        return f;
    }

    // The fixture images: an atlas 12 x 8 whose bottom half is red | green | white and whose
    // top half is blue, a plain 100 x 100 yellow image, and an atlas whose image is missing.
    static void SetUpTestSuite() {
        folder() = fs::temp_directory_path() / ("quindrel_render_gl_" + std::to_string(getpid()));
        fs::create_directories(folder());
        std::vector<Rgb> atlas;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x)
                atlas.push_back(y < 4 ? kBlue : x < 4 ? kRed : x < 8 ? kGreen : kWhite);
        writePng(folder() / "atlas.png", 12, 8, atlas);
        writeText(folder() / "atlas.json", R"({"image": "atlas.png", "pixelsPerUnit": 4,
            "sprites": {"red": {"rect": [0, 0, 4, 4]}, "green": {"rect": [4, 0, 4, 4]},
                        "white": {"rect": [8, 0, 4, 4]}, "top": {"rect": [0, 4, 4, 4]},
                        "red green": {"rect": [0, 0, 8, 4], "pivot": [0.25, 0.5]},
                        "corner": {"rect": [4, 0, 4, 4], "pivot": [0, 0]}}})");
        writePng(folder() / "plain.png", 100, 100, std::vector<Rgb>(100 * 100, kYellow));
        writeText(folder() / "lost.json", R"({"image": "nothere.png", "pixelsPerUnit": 4,
            "sprites": {"s": {"rect": [0, 0, 4, 4]}}})");
        // 8 x 4: an opaque white square, then a square whose left half is clear and whose right
        // half is opaque green.
        std::vector<unsigned char> glass;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool clear = x == 4 || x == 5;
                const unsigned char texel[4] = {static_cast<unsigned char>(x < 4 ? 255 : 0), 255,
                                                static_cast<unsigned char>(x < 4 ? 255 : 0),
                                                static_cast<unsigned char>(clear ? 0 : 255)};
                glass.insert(glass.end(), texel, texel + 4);
            }
        ASSERT_TRUE(stbi_write_png((folder() / "glass.png").c_str(), 8, 4, 4, glass.data(), 32));
        writeText(folder() / "glass.json", R"({"image": "glass.png", "pixelsPerUnit": 4,
            "sprites": {"solid": {"rect": [0, 0, 4, 4]}, "holed": {"rect": [4, 0, 4, 4]}}})");
        // Columns one pixel wide, black and white by turns, on a sheet whose sides are powers of
        // two and on one whose sides are not.
        for (int side : {256, 250}) {
            std::vector<Rgb> stripes;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) stripes.push_back(x % 2 ? kWhite : kBlack);
            writePng(folder() / ("stripes" + std::to_string(side) + ".png"), side, side, stripes);
        }
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(folder(), ec);
    }

    void SetUp() override {
        if (!GlWindow::get().ok()) GTEST_SKIP() << GlWindow::get().failure();
        e.setAssetRoot(folder().string());
        e.setScreenSize(Vec2(kW, kH));
        e.setLogOutput(&log);
        renderer = std::make_unique<GlRenderer>(e);
    }

    Camera& camera(const std::string& name, Vec3 at, Color background = {0, 0, 0, 1}) {
        GameObject& o = e.createObject(name);
        o.setTag("MainCamera");
        o.transform().setPosition(at);
        Camera& c = o.addComponent<Camera>();
        c.orthographic = true;
        c.orthographicSize = 5;
        c.backgroundColor = background;
        return c;
    }

    SpriteRenderer& sprite(const std::string& name, const std::string& spriteName, Vec3 at,
                           int order = 0, const std::string& image = "atlas.json") {
        GameObject& o = e.createObject(name);
        o.transform().setPosition(at);
        auto& r = o.addComponent<SpriteRenderer>();
        r.image = image;
        r.setSprite(spriteName);
        r.sortingOrder = order;
        return r;
    }

    Canvas& canvas(const std::string& name, int order = 0) {
        auto& c = e.createObject(name).addComponent<Canvas>();
        c.setScaleMode(Canvas::ScaleMode::ConstantPixelSize);
        c.setSortingOrder(order);
        return c;
    }

    // A rect placed from its bottom left, in screen pixels (the canvas is 1:1).
    GameObject& rect(GameObject& parent, const std::string& name, Vec2 at, Vec2 size) {
        GameObject& o = e.createObject(name, &parent);
        auto& r = o.addComponent<RectTransform>();
        r.setAnchorMin(Vec2(0, 0));
        r.setAnchorMax(Vec2(0, 0));
        r.setPivot(Vec2(0, 0));
        r.setAnchoredPosition(at);
        r.setSizeDelta(size);
        return o;
    }

    Image& image(GameObject& o, Color color, const std::string& file = "",
                 const std::string& spriteName = "") {
        auto& i = o.addComponent<Image>();
        i.setColor(color);
        i.setImage(file);
        i.setSprite(spriteName);
        return i;
    }

    RgbImage frame(int w = kW, int h = kH) {
        e.frame(1.0 / 60);
        renderer->draw(w, h);
        return renderer->readPixels(w, h);
    }

    int logLinesWith(const std::string& what) const {
        std::istringstream in(log.str());
        int n = 0;
        for (std::string line; std::getline(in, line);)
            if (line.find(what) != std::string::npos) ++n;
        return n;
    }

    Engine e;
    std::ostringstream log;
    std::unique_ptr<GlRenderer> renderer;
};

// The sprite's pixels lie where the camera maths puts its corners, whatever the screen's shape,
// the camera's kind and place, and the object's turn and scale.
TEST_F(RenderGl, SpriteShowsWhereTheCameraPutsIt) {
    struct Case {
        const char* name;
        int w, h;
        bool orthographic;
        Vec3 cameraAt, spriteAt;
        float turn, scale;
    };
    const Case cases[] = {
        {"portrait", 90, 160, true, {0, 0, -10}, {1, 2, 0}, 0, 1},
        {"landscape", 160, 90, true, {0, 0, -10}, {-2, 1, 0}, 0, 1},
        {"moved camera, turned and scaled sprite",
         90,
         160,
         true,
         {3, -1, -10},
         {3.5f, -2, 0},
         30,
         2},
        {"perspective", 90, 160, false, {0, 0, -10}, {1, 1, 0}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.setScreenSize(Vec2(c.w, c.h));
        Camera& cam = camera(std::string("camera ") + c.name, c.cameraAt, {0, 0, 1, 1});
        cam.orthographic = c.orthographic;
        SpriteRenderer& s = sprite(std::string("sprite ") + c.name, "red", c.spriteAt);
        s.gameObject().transform().setLocalRotation(eulerToQuat(Vec3(0, 0, c.turn)));
        s.gameObject().transform().setLocalScale(Vec3(c.scale));
        RgbImage img = frame(c.w, c.h);
        const Mat4& m = s.gameObject().transform().localToWorld();
        auto at = [&](float x, float y) {
            return Vec2(cam.worldToScreenPoint(Vec3(m * Vec4(x, y, 0, 1))));
        };
        EXPECT_TRUE(near(pixel(img, at(0, 0)), kRed));
        // The sprite is 1 x 1 units about its centre.
        for (Vec2 p :
             {Vec2(0.35f, 0.35f), Vec2(-0.35f, 0.35f), Vec2(0.35f, -0.35f), Vec2(-0.35f, -0.35f)})
            EXPECT_TRUE(near(pixel(img, at(p.x, p.y)), kRed)) << p.x << ", " << p.y;
        for (Vec2 p : {Vec2(0.65f, 0), Vec2(-0.65f, 0), Vec2(0, 0.65f), Vec2(0, -0.65f)})
            EXPECT_TRUE(near(pixel(img, at(p.x, p.y)), kBlue)) << p.x << ", " << p.y;
        e.destroy(cam.gameObject());
        e.destroy(s.gameObject());
    }
}

// Atlas rects count from the image's bottom; a sprite's pivot sits on its object; flipping
// mirrors it about the pivot; a plain image is a whole sprite of 100 pixels a unit.
TEST_F(RenderGl, AtlasRectsPivotsFlipsAndPlainImages) {
    Camera& cam = camera("camera", {0, 0, -10});
    sprite("top", "top", {-1.5f, 3, 0});
    sprite("corner", "corner", {1, 3, 0});
    SpriteRenderer& flipped = sprite("flipped", "red green", {0, 0, 0});
    flipped.flipX = true;
    sprite("plain", "", {0, -3, 0}, 0, "plain.png");
    RgbImage img = frame();
    auto at = [&](Vec3 world) { return Vec2(cam.worldToScreenPoint(world)); };
    EXPECT_TRUE(near(pixel(img, at({-1.5f, 3, 0})), kBlue));
    // The corner sprite's bottom left is on its object.
    EXPECT_TRUE(near(pixel(img, at({1.3f, 3.3f, 0})), kGreen));
    EXPECT_TRUE(near(pixel(img, at({0.7f, 3.3f, 0})), kBlack));
    EXPECT_TRUE(near(pixel(img, at({1.3f, 2.7f, 0})), kBlack));
    // 2 x 1 units, red on the left of a pivot at a quarter: flipped, red is right of the pivot
    // and green reaches 1.5 units to the left.
    EXPECT_TRUE(near(pixel(img, at({0.25f, 0, 0})), kRed));
    EXPECT_TRUE(near(pixel(img, at({-1.2f, 0, 0})), kGreen));
    EXPECT_TRUE(near(pixel(img, at({0.7f, 0, 0})), kBlack));
    EXPECT_TRUE(near(pixel(img, at({0.35f, -3.35f, 0})), kYellow));
    EXPECT_TRUE(near(pixel(img, at({0.65f, -3, 0})), kBlack));
}

// Higher sorting orders cover lower ones whatever the scene order; equal orders go by scene
// order; colours tint.
TEST_F(RenderGl, SortingOrderThenSceneOrder) {
    Camera& cam = camera("camera", {0, 0, -10});
    sprite("over", "red", {0, 2, 0}, 1);
    sprite("under", "green", {0.3f, 2, 0}, 0);
    sprite("first", "red", {0, -2, 0}, 5);
    sprite("second", "green", {0.3f, -2, 0}, 5);
    sprite("tinted", "white", {-1.5f, 0, 0}).color = {0, 0, 1, 1};
    RgbImage img = frame();
    auto at = [&](Vec3 world) { return Vec2(cam.worldToScreenPoint(world)); };
    EXPECT_TRUE(near(pixel(img, at({0.2f, 2, 0})), kRed));
    EXPECT_TRUE(near(pixel(img, at({0.7f, 2, 0})), kGreen));
    EXPECT_TRUE(near(pixel(img, at({0.2f, -2, 0})), kGreen));
    EXPECT_TRUE(near(pixel(img, at({-0.3f, -2, 0})), kRed));
    EXPECT_TRUE(near(pixel(img, at({-1.5f, 0, 0})), kBlue));
}

// Sprites whose texels are all opaque are written over what is drawn, keeping their tint and
// fading when their colour does; a sprite with clear texels shows what lies under them, in the
// world and in the UI alike.
TEST_F(RenderGl, OpaqueAndClearTexelsCoverAsTheyShould) {
    Camera& cam = camera("camera", {0, 0, -10}, {0, 0, 1, 1});
    sprite("holed", "holed", {0, 2, 0}, 0, "glass.json");
    sprite("plain", "solid", {0, -2, 0}, 0, "glass.json");
    sprite("tinted", "solid", {-1.5f, 0, 0}, 0, "glass.json").color = {1, 0, 0, 1};
    sprite("faded", "solid", {1.5f, 0, 0}, 0, "glass.json").color = {1, 1, 1, 0.5f};
    Canvas& ui = canvas("ui");
    image(rect(ui.gameObject(), "under", {4, 4}, {32, 16}), {1, 0, 0, 1});
    image(rect(ui.gameObject(), "over", {4, 4}, {32, 16}), {1, 1, 1, 1}, "glass.json", "holed");

    RgbImage img = frame();
    auto at = [&](Vec3 world) { return Vec2(cam.worldToScreenPoint(world)); };
    EXPECT_TRUE(near(pixel(img, at({-0.3f, 2, 0})), kBlue));
    EXPECT_TRUE(near(pixel(img, at({0.3f, 2, 0})), kGreen));
    EXPECT_TRUE(near(pixel(img, at({0, -2, 0})), kWhite));
    EXPECT_TRUE(near(pixel(img, at({-1.5f, 0, 0})), kRed));
    EXPECT_TRUE(near(pixel(img, at({1.5f, 0, 0})), Rgb{128, 128, 255}, 8));
    EXPECT_TRUE(near(pixel(img, 10, 12), kRed));
    EXPECT_TRUE(near(pixel(img, 30, 12), kGreen));
}

// Cameras draw by depth: a later one clearing only depth, far away, leaves the picture; one
// clearing colour covers it; a disabled one draws nothing.
TEST_F(RenderGl, CamerasDrawByDepthAndClearAsSet) {
    Camera& main = camera("main", {0, 0, -10}, {0, 0, 1, 1});
    Camera& options = camera("options", {100, 0, -10}, {0, 1, 0, 1});
    options.gameObject().setTag("camera options");
    options.depth = 1;
    options.clearFlags = ClearFlags::Depth;
    sprite("s", "red", {0, 0, 0});
    Vec2 centre(main.worldToScreenPoint(Vec3(0)));

    RgbImage img = frame();
    EXPECT_TRUE(near(pixel(img, centre), kRed));
    EXPECT_TRUE(near(pixel(img, 5, 5), kBlue));

    options.clearFlags = ClearFlags::Color;
    img = frame();
    EXPECT_TRUE(near(pixel(img, centre), kGreen));

    options.setEnabled(false);
    main.depth = 3;
    img = frame();
    EXPECT_TRUE(near(pixel(img, centre), kRed));
}

ParticleEmitter& emitter(Engine& e, const std::string& name, Vec3 at) {
    GameObject& o = e.createObject(name);
    o.transform().setPosition(at);
    auto& p = o.addComponent<ParticleEmitter>();
    p.startSpeed = 0;
    p.startLifetime = 10;
    p.emissionRate = 0;
    p.bursts = {{0, 1}};
    p.shape.radius = 0;
    p.image = "atlas.json";
    p.sprite = "white";
    p.play();
    return p;
}

// Each live particle shows as its sprite at its place, over the sprites; additive particles
// add their light; colour and size go from start to end over a particle's life.
TEST_F(RenderGl, ParticlesShowAsTheirSprite) {
    Camera& cam = camera("camera", {0, 0, -10});
    emitter(e, "plain", {-1.5f, 3, 0}).color = {1, 0, 0, 1};
    sprite("under", "green", {1.5f, 3, 0}, 10);
    ParticleEmitter& flash = emitter(e, "flash", {1.5f, 3, 0});
    flash.color = {1, 0, 0, 1};
    flash.additive = true;
    ParticleEmitter& fading = emitter(e, "fading", {0, -2, 0});
    fading.startLifetime = 1;
    fading.color = {1, 0, 0, 1};
    fading.endColor = {0, 0, 1, 1};
    fading.endSize = 3;
    auto at = [&](Vec3 world) { return Vec2(cam.worldToScreenPoint(world)); };

    RgbImage img = frame();
    EXPECT_TRUE(near(pixel(img, at({-1.5f, 3, 0})), kRed));
    EXPECT_TRUE(near(pixel(img, at({-0.8f, 3, 0})), kBlack));
    EXPECT_TRUE(near(pixel(img, at({1.5f, 3, 0})), kYellow));

    for (int i = 0; i < 29; ++i) e.frame(1.0 / 60);
    img = frame();  // half of the fading particle's life
    EXPECT_TRUE(near(pixel(img, at({0, -2, 0})), {128, 0, 128}, 12));
    EXPECT_TRUE(near(pixel(img, at({0.8f, -2, 0})), {128, 0, 128}, 12));  // twice as large
}

// A sheet drawn at a sixth of its pixels: one whose sides are powers of two is filtered from its
// smaller levels, so fine stripes read as an even grey instead of a flicker of black and white;
// one of another size, which GL ES 2 cannot mipmap, still draws.
TEST_F(RenderGl, ASheetDrawnSmallIsFilteredFromItsSmallerLevels) {
    Camera& cam = camera("camera", {0, 0, -10});
    sprite("mipmapped", "", {-1.4f, 2, 0}, 0, "stripes256.png");  // 2.56 units: 41 px
    sprite("plain", "", {1.4f, -2, 0}, 0, "stripes250.png");
    RgbImage img = frame();
    auto spread = [&](Vec3 centre) {
        const Vec2 c(cam.worldToScreenPoint(centre));
        int lo = 255, hi = 0, sum = 0, n = 0;
        for (int dy = -12; dy <= 12; ++dy)
            for (int dx = -12; dx <= 12; ++dx, ++n) {
                const int g = pixel(img, c + Vec2(dx, dy)).g;
                lo = std::min(lo, g), hi = std::max(hi, g), sum += g;
            }
        return std::array<int, 3>{lo, hi, sum / n};
    };
    const auto [lo, hi, mean] = spread({-1.4f, 2, 0});
    EXPECT_GE(lo, 100) << "stripes show through";
    EXPECT_LE(hi, 156) << "stripes show through";
    EXPECT_NEAR(mean, 128, 10);
    EXPECT_NEAR(spread({1.4f, -2, 0})[2], 128, 24) << "the sheet of another size draws";
}

// With the main camera blurred, a sharp edge of the world softens, while the UI drawn over it
// stays sharp.
TEST_F(RenderGl, CameraBlurSoftensTheWorldNotTheUi) {
    Camera& cam = camera("camera", {0, 0, -10});
    SpriteRenderer& half = sprite("left half", "white", {-2.8125f, 0, 0});
    half.gameObject().transform().setLocalScale(Vec3(5.625f, 20, 1));
    Canvas& ui = canvas("ui");
    image(rect(ui.gameObject(), "badge", {60, 100}, {20, 20}), {1, 1, 1, 1});
    CameraBlur& blur = cam.gameObject().addComponent<CameraBlur>();
    blur.iterations = 2;
    blur.blurSize = 3;
    blur.downsample = 1;
    blur.setEnabled(false);

    RgbImage sharp = frame();
    EXPECT_TRUE(near(pixel(sharp, 43, 40), kWhite));
    EXPECT_TRUE(near(pixel(sharp, 46, 40), kBlack));

    blur.setEnabled(true);
    RgbImage soft = frame();
    for (int x : {43, 46}) {
        Rgb c = pixel(soft, x, 40);
        EXPECT_GT(c.r, 20) << x;
        EXPECT_LT(c.r, 235) << x;
    }
    EXPECT_TRUE(near(pixel(soft, 10, 40), kWhite));
    EXPECT_TRUE(near(pixel(soft, 80, 40), kBlack));
    EXPECT_TRUE(near(pixel(soft, 61, 110), kWhite));
    EXPECT_TRUE(near(pixel(soft, 58, 110), kBlack));
}

// A blurred picture that stays the same is blurred once and kept; whatever changes what the
// camera sees shows at once, just as a renderer drawing it afresh shows it. A live particle
// changes the picture by itself.
TEST_F(RenderGl, AKeptBlurFollowsEveryChange) {
    Camera& cam = camera("camera", {0, 0, -10});
    SpriteRenderer& half = sprite("left half", "white", {-2.8125f, 0, 0});
    half.gameObject().transform().setLocalScale(Vec3(5.625f, 20, 1));
    CameraBlur& blur = cam.gameObject().addComponent<CameraBlur>();
    blur.downsample = 1;
    struct Case {
        const char* name;
        std::function<void()> change;
        bool still = true;  // the picture stays until the change
    };
    const Case cases[] = {
        {"sprite moved",
         [&] {
             half.gameObject().transform().setPosition({-2, 0, 0});
         }},
        {"sprite tinted",
         [&] {
             half.color = {1, 0, 0, 1};
         }},
        {"camera moved",
         [&] {
             cam.gameObject().transform().setPosition({1, 0, -10});
         }},
        {"background",
         [&] {
             cam.backgroundColor = {0, 0, 1, 1};
         }},
        {"blur settings", [&] { blur.blurSize = 8; }},
        {"sprite added",
         [&] {
             sprite("added", "green", {1.5f, 0, 0});
         }},
        {"particle",
         [&] {
             ParticleEmitter& growing = emitter(e, "growing", {1.5f, 2, 0});
             growing.startLifetime = 1;
             growing.endSize = 3;
         }},
        {"particle grown",
         [&] {
             for (int i = 0; i < 20; ++i) e.frame(1.0 / 60);
         },
         false},
    };
    RgbImage kept = frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.still) {
            EXPECT_EQ(frame().pixels, kept.pixels);
        }
        c.change();
        RgbImage changed = frame();
        GlRenderer fresh(e);
        fresh.draw(kW, kH);
        EXPECT_EQ(changed.pixels, fresh.readPixels(kW, kH).pixels);
        EXPECT_NE(changed.pixels, kept.pixels);
        kept = changed;
    }
}

// A kept frame is drawn again only inside the rectangles that changed, and shows what a frame
// drawn whole shows: after every kind of change, and with nothing drawn when nothing changed.
TEST_F(RenderGl, AKeptFrameDrawsOnlyWhatChangedAndShowsTheWholeFrame) {
    // Large enough for a small change to keep to a few of the rasteriser's 64-pixel tiles.
    constexpr int w = 360, h = 640;
    e.setScreenSize(Vec2(w, h));
    Camera& cam = camera("camera", {0, 0, -10}, {0.1f, 0.2f, 0.3f, 1});
    SpriteRenderer& red = sprite("red", "red", {-1, 1, 0});
    SpriteRenderer& green = sprite("green", "green", {1, -1, 0}, 1);
    Canvas& ui = canvas("ui");
    GameObject& box = rect(ui.gameObject(), "box", {16, 16}, {40, 40});
    image(box, {1, 1, 0, 1});
    renderer->setFrameKept(true);
    const int screen = w * h;
    auto drawnArea = [&] {
        int area = 0;
        for (const PixelRect& r : renderer->drawnRects()) area += r.width * r.height;
        return area;
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        bool small;  // the change touches a small part of the screen
    };
    const Case cases[] = {
        {"sprite moved",
         [&] {
             red.gameObject().transform().setPosition({-1.5f, 1, 0});
         },
         true},
        {"sprite tinted",
         [&] {
             green.color = {1, 1, 1, 0.5f};
         },
         true},
        {"sprite hidden", [&] { red.setEnabled(false); }, true},
        {"sprite shown", [&] { red.setEnabled(true); }, true},
        {"sprite added",
         [&] {
             sprite("added", "white", {0, 3, 0}, 2);
         },
         true},
        {"image moved",
         [&] {
             box.getComponent<RectTransform>()->setAnchoredPosition({80, 16});
         },
         true},
        {"particle",
         [&] {
             emitter(e, "puff", {1, 2, 0});
         },
         true},
        {"particle gone", [&] { e.destroy(*e.find("puff")); }, true},
        {"camera moved",
         [&] {
             cam.gameObject().transform().setPosition({0.5f, 0, -10});
         },
         false},
        {"background",
         [&] {
             cam.backgroundColor = {0, 0, 0, 1};
         },
         false},
        {"blurred", [&] { cam.gameObject().addComponent<CameraBlur>(); }, false},
        {"blurred, the UI changed",
         [&] {
             box.getComponent<RectTransform>()->setAnchoredPosition({120, 16});
         },
         true},
        {"blur off", [&] { cam.gameObject().getComponent<CameraBlur>()->setEnabled(false); },
         false},
    };
    frame(w, h);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame(w, h);
        EXPECT_TRUE(renderer->drawnRects().empty()) << "nothing changed, nothing is drawn";
        c.change();
        const RgbImage kept = frame(w, h);
        const int area = drawnArea();
        EXPECT_GT(area, 0);
        if (c.small) {
            EXPECT_LT(area, screen / 3);
        }
        GlRenderer whole(e);
        whole.draw(w, h);
        EXPECT_EQ(kept.pixels, whole.readPixels(w, h).pixels);
    }
    // The screen's new size is drawn whole.
    e.setScreenSize(Vec2(h, w));
    frame(h, w);
    EXPECT_EQ(drawnArea(), screen);
}

// Changed boxes become at most a few rectangles that share no pixel (each is drawn once, so a
// pixel in two would be blended twice) and cover every box.
TEST(FrameDamage, BoxesJoinIntoFewRectanglesApart) {
    struct Case {
        const char* name;
        std::vector<PixelRect> boxes;
        std::size_t rects;
    };
    const Case cases[] = {
        {"none", {}, 0},
        {"empty ones", {{5, 5, 0, 3}, {1, 1, 4, 0}}, 0},
        {"apart", {{0, 0, 4, 4}, {10, 10, 4, 4}}, 2},
        {"overlapping", {{0, 0, 4, 4}, {2, 2, 4, 4}}, 1},
        {"touching", {{0, 0, 4, 4}, {4, 0, 4, 4}}, 2},
        {"a chain joined by its last", {{0, 0, 2, 2}, {10, 0, 2, 2}, {1, 0, 10, 1}}, 1},
        {"too many",
         {{0, 0, 1, 1}, {10, 0, 1, 1}, {20, 0, 1, 1}, {30, 0, 1, 1}, {40, 0, 1, 1}, {0, 50, 1, 1}},
         GlFrameDamage::kMostRects},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PixelRect> rects = joinBoxes(c.boxes, GlFrameDamage::kMostRects);
        EXPECT_EQ(rects.size(), c.rects);
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const PixelRect &a = rects[i], &b = rects[j];
                EXPECT_TRUE(a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                            b.y + b.height <= a.y);
            }
        for (const PixelRect& box : c.boxes) {
            if (box.empty()) continue;
            EXPECT_TRUE(std::any_of(rects.begin(), rects.end(), [&](const PixelRect& r) {
                return r.x <= box.x && r.y <= box.y && box.x + box.width <= r.x + r.width &&
                       box.y + box.height <= r.y + r.height;
            }));
        }
    }
}

// A blurred camera that clears only depth lays its image over what the cameras before it drew.
TEST_F(RenderGl, BlurOfACameraThatDoesNotClearShowsWhatIsUnder) {
    Camera& under = camera("under", {0, 0, -10}, {1, 0, 0, 1});
    under.gameObject().setTag("Untagged");
    under.depth = -1;
    Camera& cam = camera("camera", {0, 0, -10});
    cam.clearFlags = ClearFlags::Depth;
    SpriteRenderer& half = sprite("left half", "white", {-2.8125f, 0, 0});
    half.gameObject().transform().setLocalScale(Vec3(5.625f, 20, 1));
    cam.gameObject().addComponent<CameraBlur>().downsample = 1;

    RgbImage img = frame();
    EXPECT_TRUE(near(pixel(img, 10, 40), kWhite));
    EXPECT_TRUE(near(pixel(img, 80, 40), kRed));
}

// UI images fill their rects: flat colour, a sprite stretched, canvases by sorting order.
TEST_F(RenderGl, UiImagesFillTheirRects) {
    camera("camera", {0, 0, -10});
    Canvas& top = canvas("top", 2);
    Canvas& bottom = canvas("bottom", 1);
    image(rect(bottom.gameObject(), "flat", {10, 20}, {30, 40}), {1, 0, 0, 1});
    image(rect(bottom.gameObject(), "stretched", {50, 20}, {30, 60}), {1, 1, 1, 1}, "atlas.json",
          "green");
    image(rect(top.gameObject(), "cover", {30, 100}, {20, 20}), {0, 0, 1, 1});
    image(rect(bottom.gameObject(), "covered", {20, 100}, {20, 20}), {1, 1, 0, 1});
    GameObject& hidden = rect(bottom.gameObject(), "hidden", {0, 140}, {90, 20});
    image(hidden, {1, 1, 1, 1});
    hidden.setActive(false);

    RgbImage img = frame();
    EXPECT_TRUE(near(pixel(img, 11, 21), kRed));
    EXPECT_TRUE(near(pixel(img, 38, 58), kRed));
    EXPECT_TRUE(near(pixel(img, 9, 30), kBlack));
    EXPECT_TRUE(near(pixel(img, 41, 30), kBlack));
    EXPECT_TRUE(near(pixel(img, 20, 61), kBlack));
    EXPECT_TRUE(near(pixel(img, 51, 21), kGreen));
    EXPECT_TRUE(near(pixel(img, 78, 78), kGreen));
    EXPECT_TRUE(near(pixel(img, 45, 110), kBlue));
    EXPECT_TRUE(near(pixel(img, 25, 110), kYellow));
    EXPECT_TRUE(near(pixel(img, 45, 150), kBlack));
}

// An image wholly beside the screen draws nothing and loads nothing (a closed menu waits there);
// one partly on the screen draws that part.
TEST_F(RenderGl, UiImagesBesideTheScreenLoadNothing) {
    camera("camera", {0, 0, -10});
    Canvas& ui = canvas("ui");
    GameObject& beside = rect(ui.gameObject(), "beside", {kW + 10, 20}, {40, 40});
    image(beside, {1, 1, 1, 1}, "lost.json", "s");
    image(rect(ui.gameObject(), "half on", {-20, 20}, {40, 40}), {0, 1, 0, 1});
    RgbImage img = frame();
    EXPECT_TRUE(near(pixel(img, 10, 30), kGreen));
    EXPECT_TRUE(near(pixel(img, 30, 30), kBlack));
    EXPECT_EQ(logLinesWith("nothere.png"), 0) << log.str();

    beside.getComponent<RectTransform>()->setAnchoredPosition(Vec2(kW - 10, 20));
    frame();
    EXPECT_EQ(logLinesWith("nothere.png"), 1) << log.str();
}

// A pressed button's image darkens, one that is not interactable fades; a slider's handle sits
// at its value; a scroll view shows its content only inside its view.
TEST_F(RenderGl, ControlsLookTheirState) {
    camera("camera", {0, 0, -10});
    Canvas& ui = canvas("ui");
    GameObject& press = rect(ui.gameObject(), "press", {0, 0}, {40, 30});
    image(press, {1, 1, 1, 1});
    press.addComponent<Button>();
    GameObject& off = rect(ui.gameObject(), "off", {50, 0}, {40, 30});
    image(off, {1, 1, 1, 1});
    off.addComponent<Button>().setInteractable(false);

    GameObject& track = rect(ui.gameObject(), "slider", {5, 50}, {80, 20});
    Slider& slider = track.addComponent<Slider>();
    GameObject& handle = e.createObject("handle", &track);
    auto& handleRect = handle.addComponent<RectTransform>();
    handleRect.setSizeDelta(Vec2(6, 20));
    image(handle, {0, 1, 0, 1});
    slider.setHandle(handle.ref());
    slider.setValue(0.75f);
    EXPECT_FLOAT_EQ(handleRect.anchorMin().x, 0.75f);
    EXPECT_FLOAT_EQ(handleRect.anchorMax().x, 0.75f);

    GameObject& view = rect(ui.gameObject(), "view", {10, 90}, {40, 40});
    ScrollRect& scroll = view.addComponent<ScrollRect>();
    GameObject& content = rect(view, "content", {-10, -10}, {80, 60});
    image(content, {1, 0, 0, 1});
    scroll.setContent(content.getComponent<RectTransform>());

    e.input().pointerDown(1, Vec2(20, 15));
    RgbImage img = frame();
    EXPECT_TRUE(near(pixel(img, 20, 15), {191, 191, 191}));
    EXPECT_TRUE(near(pixel(img, 70, 15), {128, 128, 128}));
    EXPECT_TRUE(near(pixel(img, 5 + 60, 60), kGreen));
    EXPECT_TRUE(near(pixel(img, 5 + 30, 60), kBlack));
    EXPECT_TRUE(near(pixel(img, 11, 91), kRed));
    EXPECT_TRUE(near(pixel(img, 48, 128), kRed));
    EXPECT_TRUE(near(pixel(img, 8, 95), kBlack));
    EXPECT_TRUE(near(pixel(img, 55, 100), kBlack));
    EXPECT_TRUE(near(pixel(img, 30, 135), kBlack));

    e.input().pointerUp(1, Vec2(20, 15));
    slider.setMinValue(0.5f);  // the value stays, its place along the track moves
    img = frame();
    EXPECT_TRUE(near(pixel(img, 20, 15), kWhite));
    EXPECT_FLOAT_EQ(handleRect.anchorMin().x, 0.5f);
    EXPECT_TRUE(near(pixel(img, 5 + 40, 60), kGreen));
}

struct Ink {
    int count = 0;
    int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
    Rgb strongest{0, 0, 0};
};

Ink inkOf(const RgbImage& img) {
    Ink ink;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            Rgb c = pixel(img, x, y);
            if (c.r + c.g + c.b < 60) continue;
            ++ink.count;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
            if (c.r + c.g + c.b > ink.strongest.r + ink.strongest.g + ink.strongest.b)
                ink.strongest = c;
        }
    return ink;
}

// Text draws in its colour, inside its rect, where its alignment puts it.
TEST_F(RenderGl, TextDrawsAlignedInItsRect) {
    if (!fs::exists(kDefaultFontFile)) GTEST_SKIP() << "no default font at " << kDefaultFontFile;
    camera("camera", {0, 0, -10});
    Canvas& ui = canvas("ui");
    Text& text = rect(ui.gameObject(), "label", {5, 40}, {80, 80}).addComponent<Text>();
    text.setText("Hi");
    text.setFontSize(20);
    text.setColor({1, 0, 0, 1});

    struct Case {
        TextAlignment alignment;
        bool left, top;
    };
    for (Case c : {Case{TextAlignment::UpperLeft, true, true},
                   Case{TextAlignment::LowerRight, false, false}}) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        text.setAlignment(c.alignment);
        Ink ink = inkOf(frame());
        ASSERT_GT(ink.count, 30);
        EXPECT_GT(ink.strongest.r, 200);
        EXPECT_LT(ink.strongest.g + ink.strongest.b, 30);
        EXPECT_GE(ink.minX, 5);
        EXPECT_LE(ink.maxX, 85);
        EXPECT_GE(ink.minY, 40);
        EXPECT_LE(ink.maxY, 120);
        if (c.left)
            EXPECT_LT(ink.minX, 10);
        else
            EXPECT_GT(ink.maxX, 80);
        if (c.top)
            EXPECT_GT(ink.maxY, 110);
        else
            EXPECT_LT(ink.minY, 50);
    }
}

// An image that cannot be read shows as magenta, for sprites and UI alike, with one warning
// however many frames draw it; an unknown sprite name shows nothing, also with one warning.
TEST_F(RenderGl, MissingImagesShowMagentaWithOneWarning) {
    Camera& cam = camera("camera", {0, 0, -10});
    sprite("lost", "s", {-1, 2, 0}, 0, "lost.json");
    sprite("gone", "", {1, 2, 0}, 0, "gone.png");
    sprite("unknown", "no such sprite", {0, -2, 0});
    Canvas& ui = canvas("ui");
    image(rect(ui.gameObject(), "lost image", {10, 10}, {20, 20}), {1, 1, 1, 1}, "gone.png");
    auto at = [&](Vec3 world) { return Vec2(cam.worldToScreenPoint(world)); };

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        RgbImage img = frame();
        EXPECT_TRUE(near(pixel(img, at({-1, 2, 0})), kMagenta));
        EXPECT_TRUE(near(pixel(img, at({1, 2, 0})), kMagenta));
        EXPECT_TRUE(near(pixel(img, at({0, -2, 0})), kBlack));
        EXPECT_TRUE(near(pixel(img, 20, 20), kMagenta));
    }
    EXPECT_EQ(logLinesWith("nothere.png"), 1) << log.str();
    EXPECT_EQ(logLinesWith("gone.png"), 1) << log.str();
    EXPECT_EQ(logLinesWith("no such sprite"), 1) << log.str();
}

}  // namespace
