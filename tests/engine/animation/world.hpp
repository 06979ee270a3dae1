// A small world for animation tests: an engine with a registry, an asset folder of its own, a
// listening script component and the log collected.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/animation/animation.hpp"
#include "engine/animation/animator.hpp"
#include "engine/animation/register_animation.hpp"

namespace animtest {

using namespace engine;

/// Records the events that reach it.
class Listener : public ScriptComponent {
  public:
    static constexpr std::string_view kType = "Listener";
    std::vector<int> marks;
    std::vector<int>* sink = nullptr;  // outlives the component
    // The id goes into the component's own list and, when a sink is set, into that as well, so a
    // test can still read the marks after the component has been destroyed.
    void Mark(int id) {
        marks.push_back(id);
        if (sink) sink->push_back(id);
    }
    void Boom() { throw std::runtime_error("boom"); }
    // Destroys the game object it sits on from inside its own op. It touches no member after the
    // call, so it does not depend on when the destruction takes effect.
    void Vanish() { engine().destroy(gameObject()); }
};

struct World {
    Engine e;
    // The engine owns the registry and this is only a reference to it. The initializer calls into
    // `e`, so `e` must stay declared above it.
    Registry& registry = e.setService(std::make_unique<Registry>());
    std::filesystem::path root;
    std::ostringstream logs;

    World() {
        // Counts the worlds made in this process, while the process id keeps parallel test runs
        // apart: the second world of process 4711 gets a folder ending in `4711-2`.
        static int serial = 0;
        root = std::filesystem::temp_directory_path() /
               ("quindrel-anim-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(root / "anim");
        e.setAssetRoot(root.string());
        e.setLogOutput(&logs);
        e.trace().setRecording(true);
        registerAnimation(registry);
        registry.add<Listener>()
            .op("Mark", &Listener::Mark)
            .op("Boom", &Listener::Boom)
            .op("Vanish", &Listener::Vanish);
    }
    ~World() { std::filesystem::remove_all(root); }

    void write(const std::string& file, const std::string& text) {
        std::ofstream(root / file) << text;
    }
    std::shared_ptr<const AnimationClip> clip(const std::string& json) {
        return std::make_shared<const AnimationClip>(parseClip(json, "test.json"));
    }
    // Rounds to whole frames, because plain truncation would lose one: 0.3 / 0.1 is slightly below
    // 3 in floating point, yet must give 3 frames.
    void run(double seconds, double dt) {
        for (long i = 0, n = std::lround(seconds / dt); i < n; ++i) e.frame(dt);
    }
    /// The log lines that contain `part`.
    std::vector<std::string> logLines(const std::string& part) const {
        std::vector<std::string> out;
        std::istringstream in(logs.str());
        for (std::string line; std::getline(in, line);)
            if (line.find(part) != std::string::npos) out.push_back(line);
        return out;
    }
    /// The trace lines of `event` that contain `part`.
    std::vector<std::string> traced(std::string_view event, const std::string& part = "") {
        std::vector<std::string> out;
        // The closing quote is part of the key, so an event name does not match a longer one that
        // starts the same way. The default empty `part` is found in every line.
        std::string key = "\"event\":\"" + std::string(event) + "\"";
        for (const std::string& line : e.trace().lines())
            if (line.find(key) != std::string::npos && line.find(part) != std::string::npos)
                out.push_back(line);
        return out;
    }
};

}  // namespace animtest
