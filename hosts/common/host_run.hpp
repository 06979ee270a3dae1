// One run of the game in a host: the shared flags applied to an engine, and a frame step that a
// counted loop, a window's loop or a web page's animation-frame callback can drive.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "hosts/common/host_options.hpp"
#include "hosts/common/host_world.hpp"
#include "hosts/common/input_script.hpp"

namespace host {

class HostRun {
  public:
    /// Prepares the game under the options' root, opens the trace and reads the input script;
    /// `program` starts the lines written on standard error. Throws std::exception with a reason
    /// for the user when one of them cannot be had.
    HostRun(engine::Engine& engine, HostOptions options, std::string program);
    /// Closes the settings store and lets go of the trace file.
    ~HostRun();
    HostRun(const HostRun&) = delete;
    HostRun& operator=(const HostRun&) = delete;

    engine::Engine& engine() { return engine_; }
    const HostOptions& options() const { return options_; }
    const std::vector<engine::SceneInfo>& buildList() const { return buildList_; }
    /// The frame of the input script's last command; 0 without a script.
    long long lastScriptFrame() const { return lastScriptFrame_; }

    /// Plays the input script through `world` and asks for the first scene. Call it once the
    /// host's services are installed. Throws std::invalid_argument for an index not in the list.
    void start(ScriptWorld world = scriptWorld());

    /// One engine frame, then the checks after it: a refused scene or script command ends the run
    /// with exit code 1 and one line on standard error; watched objects are traced. While hidden
    /// it steps nothing (a script's stay in the background counts down). False when the run is
    /// over: after a refusal, or when the game asked to quit.
    bool step(double dt);
    /// 0 while the run goes well, 1 once the scene or a script command was refused.
    int exitCode() const { return exitCode_; }

    /// The window or page was hidden (minimised, another tab, the phone's home screen) or shown
    /// again. While hidden no frame is stepped or drawn and the sound device is paused; the first
    /// frame after it steps by the fixed dt, so the game goes on where it was. Traced
    /// `background`.
    void setHidden(bool hidden);
    bool hidden() const { return hidden_; }

  private:
    bool refuse(const std::string& why);

    engine::Engine& engine_;
    HostOptions options_;
    std::string program_;
    std::vector<engine::SceneInfo> buildList_;
    std::ofstream traceFile_;
    std::vector<ScriptCommand> script_;
    long long lastScriptFrame_ = 0;
    std::unique_ptr<InputPlayer> player_;
    int exitCode_ = 0;
    bool hidden_ = false;
    bool justShown_ = false;
    // A script's stay in the background: asked during a frame, begun after it.
    long long backgroundAsked_ = 0;
    long long backgroundLeft_ = 0;
};

}  // namespace host
