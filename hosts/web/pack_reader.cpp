#include "hosts/web/pack_reader.hpp"

#include <emscripten.h>

namespace {

// clang-format off
EM_JS(double, page_file_size, (const char* path), {
    const bytes = Module.quindrelPage.file(UTF8ToString(path));
    return bytes ? bytes.length : -1;
});
EM_JS(void, page_file_copy, (const char* path, char* to), {
    HEAPU8.set(Module.quindrelPage.file(UTF8ToString(path)), to);
});
// clang-format on

// The packs list absolute paths with single slashes; the engine joins its root "/" and a path.
std::string packPath(const std::string& path) {
    std::string out;
    for (char c : path)
        if (c != '/' || out.empty() || out.back() != '/') out += c;
    return out;
}

}  // namespace

namespace web {

std::string PackReader::read(const std::string& path, std::size_t maxBytes) const {
    const std::string name = packPath(path);
    const double size = page_file_size(name.c_str());
    if (size < 0) throw engine::FileReadError(path, "in none of the page's data packs");
    if (size > static_cast<double>(maxBytes)) throw engine::tooLarge(path, maxBytes);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!bytes.empty()) page_file_copy(name.c_str(), bytes.data());
    return bytes;
}

}  // namespace web
