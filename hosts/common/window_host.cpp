/*
 * Connects an engine to the renderer, screen capture and sound device of a drawing host, and keeps
 * the per-frame measurements around them. installWindowServices runs once; its drawer and its
 * capture source both reach the renderer through the caller's WindowServices, so a lost or remade
 * GL context shows up in both. soundQueued turns either platform's statistics into one
 * SoundQueued, which TouchToSound::frame compares with the count it noted when a touch began.
 */
#include "hosts/common/window_host.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/app/screen_capture.hpp"
#include "hosts/common/host_world.hpp"

namespace host {

namespace {

constexpr double kLongestFrame = 0.1;
// A touch whose sound has not come within this many frames made none.
constexpr long long kSoundWaitFrames = 30;

// Holds a reference to the owning pointer, not to the renderer, so a renderer made after a context
// loss is picked up without a new source. The pointer itself must outlive this object.
class RendererFrameSource : public engine::FrameSource {
  public:
    explicit RendererFrameSource(const std::unique_ptr<engine::GlRenderer>& renderer)
        : renderer_(renderer) {}
    engine::RgbImage readFrame(int width, int height) override {
        if (!renderer_) throw std::runtime_error("no frame to read: the GL context is lost");
        return renderer_->readPixels(width, height);
    }

  private:
    const std::unique_ptr<engine::GlRenderer>& renderer_;
};

}  // namespace

void installWindowServices(engine::Engine& e, WindowServices& w, WindowServiceOptions o,
                           std::function<std::pair<int, int>()> drawSize) {
    // Comes first: the application set below takes the place of the one installed here.
    installServices(e, o.settingsFile, o.onDevice);
    if (o.links)
        e.setService(std::make_unique<engine::Application>(
            e, engine::ApplicationSettings{o.dataFolder, o.onDevice}, std::move(o.links)));
    w.renderer = std::make_unique<engine::GlRenderer>(e);
    e.setService(std::make_unique<engine::ScreenCapture>(
        e, std::make_unique<RendererFrameSource>(w.renderer)));
#ifdef __EMSCRIPTEN__
    engine::installWebAudio(e, o.sound);
    w.audio = engine::webAudioBackend(e);
#else
    engine::installOpenAlAudio(e, o.sound);
    w.audio = engine::openAlBackend(e);
#endif
    // Asked before drawSize is moved into the drawer below. A size of 0 is raised to 1 for the
    // screen.
    const auto [width, height] = drawSize();
    e.service<engine::Screen>().setSize(std::max(1, width), std::max(1, height));
    e.setDrawer([&renderer = w.renderer, size = std::move(drawSize)](engine::Engine&) {
        if (!renderer) return;
        const auto [width, height] = size();
        renderer->draw(width, height);
    });
}

double realFrameTime(const engine::Engine& e, double sinceLast, double fixedDt) {
    if (e.frameCount() == 0) return fixedDt;
    // A stall of 2.5 s counts as 0.1 s, and a negative difference as 0.
    return std::clamp(sinceLast, 0.0, kLongestFrame);
}

std::optional<std::pair<int, int>> TurnFollower::turnAsked(const engine::Screen& screen, int w,
                                                           int h) {
    const std::pair<int, int> wanted{screen.width(), screen.height()};
    // asked_ silences repeats while the host is still turning: a 1080x1920 surface with a
    // 1920x1080 screen yields one request, then nothing.
    if (wanted == std::pair{w, h} || wanted == asked_) return std::nullopt;
    asked_ = wanted;
    return wanted;
}

void Durations::add(double v) {
    ++count;
    total += v;
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
}

SoundQueued soundQueued(const SoundDevice& device) {
#ifdef __EMSCRIPTEN__
    const engine::WebAudioStats s = device.stats();
    return {s.framesPosted, s.lastSoundFrame, s.lastSoundPostedAt};
#else
    const engine::DeviceMixerStats s = device.stats().mix;
    return {s.framesPosted, s.lastSoundFrame, s.lastSoundMixedAt};
#endif
}

std::optional<long long> TouchToSound::frame(engine::Engine& e, const SoundQueued& sound,
                                             std::chrono::steady_clock::time_point frameStart) {
    const long long now = e.frameCount();
    // One touch is followed at a time; pendingFrame 0 means none, and touches beginning meanwhile
    // are not measured.
    if (pendingFrame == 0) {
        for (const engine::Touch& t : e.input().allTouches())
            if (t.phase == engine::TouchPhase::Began) {
                pendingFrame = now;
                pendingPost = sound.framesPosted;
                pendingSince = frameStart;
            }
    }
    if (pendingFrame == 0) return std::nullopt;
    // The device's side queues a frame's sound a little after the frame (the desktop's feeding
    // thread), so a touch's sound may be seen a frame or two later.
    if (pendingPost > 0 && sound.lastSoundFrame >= pendingPost) {
        // With 120 frames posted at the touch and a sound in frame 122, the delay is 2 game
        // frames.
        const long long d = sound.lastSoundFrame - pendingPost;
        ++measured;
        total += d;
        highest = std::max(highest, d);
        toQueue.add(
            std::chrono::duration<double, std::milli>(sound.lastSoundAt - pendingSince).count());
        pendingFrame = 0;
        return d;
    }
    // A touch of frame 100 is given up at frame 131 and counted as silent, which frees the slot
    // for the next one.
    if (now - pendingFrame > kSoundWaitFrames) {
        ++silent;
        pendingFrame = 0;
    }
    return std::nullopt;
}

}  // namespace host
