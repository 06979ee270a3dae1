// The one place where the engine fetches a file's bytes: bounded, and regular files only.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace engine {

/// A file that could not be read; the message says why ("cannot open the file", ...).
class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// The bytes of the regular file at `path`. Throws FileError when it cannot be opened, is not a
/// regular file (a device or a pipe could feed bytes without end) or holds more than `maxBytes`.
std::string readFile(const std::string& path, std::size_t maxBytes);

}  // namespace engine
