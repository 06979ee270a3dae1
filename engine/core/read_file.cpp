#include "engine/core/read_file.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace engine {

std::string readFile(const std::string& path, std::size_t maxBytes) {
    // Asked before opening: opening a pipe would wait for a writer.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) throw FileError("cannot open the file");
    if (!S_ISREG(info.st_mode)) throw FileError("not a regular file");
    const FileError tooLarge("larger than the limit of " + std::to_string(maxBytes) + " bytes");
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) throw tooLarge;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError("cannot open the file");
    // One byte past the limit shows a file that grew since it was measured.
    std::string text(static_cast<std::size_t>(info.st_size) + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    while (text.size() <= maxBytes && in) {
        char more[4096];
        in.read(more, sizeof more);
        text.append(more, static_cast<std::size_t>(in.gcount()));
    }
    if (text.size() > maxBytes) throw tooLarge;
    return text;
}

bool staysInside(std::string_view name) {
    std::filesystem::path normal = std::filesystem::path(name).lexically_normal();
    return !name.empty() && normal.is_relative() && !normal.has_root_name() &&
           *normal.begin() != "..";
}

}  // namespace engine
