// Settings store files: the input is the database file, then optionally its -wal and -shm files,
// separated by "QSEP". Whatever they hold, the store opens (setting a damaged file aside) and
// keeps what is written to it.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/storage/sqlite_settings.hpp"
#include "fuzz/fuzz_world.hpp"

namespace {

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::filesystem::path folder = fuzz::scratch() / "store";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::path file = folder / "settings.db";
    const char* suffixes[] = {"", "-wal", "-shm"};
    for (const char* suffix : suffixes) {
        std::size_t cut = input.find("QSEP");
        writeFile(file.string() + suffix, input.substr(0, cut));
        if (cut == std::string_view::npos) break;
        input.remove_prefix(cut + 4);
    }
    engine::Engine e;
    e.setLogOutput(nullptr);
    engine::SqliteSettings store(e, file);
    for (const char* key : {"musicVolume", "ctrl_mode", "name", ""}) {
        store.getInt(key);
        store.getFloat(key);
        store.getString(key);
    }
    store.setInt("fuzz.int", 42);
    store.setString("fuzz.text", "kept");
    if (store.getInt("fuzz.int") != 42 || store.getString("fuzz.text") != "kept") __builtin_trap();
    store.close();
    engine::SqliteSettings again(e, file);
    if (again.getInt("fuzz.int") != 42 || !again.setAsidePath().empty()) __builtin_trap();
    return 0;
}
