// The one place where the engine fetches a file's bytes (bounded, regular files only), and the
// check that keeps the names files give inside their folder.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

/// A file that could not be read; the message says why ("cannot open the file", ...).
class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// The bytes of the regular file at `path`. Throws FileError when it cannot be opened, is not a
/// regular file (a device or a pipe could feed bytes without end) or holds more than `maxBytes`.
std::string readFile(const std::string& path, std::size_t maxBytes);

/// Whether `name`, a file name that a file gives (a template, a clip, an image), stays inside the
/// folder it is taken from: relative, not empty and never climbing above it with "..".
bool staysInside(std::string_view name);

}  // namespace engine
