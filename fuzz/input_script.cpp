// Input scripts: each input is refused with a line-numbered error, or is played into the revolver
// scene (its first 120 frames), where a command that cannot be carried out is reported.
#include "hosts/common/input_script.hpp"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz/fuzz_world.hpp"
#include "hosts/common/host_world.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<host::ScriptCommand> commands;
    try {
        commands = host::parseInputScriptText(text, "fuzz.txt");
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (commands.empty()) return 0;
    long long frames = std::min<long long>(commands.back().frame, 120) + 1;
    engine::Engine e;
    fuzz::prepare(e);
    host::InputPlayer player(std::move(commands), "fuzz.txt", host::scriptWorld());
    player.attach(e);
    e.loadScene(1);
    fuzz::run(e, static_cast<int>(frames));
    return 0;
}
