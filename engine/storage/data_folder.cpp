/*
 * Finds the user's data folder from the environment and creates it on demand. The choice itself is
 * in dataFolderFor, which takes the values as arguments and touches neither environment nor disk;
 * appDataFolder feeds it the real ones.
 */
#include "engine/storage/data_folder.hpp"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace engine {

namespace {

std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

}  // namespace

std::filesystem::path dataFolderFor(const std::optional<std::string>& xdgDataHome,
                                    const std::optional<std::string>& home) {
    // An empty or relative value falls through to HOME: "data" with HOME "/home/u" gives
    // "/home/u/.local/share/quindrel".
    if (xdgDataHome && !xdgDataHome->empty() && std::filesystem::path(*xdgDataHome).is_absolute())
        return std::filesystem::path(*xdgDataHome) / "quindrel";
    if (home && !home->empty())
        return std::filesystem::path(*home) / ".local" / "share" / "quindrel";
    throw std::runtime_error(
        "cannot find the user's data folder: neither XDG_DATA_HOME (absolute) nor HOME is set; "
        "set one of them or pass --settings FILE");
}

std::filesystem::path appDataFolder() {
    std::filesystem::path folder = dataFolderFor(env("XDG_DATA_HOME"), env("HOME"));
    std::error_code ec;
    // A folder that already exists sets no error, so repeated calls are fine.
    std::filesystem::create_directories(folder, ec);
    if (ec)
        throw std::runtime_error("cannot create the data folder '" + folder.string() +
                                 "': " + ec.message());
    return folder;
}

std::filesystem::path defaultSettingsPath() {
    return appDataFolder() / "settings.db";
}

}  // namespace engine
