// What the web host asks of its page (hosts/web/page/quindrel.js): the canvas's size, the input
// queued since the last frame, the scenes' data, orientation, and what the player is shown.
#pragma once

#include <string>

#include "engine/app/screen.hpp"
#include "engine/input/input.hpp"

namespace web {

/// The canvas's drawing buffer in device pixels, as the page last sized it to its box.
struct CanvasSize {
    int width = 1;
    int height = 1;
};
CanvasSize canvasSize();

/// Feeds the touches, back presses and accelerometer readings the page queued into `input`.
void takeInput(engine::Input& input);

enum class DataState { Loading, Ready, Failed };
/// Whether the files of the scene in `sceneFile` are in the file system; asks the page to fetch
/// them the first time a scene is asked for (a scene not in the page's list needs no data).
DataState sceneData(const std::string& sceneFile);

/// Asks the browser to hold the screen in this orientation (where it can: full screen on phones).
void lockOrientation(engine::ScreenOrientation orientation);

/// What the sound queue did so far (OpenAlStats), for the page's figures.
struct SoundCounts {
    long long underruns = 0;
    long long flushes = 0;
    int waitingFrames = 0;
};
/// Reports one frame to the page: its number, the time the step took (milliseconds) and the
/// sound queue's counts.
void frameDone(long long frame, double stepMs, const SoundCounts& sound);
/// Reports the frames from a touch to the onset of the sound it made.
void touchToSound(long long frames);

/// Replaces the game with a page that says it has ended and offers to start again.
void showEnded();
/// Shows why the game cannot go on.
void showError(const std::string& why);

/// Hands a file of the page's file system to the player: the browser's share sheet where it has
/// one that takes files, a download otherwise. False when the file cannot be read.
bool offerFile(const std::string& path, const std::string& mimeType, const std::string& text);

/// A short vibration through navigator.vibrate; false where the browser has none.
bool vibrate(int milliseconds);

}  // namespace web
