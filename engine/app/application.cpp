/*
 * Gives the rest of the engine its contact with the host system: ending the run, opening links,
 * writing files, handing files over and vibrating. Link opening, file offers and vibration go
 * through pluggable parts (an opener, callbacks or the Android bridge) and turn a standard
 * exception from them into a log line and a false result. File writing instead throws, since its
 * caller has to know that the data was not stored. Quitting only sets a flag, which the host loop
 * has to poll.
 */
#include "engine/app/application.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/app/android_bridge.hpp"

#ifndef QUINDREL_PACKAGE_ID
#define QUINDREL_PACKAGE_ID "com.quindrel.guns"
#endif

namespace engine {

namespace {

// Closes and removes the temporary file unless the write got to the rename.
struct TempFile {
    // -1 means no descriptor is owned; the destructor then has nothing to close.
    int fd = -1;
    std::string path;
    bool keep = false;
    ~TempFile() {
        if (fd >= 0) ::close(fd);
        if (!keep && !path.empty()) ::unlink(path.c_str());
    }
};

[[noreturn]] void fail(const std::string& path, const std::string& what, int err) {
    throw std::runtime_error("cannot write '" + path + "': " + what + ": " + std::strerror(err));
}

}  // namespace

Application::Application(Engine& engine, ApplicationSettings settings,
                         std::unique_ptr<UrlOpener> opener)
    : engine_(engine),
      dataPath_(std::move(settings.persistentDataPath)),
      onDevice_(settings.onDevice),
      opener_(std::move(opener)) {
    // Tests the member because the path was moved out of `settings`. A folder that cannot be
    // created is only a warning, so construction still succeeds.
    if (!dataPath_.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dataPath_, ec);
        if (ec)
            engine_.log("cannot create the data folder '" + dataPath_ + "': " + ec.message(),
                        LogLevel::Warning);
    }
}

void Application::quit() {
    quitRequested_ = true;
    engine_.trace().event(trace_events::quit, nullptr);
}

bool Application::isOpenableUrl(std::string_view url) {
    size_t colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    std::string scheme;
    for (char c : url.substr(0, colon))
        scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (scheme != "http" && scheme != "https" && scheme != "market") return false;
    std::string_view rest = url.substr(colon + 1);
    if (rest.size() < 3 || rest.substr(0, 2) != "//") return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

bool Application::openUrl(std::string_view url) {
    bool opened = false;
    if (!isOpenableUrl(url)) {
        engine_.log("refused to open '" + std::string(url) +
                        "': only http, https and market links are opened",
                    LogLevel::Warning);
    } else if (!opener_) {
        engine_.log("cannot open '" + std::string(url) + "': no link opener installed",
                    LogLevel::Warning);
    } else {
        try {
            opener_->open(std::string(url));
            opened = true;
        } catch (const std::exception& e) {
            engine_.log("cannot open '" + std::string(url) + "': " + e.what(), LogLevel::Warning);
        }
    }
    // Reached on all three paths, so refused and failed links are traced too, with `opened` false.
    if (auto ev = engine_.trace().event(trace_events::url, nullptr))
        ev.str("url", url).boolean("opened", opened);
    return opened;
}

std::string_view Application::packageIdentifier() const {
    return QUINDREL_PACKAGE_ID;
}

void Application::writeFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (path.empty()) throw std::invalid_argument("writeFileAtomic: the path is empty");
    std::filesystem::path target(path);
    std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
    TempFile tmp;
    // The temporary file sits in the target's folder because a rename cannot cross file systems.
    // For "save/a.json" the template is "save/.a.json.tmp-XXXXXX"; mkostemp overwrites the X's in
    // place, so `tmp.path` then holds the real name.
    tmp.path = (dir / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    tmp.fd = ::mkostemp(tmp.path.data(), O_CLOEXEC);
    if (tmp.fd < 0) {
        // Saved first, as the string work below may change errno. The path is cleared because no
        // file was created for the destructor to remove.
        int err = errno;
        tmp.path.clear();
        fail(path, "cannot create a temporary file in '" + dir.string() + "'", err);
    }
    ::fchmod(tmp.fd, 0644);
    const std::uint8_t* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(tmp.fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(path, "writing", errno);
        }
        // A write may take fewer bytes than asked: if 4096 of 10000 are taken, the loop goes on
        // with the remaining 5904.
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(tmp.fd) != 0) fail(path, "flushing to disk", errno);
    // Ownership is given up before closing, so that when close fails and `fail` throws, the
    // destructor does not close the same number again.
    int fd = tmp.fd;
    tmp.fd = -1;
    if (::close(fd) != 0) fail(path, "closing", errno);
    if (::rename(tmp.path.c_str(), path.c_str()) != 0) fail(path, "renaming into place", errno);
    // After the rename the temporary name no longer exists, so the destructor must not unlink it.
    tmp.keep = true;
    // The rename itself is durable once the folder's entry is on disk.
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    if (auto ev = engine_.trace().event(trace_events::file, nullptr))
        ev.str("path", path).integer("bytes", static_cast<long long>(bytes.size()));
}

bool Application::offerFile(const std::string& path, std::string_view mimeType,
                            std::string_view text) {
    if (!fileOffer_) return false;
    try {
        return fileOffer_(path, mimeType, text);
    } catch (const std::exception& e) {
        log("offering " + path + " failed: " + e.what(), LogLevel::Warning);
        return false;
    }
}

bool Application::vibrate(int milliseconds) {
    milliseconds = std::max(milliseconds, 0);
    try {
        if (onDevice_) {
            // On a device without a bridge, control falls through to the notice at the end;
            // `vibrator_` is not consulted there.
            if (auto* bridge = engine_.findService<AndroidBridge>()) {
                JavaObject activity = bridge->hostActivity();
                // Caught below like a failure of the call itself, so it ends as a warning and
                // false.
                if (!activity) throw JavaError("no host activity");
                bridge->call(activity, "vibrate", {milliseconds});
                return true;
            }
        } else if (vibrator_) {
            return vibrator_(milliseconds);
        }
    } catch (const std::exception& e) {
        engine_.log(std::string("cannot vibrate: ") + e.what(), LogLevel::Warning);
        return false;
    }
    if (!saidCannotVibrate_) engine_.log("this host cannot vibrate", LogLevel::Info);
    saidCannotVibrate_ = true;
    return false;
}

}  // namespace engine
