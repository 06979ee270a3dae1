// What the web host asks of its page (hosts/web/page/quindrel.js): the canvas's size, the input
// queued since the last frame, the safe area, the sound's context, the scenes' data, orientation,
// and what the player is shown.
#pragma once

#include <functional>
#include <string>

#include "engine/app/screen.hpp"
#include "engine/input/input.hpp"
#include "hosts/common/host_run.hpp"

namespace web {

/// Makes a WebGL 1 context on the page's canvas current (opaque, with depth, no antialiasing);
/// false when the browser gives none. When the browser takes it away (a phone short of memory)
/// every GL object is gone and `lost` is called; when it gives it back, it is made current and
/// `restored` is called (after an error shown, should it come back unusable).
bool makeGlContext(std::function<void()> lost, std::function<void()> restored);

/// The canvas's drawing buffer in device pixels, as the page last sized it to its box.
struct CanvasSize {
    int width = 1;
    int height = 1;
};
CanvasSize canvasSize();

/// How far notches and rounded corners reach into the canvas (the page's safe-area insets), in
/// device pixels.
engine::ScreenInsets safeInsets();

/// Hands the page the sound's Web Audio context, for the page to resume on the player's gestures.
void shareSoundContext();

/// Feeds the touches, back presses and accelerometer readings the page queued into `input`.
void takeInput(engine::Input& input);

enum class DataState { Loading, Ready, Failed };
/// Whether the files of the scene in `sceneFile` are in the file system; asks the page to fetch
/// them the first time a scene is asked for (a scene not in the page's list needs no data).
DataState sceneData(const std::string& sceneFile);

/// Asks the browser to hold the screen in this orientation (where it can: full screen on phones).
void lockOrientation(engine::ScreenOrientation orientation);

/// Reports one frame to the page: its number and the time the step took (milliseconds), for the
/// page's figures.
void frameDone(long long frame, double stepMs);
/// Reports the frames from a touch to the onset of the sound it made.
void touchToSound(long long frames);

/// Replaces the game with a page that says it has ended and offers to start again.
void showEnded();
/// Shows why the game cannot go on.
void showError(const std::string& why);

/// Lets the page tell `run` that it is hidden or shown again, and its test helper ask where a
/// player touches an object (host::screenPointOf). The run lasts as long as the page.
void answerPage(host::HostRun& run);

/// Hands a file of the page's file system to the player: the browser's share sheet where it has
/// one that takes files, a download otherwise. False when the file cannot be read.
bool offerFile(const std::string& path, const std::string& mimeType, const std::string& text);

/// A short vibration through navigator.vibrate; false where the browser has none.
bool vibrate(int milliseconds);

}  // namespace web
