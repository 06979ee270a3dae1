// The one way the engine reads its files: scene files, clips, fonts, sounds and art; bounded, and
// the check that keeps the names files give inside their folder.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/engine.hpp"

namespace engine {

/// A file that cannot be read; the message names the path and why, `reason` says only why.
class FileReadError : public std::runtime_error {
  public:
    FileReadError(const std::string& path, std::string reason)
        : std::runtime_error("'" + path + "': " + reason), reason_(std::move(reason)) {}
    const std::string& reason() const { return reason_; }

  private:
    std::string reason_;
};

/// How large any file of the game's may be unless its kind sets a smaller limit.
constexpr std::size_t kMaxAssetFileBytes = std::size_t{64} << 20;

/// Where a host keeps the game's files: the file system (headless and desktop hosts), the
/// page's data packs (web) or the app's packaged assets (Android). Paths are those
/// Engine::assetPath gives.
class FileReader : public Service {
  public:
    /// The whole file. Throws FileReadError when there is none, it cannot be read or it holds
    /// more than `maxBytes`.
    virtual std::string read(const std::string& path, std::size_t maxBytes) const = 0;
};

/// The file system's regular files (a device or a pipe could feed bytes without end).
class FileSystemReader : public FileReader {
  public:
    std::string read(const std::string& path, std::size_t maxBytes) const override;
};

/// The engine's reader; the file system when the host installed none.
const FileReader& fileReader(const Engine& engine);

/// `path` through the engine's reader.
std::string readFile(const Engine& engine, const std::string& path,
                     std::size_t maxBytes = kMaxAssetFileBytes);

/// The regular file at `path` on the file system (a host's own files: input scripts).
std::string readFile(const std::string& path, std::size_t maxBytes);

/// The refusal of a file larger than `maxBytes`, worded alike by every reader.
FileReadError tooLarge(const std::string& path, std::size_t maxBytes);

/// Whether `name`, a file name that a file gives (a template, a clip, an image), stays inside the
/// folder it is taken from: relative, not empty and never climbing above it with "..".
bool staysInside(std::string_view name);

}  // namespace engine
