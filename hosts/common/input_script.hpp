// Input scripts of scripted runs: one command a line, "FRAME COMMAND ARGS", '#' starts a comment.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace host {

struct ScriptCommand {
    long long frame = 0;
    int line = 0;
    std::string verb;
    std::vector<std::string> args;
};

/// How large an input script may be.
constexpr std::size_t kMaxInputScriptBytes = std::size_t{16} << 20;

/// Reads and checks a script (a regular file of at most kMaxInputScriptBytes; a leading
/// byte-order mark is passed over); throws std::runtime_error "FILE:LINE: why" on a bad line,
/// "FILE: cannot read the input script: why" when it cannot be read.
std::vector<ScriptCommand> parseInputScript(const std::string& file);
std::vector<ScriptCommand> parseInputScriptText(const std::string& text,
                                                const std::string& shownName);

/// What the script player needs from the facilities: where things are on the screen, and the
/// controls' values.
struct ScriptWorld {
    /// The screen point of a target's collider centre through the main camera, or through the
    /// camera at `cameraPath` when it is not empty. Throws with a reason when it cannot.
    std::function<engine::Vec2(engine::Engine&, engine::GameObject& target,
                               const std::string& cameraPath)>
        targetPoint;
    /// The centre of a UI control's rectangle on the screen; throws when it is not a control.
    std::function<engine::Vec2(engine::Engine&, engine::GameObject& control)> controlPoint;
    /// Why a finger could not press the control (covered, collapsed, its canvas off); empty
    /// when it could.
    std::function<std::string(engine::Engine&, engine::GameObject& control)> untouchable;
    /// Changes a slider, scroll bar or toggle as a player's hand would; throws on a bad value.
    std::function<void(engine::Engine&, engine::GameObject& control, const std::string& value)>
        setControl;
    /// The screen changes size (orientation follows).
    std::function<void(engine::Engine&, int width, int height)> setScreen;
    /// The app is sent to the background after this frame and shown again `frames` frames'
    /// time later (the player left for the home screen and came back).
    std::function<void(engine::Engine&, long long frames)> background;
};

/// The longest stay in the background a script may ask for: an hour at 60 frames a second.
inline constexpr long long kMaxBackgroundFrames = 60LL * 3600;

/// Plays a script into the engine: touches, keys and sensors at step 2 of each frame (before the
/// input is sampled), control changes at step 4 (where a finger's would happen).
class InputPlayer {
  public:
    InputPlayer(std::vector<ScriptCommand> commands, std::string file, ScriptWorld world);

    /// Installs the player as the engine's input and UI feeder.
    void attach(engine::Engine& engine);
    /// Applies the commands of the engine's current frame but `set`.
    void feedInput(engine::Engine& engine);
    /// Applies the `set` commands of the engine's current frame.
    void feedUi(engine::Engine& engine);
    /// The first command that could not be carried out ("FILE:LINE: why"), empty when none.
    const std::string& error() const { return error_; }

  private:
    void apply(engine::Engine& engine, const ScriptCommand& c);
    void run(engine::Engine& engine, bool ui);
    engine::GameObject& target(engine::Engine& engine, const std::string& what) const;

    std::vector<ScriptCommand> commands_;
    std::size_t inputCursor_ = 0;
    std::size_t uiCursor_ = 0;
    std::string file_;
    ScriptWorld world_;
    std::string error_;
    struct Release {
        int id;
        engine::Vec2 at;
    };
    std::vector<Release> releases_;  // taps and clicks lift in the frame after they began
    int nextTapId_ = 100;
    static constexpr int kHeldId = 1;
    bool held_ = false;
    engine::Vec2 heldAt_{0, 0};
};

}  // namespace host
