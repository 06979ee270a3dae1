#include "hosts/headless/headless_world.hpp"

#include <stdexcept>

namespace headless {

void installServices(engine::Engine&, const HeadlessOptions&) {}

ScriptWorld scriptWorld() {
    ScriptWorld w;
    auto unavailable = [](const char* what) { return std::runtime_error(std::string(what) + " is not available yet"); };
    w.targetPoint = [=](engine::Engine&, engine::GameObject&, const std::string&) -> engine::Vec2 {
        throw unavailable("tap");
    };
    w.controlPoint = [=](engine::Engine&, engine::GameObject&) -> engine::Vec2 { throw unavailable("click"); };
    w.setControl = [=](engine::Engine&, engine::GameObject&, const std::string&) { throw unavailable("set"); };
    w.setScreen = [](engine::Engine& e, int width, int height) {
        e.setScreenSize({static_cast<float>(width), static_cast<float>(height)});
    };
    return w;
}

void traceWatched(engine::Engine& e, const std::vector<std::string>& paths) {
    for (const auto& path : paths) {
        engine::Ref<engine::GameObject> o = e.findAnyByPath(path);
        if (!o) continue;
        const engine::Transform& t = o->transform();
        if (auto ev = e.trace().event(engine::trace_events::watch, o.get()))
            ev.vec3("position", t.position()).quat("rotation", t.rotation()).vec3("euler", t.eulerAngles());
    }
}

bool quitRequested(engine::Engine&) { return false; }

void shutdown(engine::Engine&) {}

}  // namespace headless
