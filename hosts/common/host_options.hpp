// The flags every host shares, read in one place; each host adds its own through a callback.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace host {

/// What to run, for how long and what to write: the flags of every host.
struct HostOptions {
    std::string root = ".";   ///< the repository root, which scene and asset paths start from
    std::string scene = "0";  ///< a build index or a scene file
    long long frames = -1;    ///< -1: not given
    double dt = 1.0 / 60.0;   ///< the fixed frame time of scripted runs, seconds
    std::string input;        ///< an input script; empty: none
    std::string trace;        ///< "-": standard output; empty: no trace
    std::string settings;     ///< the settings store; empty: the user's data folder
    std::vector<std::string> watch;
    bool onDevice = false;  ///< the app answers that it runs on a phone
    bool help = false;
};

/// A flag no host knows, or one without its value: the host shows its usage after the message.
struct UsageError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

/// A host's own flags: called with each flag the shared ones do not know and a function that takes
/// the next argument as its value; false when the host does not know the flag either.
using OwnFlags =
    std::function<bool(const std::string& flag, const std::function<const std::string&()>& value)>;

/// Reads a command line (without the program name) into `options`, stopping at --help. Throws
/// UsageError for an unknown flag or a missing value, std::invalid_argument for a bad value.
void parseHostOptions(const std::vector<std::string>& args, HostOptions& options,
                      const OwnFlags& own = nullptr);

}  // namespace host
