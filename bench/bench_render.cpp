// The GL ES 2 renderer's cost: a frame of a revolver-like scene at 1080x1920 (a full-screen
// background, 40 gun parts, 50 particles, a canvas of 20 images and texts, sized as the art
// contract sizes the revolver's), with and without the camera blur. Each frame is waited for
// (glFinish), so software GL's drawing counts too. Set QUINDREL_BENCH_RENDER_PNG to a file name to
// write the measured frame there.
#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <stb_image_write.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/effects/camera_blur.hpp"
#include "engine/effects/particle_emitter.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render_gl/gl_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Times a full draw of one fixed scene, once plain and once with the camera blur on. Scene writes
// its own images and atlases to a temporary folder, builds cameras, sprites, emitters and a canvas
// from them, and steps the engine for 60 frames. The shared frame function then draws that scene
// again and again without stepping the engine, so each timed draw sees the same state. Context
// must have a working GL context before a renderer is made; without one, the benchmark is skipped
// with the reason.
constexpr int kW = 1080, kH = 1920;

// Owns SDL, a hidden window and the GL context. If a step of the setup fails, context_ stays null
// and failure_ keeps the text for the benchmark's skip message.
class Context {
  public:
    // Built on the first call and kept until the program exits, so both benchmarks draw in one
    // context. A failed setup is kept too and not tried again.
    static Context& get() {
        static Context c;
        return c;
    }
    bool ok() const { return context_ != nullptr; }
    const std::string& failure() const { return failure_; }

  private:
    Context() {
        // Falls back to offscreen video only when neither variable is set; the last argument, 0,
        // also keeps an existing value. This has to come before SDL_Init, which picks the driver.
        if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            failure_ = SDL_GetError();
            return;
        }
        // The attributes must be set before the window is created, since SDL chooses the window's
        // pixel format and GL library from them.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window_ = SDL_CreateWindow("bench", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        // Creating the context also makes it current on this thread, which the renderer's GL calls
        // depend on.
        if (window_) context_ = SDL_GL_CreateContext(window_);
        if (!context_) failure_ = std::string("no GL ES 2 context: ") + SDL_GetError();
    }
    ~Context() {
        // The context goes before its window, and both before SDL_Quit. The null checks cover a
        // setup that stopped halfway.
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::string failure_;
};

// An RGBA image of soft-edged discs on transparency, like sprites cut out of an atlas.
void writeDiscs(const fs::path& file, int w, int h, int cell) {
    std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Offset from the centre of the pixel's own cell, so the disc repeats in each cell.
            // With a cell of 256, pixel 128 gives 0 and pixel 0 gives -128.
            float cx = static_cast<float>(x % cell) - cell / 2.0f;
            float cy = static_cast<float>(y % cell) - cell / 2.0f;
            float d = std::sqrt(cx * cx + cy * cy) / (cell / 2.0f);
            unsigned char* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<unsigned char>(80 + (x * 7) % 150);
            p[1] = static_cast<unsigned char>(70 + (y * 3) % 120);
            p[2] = 60;
            // Opaque up to 0.9 of the radius, then a linear fall to zero at the edge: d = 0.9
            // gives 255, d = 0.95 about 127. The corners of the cell, where d is above 1, are
            // fully transparent.
            p[3] = static_cast<unsigned char>(d < 0.9f ? 255 : d < 1 ? (1 - d) * 2550 : 0);
        }
    stbi_write_png(file.c_str(), w, h, 4, px.data(), w * 4);
}

void writeGradient(const fs::path& file, int w, int h) {
    std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &px[(static_cast<std::size_t>(y) * w + x) * 3];
            // Integer steps down the image: red runs from 20 at the top to 49 in the last row,
            // while green runs from 22 to 41 across. There is no alpha channel, so the background
            // is opaque.
            p[0] = static_cast<unsigned char>(20 + y * 30 / h);
            p[1] = static_cast<unsigned char>(22 + x * 20 / w);
            p[2] = 28;
        }
    stbi_write_png(file.c_str(), w, h, 3, px.data(), w * 3);
}

// An atlas of `cells` x `cells` square sprites named s0, s1, ...
void writeAtlas(const fs::path& file, const std::string& image, int side, int cells, float ppu) {
    // With side 512 and 4 cells a sprite is 128 pixels wide, and s5 lies in column 1 of row 1, at
    // 128, 128. The side should divide evenly, or the remainder is left out of the atlas.
    int cell = side / cells;
    std::ofstream out(file);
    out << R"({"image": ")" << image << R"(", "pixelsPerUnit": )" << ppu << R"(, "sprites": {)";
    for (int i = 0; i < cells * cells; ++i)
        out << (i ? "," : "") << "\"s" << i << R"(": {"rect": [)" << (i % cells) * cell << ", "
            << (i / cells) * cell << ", " << cell << ", " << cell << "]}";
    out << "}}";
}

// The revolver's parts and effects at the sizes the art contract gives them (200 px a unit).
constexpr const char* kGunAtlas = R"({"image": "gun.png", "pixelsPerUnit": 200, "sprites": {
    "frame": {"rect": [0, 0, 560, 250]}, "barrel": {"rect": [0, 260, 320, 68], "pivot": [0, 0.5]},
    "grip": {"rect": [570, 0, 210, 340], "pivot": [0.75, 0.95]},
    "cylinder": {"rect": [330, 260, 200, 156]}, "trigger": {"rect": [790, 0, 60, 110]},
    "hammer": {"rect": [860, 0, 100, 110]}, "smoke": {"rect": [0, 430, 140, 140]},
    "shell": {"rect": [150, 430, 56, 24]}, "flash": {"rect": [220, 430, 180, 110],
    "pivot": [0, 0.5]}}})";

// The files must be on disk before the engine's first frame. Both benchmarks use the same folder
// name, so only one Scene may be alive at a time in a process.
struct Scene {
    Engine e;
    fs::path folder =
        fs::temp_directory_path() / ("quindrel_bench_render_" + std::to_string(getpid()));
    CameraBlur* blur = nullptr;

    Scene() {
        fs::create_directories(folder);
        writeDiscs(folder / "gun.png", 1024, 1024, 256);
        // The temporary stream closes at the end of this statement, so the atlas is fully written
        // before anything reads it.
        std::ofstream(folder / "gun.json") << kGunAtlas;
        writeGradient(folder / "bg.png", 600, 1080);
        writeDiscs(folder / "ui.png", 512, 512, 128);
        writeAtlas(folder / "ui.json", "ui.png", 512, 4, 1);
        e.setAssetRoot(folder.string());
        e.setScreenSize(Vec2(kW, kH));

        GameObject& main = e.createObject("Main Camera");
        main.setTag("MainCamera");
        main.transform().setPosition(Vec3(0, 0, -10));
        Camera& cam = main.addComponent<Camera>();
        cam.orthographic = true;
        blur = &main.addComponent<CameraBlur>();
        // Starts off; the benchmark that measures the blur switches it on after the scene is
        // built.
        blur->setEnabled(false);
        GameObject& options = e.createObject("camera options");
        // Stands 100 units to the side of the sprites and emitters, which are all placed within a
        // few units of x = 0.
        options.transform().setPosition(Vec3(100, 0, -10));
        Camera& far = options.addComponent<Camera>();
        far.orthographic = true;
        far.depth = 1;
        far.clearFlags = ClearFlags::Depth;

        GameObject& bg = e.createObject("background");
        bg.transform().setPosition(Vec3(0, 0, 5));
        auto& bgSprite = bg.addComponent<SpriteRenderer>();
        bgSprite.image = "bg.png";
        // Below the parts' orders of 0 to 3, and also farther from the main camera: z = 5 against
        // their z = 0, seen from z = -10.
        bgSprite.sortingOrder = -100;

        // Forty parts: the revolver's six, again and again, spread over the gun's area.
        const char* parts[] = {"frame", "barrel", "grip", "cylinder", "trigger", "hammer"};
        GameObject& gun = e.createObject("parts");
        for (int i = 0; i < 40; ++i) {
            GameObject& part = e.createObject("part" + std::to_string(i), &gun);
            // Sine and cosine of the index scatter the parts the same way in each run, with x
            // within 1.5 of zero and y from -0.4 to 2. Part 0 lands at (0, 2).
            part.transform().setLocalPosition(
                Vec3(std::sin(i * 1.7f) * 1.5f, std::cos(i * 1.3f) * 1.2f + 0.8f, 0));
            part.transform().setLocalRotation(eulerToQuat(Vec3(0, 0, (i % 3) * 10.0f)));
            auto& s = part.addComponent<SpriteRenderer>();
            s.image = "gun.json";
            // Six names over forty parts: the first four are used seven times, the last two six
            // times. The order below cycles by four instead, so copies of one part fall into
            // different layers.
            s.setSprite(parts[i % 6]);
            s.sortingOrder = i % 4;
        }

        // Fifty particles: smoke puffs, a flash and ejected cases.
        struct Effect {
            const char* name;
            int count;
            bool additive;
            float speed, size;
        };
        for (Effect fx :
             {Effect{"smoke", 30, false, 0.4f, 0.8f}, Effect{"flash", 10, true, 0.2f, 1},
              Effect{"shell", 10, false, 1.0f, 1}}) {
            GameObject& o = e.createObject(fx.name);
            o.transform().setPosition(Vec3(1.5f, 1.2f, 0));
            auto& p = o.addComponent<ParticleEmitter>();
            p.startSpeed = fx.speed;
            // A lifetime of 1000 against one second of warm-up keeps the whole burst alive. With
            // the emission rate at 0, the count stays at 30 + 10 + 10 = 50.
            p.startLifetime = 1000;
            p.emissionRate = 0;
            p.bursts = {{0, fx.count}};
            p.looping = false;
            p.duration = 1000;
            p.startSize = fx.size;
            p.image = "gun.json";
            // The effect's name doubles as its sprite name, so it must match an entry in the gun
            // atlas.
            p.sprite = fx.name;
            p.additive = fx.additive;
            p.color = {1, 1, 1, 0.8f};
            p.play();
        }

        GameObject& root = e.createObject("Canvas");
        auto& canvas = root.addComponent<Canvas>();
        canvas.setMatchWidthOrHeight(0.5f);
        root.addComponent<RectTransform>();
        // Both anchors get the same point, and the extent comes from the size alone. The canvas
        // root is the parent of each element made here.
        auto place = [&](const std::string& name, Vec2 anchor, Vec2 at, Vec2 size) -> GameObject& {
            GameObject& o = e.createObject(name, &root);
            auto& r = o.addComponent<RectTransform>();
            r.setAnchorMin(anchor);
            r.setAnchorMax(anchor);
            r.setAnchoredPosition(at);
            r.setSizeDelta(size);
            return o;
        };
        // One panel, eleven buttons and eight labels make the canvas's twenty elements.
        GameObject& status = place("status", {0.5f, 0}, {0, 210}, {1080, 420});
        status.addComponent<Image>().setColor({0.1f, 0.1f, 0.1f, 0.8f});
        for (int i = 0; i < 11; ++i) {
            GameObject& b = place("button" + std::to_string(i), {0, 0},
                                  {120 + 200.f * (i % 5), 600 + 220.f * (i / 5)}, {180, 180});
            Image& img = b.addComponent<Image>();
            img.setImage("ui.json");
            img.setSprite("s" + std::to_string(i % 16));
            b.addComponent<Button>();
        }
        for (int i = 0; i < 8; ++i) {
            GameObject& t =
                place("label" + std::to_string(i), {0.5f, 1}, {0, -120.f - 110.f * i}, {900, 100});
            Text& text = t.addComponent<Text>();
            text.setText(i == 0 ? "x 6" : "Label number " + std::to_string(i));
            text.setFontSize(i == 0 ? 72 : 44);
            text.setColor({1, 1, 1, 1});
            text.setAlignment(TextAlignment::MiddleCenter);
        }
        // One second of engine time lets the components start and the bursts go off before the
        // renderer first sees the scene.
        for (int i = 0; i < 60; ++i) e.frame(1.0 / 60);
    }
    ~Scene() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

void frame(benchmark::State& state, bool blurred) {
    // Checked before the scene and the renderer are built, as the renderer needs a current
    // context.
    if (!Context::get().ok()) {
        state.SkipWithError(Context::get().failure().c_str());
        return;
    }
    Scene scene;
    scene.blur->setEnabled(blurred);
    // Declared after the scene, so it is destroyed first, while the engine it refers to still
    // exists.
    GlRenderer renderer(scene.e);
    renderer.draw(kW, kH);  // loads the images and bakes the glyphs
    // Waits for the warm-up draw, so none of its work spills into the first timed frame.
    glFinish();
    for (auto _ : state) {
        renderer.draw(kW, kH);
        glFinish();
    }
    // Runs after the timed loop, so it adds nothing to the figure. The suffix is appended to the
    // value as given: "out" yields out.png and out.blurred.png, and a later run overwrites them.
    if (const char* png = std::getenv("QUINDREL_BENCH_RENDER_PNG")) {
        RgbImage img = renderer.readPixels(kW, kH);
        std::string file = std::string(png) + (blurred ? ".blurred.png" : ".png");
        stbi_write_png(file.c_str(), img.width, img.height, 3, img.pixels.data(), img.width * 3);
    }
}

void BM_RevolverFrame(benchmark::State& state) {
    frame(state, false);
}
// Same scene and same loop as the plain run, so the gap between the two times is the cost of the
// blur.
void BM_RevolverFrameBlurred(benchmark::State& state) {
    frame(state, true);
}
BENCHMARK(BM_RevolverFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RevolverFrameBlurred)->Unit(benchmark::kMillisecond);

}  // namespace
