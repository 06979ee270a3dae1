// quindrel-headless: loads a scene, plays an input script, steps frames at a fixed dt and writes
// the trace. Used by tests, benchmarks and bug reports.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/application.hpp"
#include "hosts/headless/headless_world.hpp"
#include "hosts/headless/input_script.hpp"

namespace {

const char* kUsage =
    "usage: quindrel run --scene N|FILE --frames F [--dt S] [--input FILE] [--trace FILE|-]\n"
    "                    [--settings FILE] [--watch PATH]... [--on-device]\n"
    "       quindrel scenes\n";

struct Options {
    std::string root = ".";
    bool listScenes = false;
    std::string scene = "0";
    long long frames = 60;
    double dt = 1.0 / 60.0;
    std::string input;
    std::string trace;
    std::string settings;
    std::vector<std::string> watch;
    bool onDevice = false;
};

[[noreturn]] void refuse(const std::string& why) {
    std::cerr << "quindrel: " << why << "\n";
    std::exit(2);
}

template <class T>
T parseNumber(const std::string& flag, const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || p != end) refuse(flag + ": '" + text + "' is not a number");
    return value;
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) refuse(a + " needs a value\n" + kUsage);
            return argv[++i];
        };
        if (a == "--root") o.root = value();
        else if (a == "--list-scenes") o.listScenes = true;
        else if (a == "--scene") o.scene = value();
        else if (a == "--frames") {
            o.frames = parseNumber<long long>(a, value());
            if (o.frames < 0) refuse("--frames must be 0 or more");
        } else if (a == "--dt") {
            o.dt = parseNumber<double>(a, value());
            if (!(o.dt > 0 && o.dt <= 1)) refuse("--dt must be above 0 and at most 1 second");
        } else if (a == "--input") o.input = value();
        else if (a == "--trace") o.trace = value();
        else if (a == "--settings") o.settings = value();
        else if (a == "--watch") o.watch.push_back(value());
        else if (a == "--on-device") o.onDevice = true;
        else if (a == "-h" || a == "--help") {
            std::cout << kUsage;
            std::exit(0);
        } else refuse("unknown flag '" + a + "'\n" + kUsage);
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    Options opt = parse(argc, argv);

    engine::Engine e;
    e.setAssetRoot(opt.root);
    e.setLogOutput(nullptr);
    std::vector<engine::SceneInfo> buildList;
    try {
        buildList = headless::prepareGame(e, opt.root);
    } catch (const std::exception& ex) {
        refuse(ex.what());
    }
    if (opt.listScenes) {
        for (std::size_t i = 0; i < buildList.size(); ++i)
            std::cout << i << " " << buildList[i].name << " " << buildList[i].file << "\n";
        return 0;
    }

    std::ofstream traceFile;
    if (!headless::openTrace(e, opt.trace, traceFile)) refuse(opt.trace + ": cannot write the trace");

    headless::HeadlessOptions world{opt.settings, opt.onDevice};
    try {
        headless::installServices(e, world);
    } catch (const std::exception& ex) {
        refuse(ex.what());
    }

    std::unique_ptr<headless::InputPlayer> player;
    if (!opt.input.empty()) {
        try {
            player = std::make_unique<headless::InputPlayer>(headless::parseInputScript(opt.input),
                                                             opt.input, headless::scriptWorld());
        } catch (const std::exception& ex) {
            refuse(ex.what());
        }
        player->attach(e);
    }

    try {
        headless::requestScene(e, opt.scene);
    } catch (const std::exception& ex) {
        refuse(ex.what());
    }

    auto* app = e.findService<engine::Application>();
    for (long long f = 0; f < opt.frames; ++f) {
        e.frame(opt.dt);
        if (f == 0 && !e.sceneError().empty()) {
            std::cerr << "quindrel: scene refused: " << e.sceneError() << "\n";
            return 1;
        }
        if (player && !player->error().empty()) {
            std::cerr << "quindrel: input script: " << player->error() << "\n";
            return 1;
        }
        if (!opt.watch.empty()) headless::traceWatched(e, opt.watch);
        if (app && app->quitRequested()) break;
    }
    headless::shutdown(e);
    return 0;
}
