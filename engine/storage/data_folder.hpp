// Where the app keeps the user's data on the desktop: the XDG data folder, and the settings file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

/// The app's data folder for these environment values: $XDG_DATA_HOME/quindrel when that is an
/// absolute path (the XDG rule: relative values are ignored), otherwise
/// $HOME/.local/share/quindrel. Throws std::runtime_error when neither gives a folder.
std::filesystem::path dataFolderFor(const std::optional<std::string>& xdgDataHome,
                                    const std::optional<std::string>& home);

/// The app's data folder for this process's environment, created when missing.
std::filesystem::path appDataFolder();

/// appDataFolder()/settings.db: where the desktop settings store lives unless told otherwise.
std::filesystem::path defaultSettingsPath();

}  // namespace engine
