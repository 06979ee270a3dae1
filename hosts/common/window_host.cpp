#include "hosts/common/window_host.hpp"

#include <algorithm>

#include "engine/app/screen_capture.hpp"
#include "hosts/common/host_world.hpp"

namespace host {

namespace {

constexpr double kLongestFrame = 0.1;
// A touch whose sound has not come within this many frames made none.
constexpr long long kSoundWaitFrames = 30;

class RendererFrameSource : public engine::FrameSource {
  public:
    explicit RendererFrameSource(const engine::GlRenderer& renderer) : renderer_(renderer) {}
    engine::RgbImage readFrame(int width, int height) override {
        return renderer_.readPixels(width, height);
    }

  private:
    const engine::GlRenderer& renderer_;
};

}  // namespace

WindowServices installWindowServices(engine::Engine& e, WindowServiceOptions o,
                                     std::function<std::pair<int, int>()> drawSize) {
    WindowServices w;
    installServices(e, o.settingsFile, o.onDevice);
    if (o.links)
        e.setService(std::make_unique<engine::Application>(
            e, engine::ApplicationSettings{o.dataFolder, o.onDevice}, std::move(o.links)));
    w.renderer = std::make_unique<engine::GlRenderer>(e);
    e.setService(std::make_unique<engine::ScreenCapture>(
        e, std::make_unique<RendererFrameSource>(*w.renderer)));
    engine::installOpenAlAudio(e, o.sound);
    w.audio = engine::openAlBackend(e);
    e.setDrawer([renderer = w.renderer.get(), size = std::move(drawSize)](engine::Engine&) {
        const auto [width, height] = size();
        renderer->draw(width, height);
    });
    return w;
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

std::optional<long long> TouchToSound::frame(engine::Engine& e, const engine::OpenAlBackend& audio,
                                             long long advancesBefore) {
    const long long now = e.frameCount();
    if (pendingFrame == 0) {
        for (const engine::Touch& t : e.input().allTouches())
            if (t.phase == engine::TouchPhase::Began) pendingFrame = now;
    }
    const engine::OpenAlStats& s = audio.stats();
    waitingFrames += s.waitingFrames;
    if (pendingFrame == 0) return std::nullopt;
    if (s.advances > advancesBefore && s.lastOnsetAdvance == s.advances) {
        const long long d = now - pendingFrame;
        ++measured;
        total += d;
        highest = std::max(highest, d);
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
