#include "hosts/desktop/sdl_window.hpp"

#include <GLES2/gl2.h>

#include <algorithm>

namespace desktop {

namespace {

// A 9:16 portrait window as tall as most of the display allows.
void fitPortrait(int& width, int& height) {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w < 90 || usable.h < 160) {
        width = 540;
        height = 960;
        return;
    }
    height = std::min(usable.h * 9 / 10, usable.w * 16 / 9);
    width = height * 9 / 16;
}

}  // namespace

SdlWindow::SdlWindow(const WindowOptions& o) {
    // On X11 SDL makes the GL ES context through GLX where GLX offers ES profiles, and through
    // EGL otherwise. GLX is the one to keep: with a software GL it presents through shared
    // memory, where EGL sends every frame down the X socket (about 5 ms for a 1080x1920 frame
    // under Xvfb against 1 ms).
    // Touches arrive as finger events only; mouse and touch are told apart by DesktopInput.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw NoGlContext(std::string("SDL video does not start: ") + SDL_GetError());

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // Sprites, particles and UI are drawn in order: no depth or stencil buffer to clear and keep.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    int width = o.width, height = o.height;
    if (width <= 0 || height <= 0) fitPortrait(width, height);
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw NoGlContext("no window with a GL ES 2 surface: " + why);
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        std::string why = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw NoGlContext("no GL ES 2 context: " + why);
    }
    vsync_ = o.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    // A software GL draws a frame in time proportional to its pixels: copying only what changed
    // lets the renderer draw only that. Vsync needs the swap: with it on, frames are swapped.
    if (!vsync_) copier_ = GlxCopy::find(window_);
}

SdlWindow::~SdlWindow() {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    SDL_Quit();
}

Viewport SdlWindow::viewport() const {
    Viewport v;
    SDL_GetWindowSize(window_, &v.windowWidth, &v.windowHeight);
    SDL_GL_GetDrawableSize(window_, &v.pixelWidth, &v.pixelHeight);
    v.windowWidth = std::max(1, v.windowWidth);
    v.windowHeight = std::max(1, v.windowHeight);
    v.pixelWidth = std::max(1, v.pixelWidth);
    v.pixelHeight = std::max(1, v.pixelHeight);
    return v;
}

void SdlWindow::setSize(int width, int height) {
    SDL_SetWindowSize(window_, std::max(1, width), std::max(1, height));
}

bool SdlWindow::present(const std::vector<engine::PixelRect>& changed, int frameWidth,
                        int frameHeight) {
    const Viewport v = viewport();
    // A window turned or resized while the frame was drawn is already of its new size, its
    // back buffer not yet: GLX copies from such a buffer as if it had the window's size, which
    // the X server refuses. That frame is swapped.
    if (!copier_ || frameWidth != v.pixelWidth || frameHeight != v.pixelHeight) {
        SDL_GL_SwapWindow(window_);
        showWhole_ = true;
        return false;
    }
    if (showWhole_) {
        copier_->copy(0, 0, frameWidth, frameHeight);
        showWhole_ = false;
        return true;
    }
    for (const engine::PixelRect& r : changed) {
        const int x0 = std::clamp(r.x, 0, frameWidth), y0 = std::clamp(r.y, 0, frameHeight);
        const int x1 = std::clamp(r.x + r.width, 0, frameWidth);
        const int y1 = std::clamp(r.y + r.height, 0, frameHeight);
        if (x1 > x0 && y1 > y0) copier_->copy(x0, y0, x1 - x0, y1 - y0);
    }
    return true;
}

void SdlWindow::finish() {
    glFinish();
}

std::string SdlWindow::glDescription() const {
    auto text = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return text(GL_RENDERER) + ", " + text(GL_VERSION);
}

bool pumpEvents(SdlWindow& window, DesktopInput& input, host::HostRun& run, engine::Screen& screen,
                Viewport& view, Accelerometer* sensor) {
    engine::Input& in = run.engine().input();
    bool open = true;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        // The window may have lost what it showed.
        if (ev.type == SDL_WINDOWEVENT && (ev.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                           ev.window.event == SDL_WINDOWEVENT_SHOWN ||
                                           ev.window.event == SDL_WINDOWEVENT_RESTORED))
            window.showWhole();
        switch (input.handle(ev, in, view, sensor != nullptr)) {
            case DesktopInput::Request::Quit:
                open = false;
                break;
            case DesktopInput::Request::Resized:
                view = window.viewport();
                screen.setSize(view.pixelWidth, view.pixelHeight);
                break;
            case DesktopInput::Request::TurnWindow:
                window.setSize(view.windowHeight, view.windowWidth);
                break;
            case DesktopInput::Request::Hide:
                run.setHidden(true);
                break;
            case DesktopInput::Request::Show:
                run.setHidden(false);
                break;
            case DesktopInput::Request::None:
                break;
        }
    }
    if (sensor) {
        input.setSensorReading(sensor->read());
        in.setAcceleration(input.acceleration());
    }
    return open;
}

bool restHidden(host::HostRun& run, bool scripted) {
    if (!run.step(run.options().dt)) return false;
    if (scripted)
        SDL_Delay(static_cast<Uint32>(run.options().dt * 1000));
    else
        SDL_WaitEventTimeout(nullptr, 100);
    return true;
}

host::ScriptWorld windowScriptWorld(SdlWindow& window) {
    host::ScriptWorld world = host::scriptWorld();
    world.setScreen = [&window](engine::Engine& e, int w, int h) {
        window.setSize(w, h);
        e.service<engine::Screen>().setSize(w, h);
    };
    return world;
}

}  // namespace desktop
