/*
 * Builds the game-ready engine that fuzz targets share and steps it at a fixed rate. prepare()
 * sets the asset root, readies the game, then installs the in-memory settings and the headless
 * app, whose data folder lies under scratch().
 */
#include "fuzz/fuzz_world.hpp"

#include <unistd.h>

#include <memory>

#include "engine/app/headless_app.hpp"
#include "engine/storage/memory_settings.hpp"
#include "game/prepare_game.hpp"

namespace fuzz {

const std::string& root() {
    static const std::string path = QUINDREL_ROOT;
    return path;
}

const std::filesystem::path& scratch() {
    // Removed when the fuzzer exits (libFuzzer ends with exit(), which runs static destructors).
    static const struct Folder {
        // The process id keeps fuzzers running side by side out of each other's folders.
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("quindrel-fuzz-" + std::to_string(::getpid()));
        Folder() { std::filesystem::create_directories(path); }
        ~Folder() {
            // The error_code overload reports failure without a filesystem_error, which must not
            // leave a destructor.
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } folder;
    return folder.path;
}

void prepare(engine::Engine& e) {
    e.setLogOutput(nullptr);
    e.setAssetRoot(root());
    quindrel::prepareGame(e, root());
    e.setService<engine::Settings>(std::make_unique<engine::MemorySettings>(e));
    engine::installHeadlessApp(e, {(scratch() / "data").string(), false});
}

void run(engine::Engine& e, int frames) {
    for (int i = 0; i < frames; ++i) e.frame(1.0 / 60);
}

}  // namespace fuzz
