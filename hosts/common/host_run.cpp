/*
 * Drives the game one frame at a time under a host's options. The constructor does the work that
 * depends on files, start() hands the script to an InputPlayer and asks for the first scene, and
 * step() runs a frame and then checks what it left behind. A script's stay in the background is
 * noted in backgroundAsked_ during the frame and counted down in backgroundLeft_ afterwards.
 */
#include "hosts/common/host_run.hpp"

#include <iostream>
#include <stdexcept>
#include <utility>

#include "engine/audio/audio_mixer.hpp"
#include "game/prepare_game.hpp"

namespace host {

HostRun::HostRun(engine::Engine& e, HostOptions options, std::string program)
    : engine_(e), options_(std::move(options)), program_(std::move(program)) {
    engine_.setAssetRoot(options_.root);
    buildList_ = quindrel::prepareGame(engine_, options_.root);
    if (!openTrace(engine_, options_.trace, traceFile_))
        throw std::runtime_error(options_.trace + ": cannot write the trace");
    if (!options_.input.empty()) script_ = parseInputScript(options_.input);
    // The parsed script is sorted by frame, so its last entry has the highest one; it is noted now
    // because start() moves the script into the player.
    if (!script_.empty()) lastScriptFrame_ = script_.back().frame;
}

HostRun::~HostRun() {
    shutdown(engine_);
    // The engine is only borrowed and can outlive traceFile_, which is destroyed right after this
    // body, so the trace must let go of that stream first.
    engine_.trace().setOutput(nullptr);
}

void HostRun::start(ScriptWorld world) {
    if (!options_.input.empty()) {
        if (!world.background)
            world.background = [this](engine::Engine&, long long frames) {
                backgroundAsked_ = frames;
            };
        player_ =
            std::make_unique<InputPlayer>(std::move(script_), options_.input, std::move(world));
        player_->attach(engine_);
    }
    requestScene(engine_, options_.scene);
}

void HostRun::setHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    justShown_ = !hidden;
    if (auto* mixer = engine_.findService<engine::AudioMixer>()) mixer->backend().setPaused(hidden);
    if (auto ev = engine_.trace().event(engine::trace_events::background, nullptr))
        ev.boolean("hidden", hidden);
}

bool HostRun::step(double dt) {
    if (exitCode_ != 0) return false;
    if (hidden_) {
        // After `background 3` the next three calls count down to 0 without a frame, the third
        // shows the game again and the fourth steps it. A count already at 0 means the host did
        // the hiding, and the run waits for its setHidden(false).
        if (backgroundLeft_ > 0 && --backgroundLeft_ == 0) setHidden(false);
        return !quitRequested(engine_);
    }
    // The time spent hidden is no game time.
    if (justShown_) dt = options_.dt;
    justShown_ = false;
    engine_.frame(dt);
    if (backgroundAsked_ > 0) {
        backgroundLeft_ = std::exchange(backgroundAsked_, 0);
        setHidden(true);
    }
    if (engine_.frameCount() == 1 && !engine_.sceneError().empty())
        return refuse("scene refused: " + engine_.sceneError());
    if (player_ && !player_->error().empty()) return refuse("input script: " + player_->error());
    traceWatched(engine_, options_.watch);
    return !quitRequested(engine_);
}

bool HostRun::refuse(const std::string& why) {
    std::cerr << program_ << ": " << why << "\n";
    exitCode_ = 1;
    return false;
}

}  // namespace host
