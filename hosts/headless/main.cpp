// quindrel-headless: loads a scene, plays an input script, steps frames at a fixed dt and writes
// the trace. Used by tests, benchmarks and bug reports.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/host_run.hpp"

namespace {

const char* kUsage =
    "usage: quindrel run --scene N|FILE --frames F [--dt S] [--input FILE] [--trace FILE|-]\n"
    "                    [--settings FILE] [--watch PATH]... [--on-device]\n"
    "       quindrel scenes\n";

// Ends the process with status 2, for bad arguments and failed set-up alike. std::exit does not
// unwind the stack, so main's local objects are not destroyed on this path.
[[noreturn]] void refuse(const std::string& why) {
    std::cerr << "quindrel: " << why << "\n";
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    host::HostOptions opt;
    bool listScenes = false;
    try {
        host::parseHostOptions(std::vector<std::string>(argv + 1, argv + argc), opt,
                               [&](const std::string& flag, const auto&) {
                                   if (flag != "--list-scenes") return false;
                                   listScenes = true;
                                   return true;
                               });
    } catch (const host::UsageError& ex) {
        refuse(std::string(ex.what()) + "\n" + kUsage);
    } catch (const std::exception& ex) {
        refuse(ex.what());
    }
    if (opt.help) {
        std::cout << kUsage;
        return 0;
    }
    if (opt.frames < 0) opt.frames = 60;

    engine::Engine e;
    e.setLogOutput(nullptr);
    std::optional<host::HostRun> run;
    try {
        run.emplace(e, opt, "quindrel");
        if (listScenes) {
            const std::vector<engine::SceneInfo>& list = run->buildList();
            for (std::size_t i = 0; i < list.size(); ++i)
                std::cout << i << " " << list[i].name << " " << list[i].file << "\n";
            return 0;
        }
        host::installServices(e, opt.settings, opt.onDevice);
        run->start();
    } catch (const std::exception& ex) {
        refuse(ex.what());
    }
    // A stay in the background steps no frame: F counts the frames stepped.
    while (e.frameCount() < opt.frames)
        if (!run->step(opt.dt)) break;
    return run->exitCode();
}
