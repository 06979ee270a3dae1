#include "engine/core/file_reader.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {

std::string FileSystemReader::read(const std::string& path) const {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) throw FileReadError("'" + path + "': no such file");
    // A folder, a device or a pipe is no file of the game's (and /dev/zero never ends).
    if (!std::filesystem::is_regular_file(status))
        throw FileReadError("'" + path + "': not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileReadError("'" + path + "': cannot open it: " + std::strerror(errno));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw FileReadError("'" + path + "': cannot read it");
    return bytes;
}

const FileReader& fileReader(const Engine& engine) {
    static const FileSystemReader fileSystem;
    if (const FileReader* reader = engine.findService<FileReader>()) return *reader;
    return fileSystem;
}

std::string readFile(const Engine& engine, const std::string& path) {
    return fileReader(engine).read(path);
}

}  // namespace engine
