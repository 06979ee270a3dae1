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
    installServices(e, o.settingsFile, o.onDevice);
    if (o.links)
        e.setService(std::make_unique<engine::Application>(
            e, engine::ApplicationSettings{o.dataFolder, o.onDevice}, std::move(o.links)));
    w.renderer = std::make_unique<engine::GlRenderer>(e);
    e.setService(std::make_unique<engine::ScreenCapture>(
        e, std::make_unique<RendererFrameSource>(w.renderer)));
    engine::installOpenAlAudio(e, o.sound);
    w.audio = engine::openAlBackend(e);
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
    return std::clamp(sinceLast, 0.0, kLongestFrame);
}

std::optional<std::pair<int, int>> TurnFollower::turnAsked(const engine::Screen& screen, int w,
                                                           int h) {
    const std::pair<int, int> wanted{screen.width(), screen.height()};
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

std::optional<long long> TouchToSound::frame(engine::Engine& e, const engine::OpenAlBackend& audio,
                                             long long advancesBefore,
                                             std::chrono::steady_clock::time_point frameStart) {
    const long long now = e.frameCount();
    if (pendingFrame == 0) {
        for (const engine::Touch& t : e.input().allTouches())
            if (t.phase == engine::TouchPhase::Began) {
                pendingFrame = now;
                pendingSince = frameStart;
            }
    }
    const engine::OpenAlStats& s = audio.stats();
    // An idle device (nothing played yet) waits for no frame: the figures count those it plays.
    if (s.waitingFrames > 0) {
        ++playingFrames;
        waitingFrames += s.waitingFrames;
        aheadFrames += s.aheadFrames;
        mostAhead = std::max(mostAhead, s.aheadFrames);
    }
    if (pendingFrame == 0) return std::nullopt;
    if (s.advances > advancesBefore && s.lastOnsetAdvance == s.advances) {
        const long long d = now - pendingFrame;
        ++measured;
        total += d;
        highest = std::max(highest, d);
        toQueue.add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                              pendingSince)
                        .count());
        pendingFrame = 0;
        return d;
    }
    if (now - pendingFrame > kSoundWaitFrames) {
        ++silent;
        pendingFrame = 0;
    }
    return std::nullopt;
}

}  // namespace host
