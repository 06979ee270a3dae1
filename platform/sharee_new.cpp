/*
 * Takes a picture of the screen without the on-screen controls, saves it as a JPEG and hands it to
 * the player. StartSharing starts the ShareScreenshot routine, which hides the controls' camera,
 * waits for the frame's end, captures, writes the file and then picks a way to share it. The
 * members tie the steps together: isProcessing keeps a second share out, camOpt is the camera to
 * switch back on, and destination carries the file's path to shareOnAndroid.
 */
#include "platform/sharee_new.hpp"

#include <ctime>
#include <exception>
#include <filesystem>

#include "engine/app/android_bridge.hpp"
#include "engine/app/application.hpp"
#include "engine/app/jpeg.hpp"
#include "engine/app/screen_capture.hpp"
#include "engine/ui/toast.hpp"

namespace quindrel {

namespace {
// The object whose camera draws the on-screen controls, left out of the picture.
constexpr const char* kOptionsCamera = "camera options";
constexpr const char* kShareText = "Here is how i build my gun!";
}  // namespace

void ShareeNew::StartSharing() {
    // A tap while a share is running is dropped, not queued.
    if (!isProcessing) startRoutine(ShareScreenshot());
}

std::string ShareeNew::fileNameFor(long long when) {
    std::time_t t = static_cast<std::time_t>(when);
    std::tm local{};
    localtime_r(&t, &local);
    // A four-digit year gives 21 characters and the closing zero, which fits in 32.
    char name[32];
    std::strftime(name, sizeof name, "%Y-%m-%d-%H%M%S.jpg", &local);
    return name;
}

std::string ShareeNew::freePathFor(const std::string& folder, long long when) {
    const std::string name = fileNameFor(when);
    // Cuts the four characters of ".jpg" so that a number can go before the extension.
    const std::string stem = folder + "/" + name.substr(0, name.size() - 4);
    std::string path = stem + ".jpg";
    // Names are only as fine as a second, so a second share within it gets "-2", a third "-3", and
    // no earlier picture is overwritten.
    for (int n = 2; std::filesystem::exists(path); ++n)
        path = stem + "-" + std::to_string(n) + ".jpg";
    return path;
}

engine::Routine ShareeNew::ShareScreenshot() {
    engine::Engine& e = engine();
    isProcessing = true;
    // Whatever fails between here and the end, the flag and the camera come back, so that the
    // next tap shares again.
    std::string failure;
    try {
        engine::Ref<engine::GameObject> holder = e.findByName(kOptionsCamera);
        // With no object of that name, camOpt keeps what an earlier share found; the error below
        // comes only when it is empty.
        if (holder) camOpt = holder->getComponent<engine::Camera>();
        if (!camOpt) throw std::runtime_error("no camera on an object named 'camera options'");
        camOpt->setEnabled(false);
    } catch (const std::exception& ex) {
        failure = ex.what();
    }
    if (failure.empty()) {
        // Lets a frame be drawn with the camera off; captured at once, the picture could still
        // show the controls.
        co_await engine::endOfFrame();
        try {
            engine::RgbImage screen = e.service<engine::ScreenCapture>().capture();
            std::vector<std::uint8_t> dataToSave = engine::encodeJpeg(screen, 75);
            engine::Application& app = e.service<engine::Application>();
            destination = freePathFor(app.persistentDataPath(), std::time(nullptr));
            // Written before any hand-over, since the ways of sharing below pass on the path, not
            // the bytes.
            app.writeFileAtomic(destination, dataToSave);
            if (app.isOnDevice()) {
                shareOnAndroid();
            } else if (app.offerFile(destination, "image/jpeg", kShareText)) {
                e.log("share: offered " + destination);
            } else {
                // Nobody took the file, so it stays where it was saved and the player is told the
                // path.
                e.log("share: saved " + destination);
                engine::showToast(e, "Saved to " + destination);
            }
        } catch (const std::exception& ex) {
            failure = ex.what();
        }
    }
    if (!failure.empty()) e.log("share: not shared: " + failure, engine::LogLevel::Warning);
    // Reached after success and failure alike, as both try blocks turn exceptions into `failure`.
    isProcessing = false;
    if (camOpt) camOpt->setEnabled(true);
}

void ShareeNew::shareOnAndroid() {
    engine::AndroidBridge& b = engine().service<engine::AndroidBridge>();
    const engine::Application& app = engine().service<engine::Application>();
    engine::JavaClass intentClass = b.findClass("android.content.Intent");
    engine::JavaObject intent = b.newObject(intentClass);
    b.call(intent, "setAction", {b.getStatic<std::string>(intentClass, "ACTION_SEND")});
    engine::JavaObject activity = b.hostActivity();
    engine::JavaObject file = b.newObject(b.findClass("java.io.File"), {destination});
    // Other apps cannot open the game's private path, so FileProvider turns it into a content URI.
    // The authority, the package identifier plus ".fileprovider", must match the provider declared
    // in the app's manifest.
    engine::JavaObject uri = b.callStatic<engine::JavaObject>(
        b.findClass("androidx.core.content.FileProvider"), "getUriForFile",
        {activity, std::string(app.packageIdentifier()) + ".fileprovider", file});
    b.call(intent, "putExtra", {b.getStatic<std::string>(intentClass, "EXTRA_STREAM"), uri});
    // Without this flag the receiving app may not read the URI.
    b.call(intent, "addFlags", {b.getStatic<int>(intentClass, "FLAG_GRANT_READ_URI_PERMISSION")});
    b.call(intent, "putExtra", {b.getStatic<std::string>(intentClass, "EXTRA_TEXT"), kShareText});
    b.call(intent, "setType", {"image/jpeg"});
    engine::JavaObject chooser =
        b.callStatic<engine::JavaObject>(intentClass, "createChooser", {intent, "Share on"});
    b.call(activity, "startActivity", {chooser});
}

}  // namespace quindrel
