// The desktop window: SDL2 with a GL ES 2 context (GLX, else EGL), vsync, size in points and
// pixels, presenting by copying the rectangles that changed where GLX can. Lacks: full screen,
// several windows or displays, a GL context lost and made anew.
#pragma once

#include <SDL.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/screen.hpp"
#include "engine/render_gl/gl_quad_batch.hpp"
#include "hosts/common/host_run.hpp"
#include "hosts/common/host_world.hpp"
#include "hosts/desktop/desktop_input.hpp"
#include "hosts/desktop/glx_copy.hpp"

namespace desktop {

/// No window with a GL ES 2 context can be made here (no display, no GL ES driver).
class NoGlContext : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct WindowOptions {
    std::string title = "Quindrel";
    /// Window size in points; 0 fits a 9:16 portrait window into the display.
    int width = 0;
    int height = 0;
    bool vsync = true;
};

/// Owns SDL's video, the window and its GL ES 2 context, which is current on the creating thread.
class SdlWindow {
  public:
    /// Throws NoGlContext with SDL's reason when the window or the context cannot be made.
    explicit SdlWindow(const WindowOptions& options);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    Viewport viewport() const;
    /// Asks for a new size in points; a resize event follows.
    void setSize(int width, int height);
    /// Whether present() copies rectangles of the back buffer to the window, which leaves the
    /// back buffer as it was (GLX with GLX_MESA_copy_sub_buffer, vsync off), rather than
    /// swapping buffers, after which the back buffer's pixels are undefined.
    bool keepsFrame() const { return copier_.has_value(); }
    /// Shows the frame drawn since the last present, `frameWidth` x `frameHeight` pixels (waits
    /// for vsync when it is on): when the window keeps the frame, only `changed` of it (pixels
    /// from the bottom left), unless the window lost what it showed. False when the back
    /// buffer's pixels are undefined after it (swapped).
    bool present(const std::vector<engine::PixelRect>& changed, int frameWidth, int frameHeight);
    /// The next present shows the whole frame (the window was uncovered or shown again).
    void showWhole() { showWhole_ = true; }
    /// Waits until the GPU has drawn everything asked so far (for honest frame times: some
    /// drivers draw only later, at a read-back).
    void finish();
    /// Whether the driver took the vsync request.
    bool vsync() const { return vsync_; }
    /// The GL ES driver's own words: renderer and version.
    std::string glDescription() const;
    SDL_Window* handle() const { return window_; }

  private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool vsync_ = false;
    std::optional<GlxCopy> copier_;
    bool showWhole_ = true;
};

/// Takes the window's waiting events: input into the run's engine, a resize into `view` and the
/// screen, the turn key into a window of the other shape, the window hidden or shown into the
/// run. In play (`sensor` given) the mouse, keys and the machine's accelerometer stand in for a
/// phone's. False when the window is closed.
bool pumpEvents(SdlWindow& window, DesktopInput& input, host::HostRun& run, engine::Screen& screen,
                Viewport& view, Accelerometer* sensor);
/// A hidden window's turn: nothing to step, draw or hear, so the run only counts its time away
/// and the loop waits for the window to come back (a script's stay in the background passes in
/// real time, a frame's time a turn; in play until an event comes, at most 0.1 s). False when
/// the run is over.
bool restHidden(host::HostRun& run, bool scripted);

/// The input scripts' reach into the game, with `screen W H` turning the window too (the
/// resize event that follows agrees).
host::ScriptWorld windowScriptWorld(SdlWindow& window);

}  // namespace desktop
