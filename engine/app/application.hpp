// The application service: quit, links, package identifier, device test, data folder, file writes,
// log.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/app/url_opener.hpp"
#include "engine/core/engine.hpp"

namespace engine {

struct ApplicationSettings {
    /// The user's data folder for the app (created when missing).
    std::string persistentDataPath;
    /// Running on a phone rather than in a desktop or test run (the headless --on-device).
    bool onDevice = false;
};

class Application : public Service {
  public:
    Application(Engine& engine, ApplicationSettings settings, std::unique_ptr<UrlOpener> opener);

    /// Asks the host loop to end; traced `quit`.
    void quit();
    bool quitRequested() const { return quitRequested_; }

    /// Opens an http, https or market link with the system; anything else is refused with a log
    /// line. Traced `url` with whether it was handed over. Never throws: a failed hand-over is
    /// logged and gives false.
    bool openUrl(std::string_view url);
    /// Whether openUrl would hand the link over.
    static bool isOpenableUrl(std::string_view url);

    /// The build's package identifier (compile definition QUINDREL_PACKAGE_ID).
    std::string_view packageIdentifier() const;
    bool isOnDevice() const { return onDevice_; }
    void setOnDevice(bool on) { onDevice_ = on; }
    const std::string& persistentDataPath() const { return dataPath_; }

    /// Writes the whole file or nothing: a temporary file beside it, flushed to disk, renamed over
    /// `path`. Traced `file` with path and byte count. Throws std::runtime_error naming the path
    /// and the reason; the old file, if any, is then left as it was.
    void writeFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes);

    void log(std::string_view text, LogLevel level = LogLevel::Info) { engine_.log(text, level); }

    /// How a host hands a written file to the player (a browser's share sheet or a download);
    /// it returns false when it could not.
    using FileOffer = std::function<bool(const std::string& path, std::string_view mimeType,
                                         std::string_view text)>;
    void setFileOffer(FileOffer offer) { fileOffer_ = std::move(offer); }
    /// Hands `path` to the player through the host's file offer; false where the host has none
    /// (a desktop window, a headless run) or it failed. Never throws.
    bool offerFile(const std::string& path, std::string_view mimeType, std::string_view text);

    /// How a host that is no phone vibrates (a browser's navigator.vibrate); false when it could
    /// not.
    using Vibrator = std::function<bool(int milliseconds)>;
    void setVibrator(Vibrator vibrator) { vibrator_ = std::move(vibrator); }
    /// A short vibration: on a phone the host activity's `vibrate` (traced as an `android` call),
    /// elsewhere the host's vibrator. A host with neither says once that it cannot. Never throws.
    bool vibrate(int milliseconds);

  private:
    Engine& engine_;
    std::string dataPath_;
    bool onDevice_;
    bool quitRequested_ = false;
    std::unique_ptr<UrlOpener> opener_;
    FileOffer fileOffer_;
    Vibrator vibrator_;
    bool saidCannotVibrate_ = false;
};

}  // namespace engine
