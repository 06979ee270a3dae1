/*
 * Sets up an engine that runs without a window and closes its settings store at the end.
 * installServices registers the store that shutdown later finds again through the engine, so the
 * functions here share no state except the engine passed to them. scriptWorld gives input scripts
 * callbacks that receive the engine on each call, so it can be built before the services exist.
 */
#include "hosts/headless/headless_world.hpp"

#include <stdexcept>

#include "engine/app/headless_app.hpp"
#include "engine/storage/data_folder.hpp"
#include "engine/storage/sqlite_settings.hpp"

namespace headless {

void installServices(engine::Engine& e, const HeadlessOptions& o) {
    std::string file = o.settingsFile.empty() ? engine::defaultSettingsPath().string() : o.settingsFile;
    e.setService<engine::Settings>(std::make_unique<engine::SqliteSettings>(e, file));
    // No mixer: a headless run traces its sounds; tests that listen install one themselves.
    engine::installHeadlessApp(e, {engine::appDataFolder().string(), o.onDevice});
}

// Of the callbacks set here only setScreen acts; the other three throw, for example "tap is not
// available yet". They capture the message helper by copy because they outlive this function.
ScriptWorld scriptWorld() {
    ScriptWorld w;
    auto unavailable = [](const char* what) { return std::runtime_error(std::string(what) + " is not available yet"); };
    w.targetPoint = [=](engine::Engine&, engine::GameObject&, const std::string&) -> engine::Vec2 {
        throw unavailable("tap");
    };
    w.controlPoint = [=](engine::Engine&, engine::GameObject&) -> engine::Vec2 { throw unavailable("click"); };
    w.setControl = [=](engine::Engine&, engine::GameObject&, const std::string&) { throw unavailable("set"); };
    w.setScreen = [](engine::Engine& e, int width, int height) {
        e.service<engine::Screen>().setSize(width, height);
    };
    return w;
}

void traceWatched(engine::Engine& e, const std::vector<std::string>& paths) {
    for (const auto& path : paths) {
        // A path that matches no object writes no line and the rest are still traced.
        engine::Ref<engine::GameObject> o = e.findAnyByPath(path);
        if (!o) continue;
        const engine::Transform& t = o->transform();
        if (auto ev = e.trace().event(engine::trace_events::watch, o.get()))
            ev.vec3("position", t.position()).quat("rotation", t.rotation()).vec3("euler", t.eulerAngles());
    }
}

bool quitRequested(engine::Engine& e) {
    auto* app = e.findService<engine::Application>();
    return app && app->quitRequested();
}

void shutdown(engine::Engine& e) {
    // Only the SQLite store is closed; another settings service, or none, is passed over.
    if (auto* store = dynamic_cast<engine::SqliteSettings*>(e.findService<engine::Settings>())) store->close();
}

}  // namespace headless
