// The one way the engine reads its files: scene files, clips, fonts, sounds and art.
#pragma once

#include <stdexcept>
#include <string>

#include "engine/core/engine.hpp"

namespace engine {

/// A file that cannot be read; the message names the path and why.
class FileReadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Where a host keeps the game's files: the file system (headless and desktop hosts), the
/// page's data packs (web) or the app's packaged assets (Android). Paths are those
/// Engine::assetPath gives.
class FileReader : public Service {
  public:
    /// The whole file. Throws FileReadError when there is none or it cannot be read.
    virtual std::string read(const std::string& path) const = 0;
};

/// The file system's regular files.
class FileSystemReader : public FileReader {
  public:
    std::string read(const std::string& path) const override;
};

/// The engine's reader; the file system when the host installed none.
const FileReader& fileReader(const Engine& engine);

/// `path` through the engine's reader.
std::string readFile(const Engine& engine, const std::string& path);

}  // namespace engine
