/*
 * Reads whole files under a byte limit, either through a reader service found on the engine or
 * straight from the file system. The limit is tested on the measured size first and on the bytes
 * read afterwards, since the file may change in between. Failures leave as exceptions, so a
 * returned string is within the limit.
 */
#include "engine/core/file_reader.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace engine {

std::string FileSystemReader::read(const std::string& path, std::size_t maxBytes) const {
    // Asked before opening: opening a pipe would wait for a writer.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) throw FileReadError(path, "cannot open the file");
    if (!S_ISREG(info.st_mode)) throw FileReadError(path, "not a regular file");
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) throw tooLarge(path, maxBytes);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw FileReadError(path, std::string("cannot open the file: ") + std::strerror(errno));
    // One byte past the limit shows a file that grew since it was measured.
    std::string text(static_cast<std::size_t>(info.st_size) + 1, '\0');
    // A file measured at 10 bytes gets a buffer of 11: reading 10 hits the end and skips the loop
    // below, while reading 11 leaves the stream good and goes on in chunks.
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    while (text.size() <= maxBytes && in) {
        char more[4096];
        in.read(more, sizeof more);
        text.append(more, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) throw FileReadError(path, "cannot read the file");
    if (text.size() > maxBytes) throw tooLarge(path, maxBytes);
    return text;
}

const FileReader& fileReader(const Engine& engine) {
    static const FileSystemReader fileSystem;
    // Looked up on each call, so the fallback is used only while no service is found.
    if (const FileReader* reader = engine.findService<FileReader>()) return *reader;
    return fileSystem;
}

std::string readFile(const Engine& engine, const std::string& path, std::size_t maxBytes) {
    return fileReader(engine).read(path, maxBytes);
}

std::string readFile(const std::string& path, std::size_t maxBytes) {
    return FileSystemReader().read(path, maxBytes);
}

FileReadError tooLarge(const std::string& path, std::size_t maxBytes) {
    return FileReadError(path, "larger than the limit of " + std::to_string(maxBytes) + " bytes");
}

bool staysInside(std::string_view name) {
    // Normalising first lets "a/../b" pass as "b", while "a/../../b" becomes "../b" and is
    // refused.
    std::filesystem::path normal = std::filesystem::path(name).lexically_normal();
    return !name.empty() && normal.is_relative() && !normal.has_root_name() &&
           *normal.begin() != "..";
}

}  // namespace engine
