/*
 * Connects a host's plain settings and strings to the engine: which scene to load, where the trace
 * goes, which services are installed and what a script command acts on. scriptWorld() bundles the
 * lookups an InputPlayer needs as replaceable functions, so the player itself knows nothing of
 * cameras, colliders or UI controls. Those functions report an impossible target by throwing, and
 * the player turns that into a script error. The settings store installed at the start is found
 * again by shutdown() through the service it was registered as.
 */
#include "hosts/common/host_world.hpp"

#include <charconv>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "engine/app/headless_app.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/registry.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/storage/data_folder.hpp"
#ifdef __EMSCRIPTEN__
#include "engine/storage/browser_settings.hpp"
#else
#include "engine/storage/sqlite_settings.hpp"
#endif
#include "engine/ui/toast.hpp"
#include "engine/ui/ui_control_access.hpp"

namespace host {

void requestScene(engine::Engine& e, const std::string& scene) {
    // Digits alone make an index; everything else, "-1" and the empty string included, is passed
    // on as a scene file name.
    bool index = !scene.empty() && scene.find_first_not_of("0123456789") == std::string::npos;
    if (!index) {
        e.loadSceneFile(scene);
        return;
    }
    int n = 0;
    auto [end, ec] = std::from_chars(scene.data(), scene.data() + scene.size(), n);
    const int scenes = static_cast<int>(e.buildList().size());
    // With 12 scenes, "11" is the last index accepted and "12" is refused. A number too large for
    // an int is caught through ec, so it gets the same message.
    if (ec != std::errc() || end != scene.data() + scene.size() || n >= scenes)
        throw std::invalid_argument("--scene " + scene + ": the build list has " +
                                    std::to_string(scenes) + " scenes");
    e.loadScene(n);
}

bool openTrace(engine::Engine& e, const std::string& where, std::ofstream& file) {
    if (where == "-") {
        e.trace().setOutput(&std::cout);
    } else if (!where.empty()) {
        // The caller owns the stream, and the trace keeps a pointer to it, so it has to stay open
        // until the trace output is changed.
        file.open(where);
        if (!file) return false;
        e.trace().setOutput(&file);
    }
    return true;
}

void installServices(engine::Engine& e, const std::string& settingsFile, bool onDevice) {
#ifdef __EMSCRIPTEN__
    // The page keeps its settings in localStorage, under the store's name as the key prefix.
    e.setService<engine::Settings>(std::make_unique<engine::BrowserSettings>(
        e, settingsFile.empty() ? std::string(engine::BrowserSettings::kDefaultPrefix)
                                : settingsFile));
#else
    std::string file = settingsFile.empty() ? engine::defaultSettingsPath().string() : settingsFile;
    // Registered under the base type engine::Settings, which is how the notice below and
    // shutdown() find it whatever the store is.
    e.setService<engine::Settings>(std::make_unique<engine::SqliteSettings>(e, file));
#endif
    e.service<engine::Settings>().setFailureNotice(
        [&e](const std::string&) { engine::showToast(e, "Options cannot be kept"); });
    // No mixer: a headless run traces its sounds; tests that listen install one themselves.
    engine::installHeadlessApp(e, {engine::appDataFolder().string(), onDevice});
}

ScriptWorld scriptWorld() {
    ScriptWorld w;
    w.targetPoint = [](engine::Engine& e, engine::GameObject& target,
                       const std::string& cameraPath) {
        // A tap needs a collider to aim at, but the point is not tested against the screen here;
        // InputPlayer::apply() does that for taps.
        engine::Ref<engine::Collider> collider = target.getComponent<engine::Collider>();
        if (!collider)
            throw std::runtime_error("'" + target.path() + "' has no collider to aim at");
        engine::Ref<engine::Camera> camera;
        // An empty path stands for the main camera; otherwise the named object must carry a camera
        // itself, as its children are not searched.
        if (cameraPath.empty()) {
            camera = engine::mainCamera(e);
        } else {
            engine::Ref<engine::GameObject> holder = e.find(cameraPath);
            if (!holder) throw std::runtime_error("no active " + holder.what());
            camera = holder->getComponent<engine::Camera>();
        }
        if (!camera) throw std::runtime_error("no camera to tap through: " + camera.what());
        engine::Vec3 p = camera->worldToScreenPoint(collider->worldCenter());
        return engine::Vec2(p.x, p.y);
    };
    w.controlPoint = [](engine::Engine&, engine::GameObject& control) -> engine::Vec2 {
        if (auto at = engine::controlScreenCenter(control)) return *at;
        throw std::runtime_error("'" + control.path() + "' is not a UI control (no RectTransform)");
    };
    w.untouchable = [](engine::Engine& e, engine::GameObject& control) {
        return engine::whyUntouchable(e, control);
    };
    w.setControl = [](engine::Engine&, engine::GameObject& control, const std::string& value) {
        engine::setControlFromUser(control, value);
    };
    w.setScreen = [](engine::Engine& e, int width, int height) {
        e.service<engine::Screen>().setSize(width, height);
    };
    return w;
}

std::optional<engine::Vec2> screenPointOf(engine::Engine& e, engine::GameObject& object) {
    // A UI control's own centre is returned as it is, without the screen and clip plane test that
    // a collider's point must pass.
    if (auto control = engine::controlScreenCenter(object)) return control;
    engine::Ref<engine::Collider> collider = object.getComponent<engine::Collider>();
    if (!collider) return std::nullopt;
    const engine::Vec2 screen = e.screenSize();
    const std::vector<engine::Ref<engine::Camera>> cameras = engine::allCameras(e);
    // Walking backwards tries the last camera first, and the first one that passes the test below
    // wins.
    for (auto it = cameras.rbegin(); it != cameras.rend(); ++it) {
        const engine::Camera* camera = it->get();
        if (!camera) continue;
        const engine::Vec3 p = camera->worldToScreenPoint(collider->worldCenter());
        // The right and top edges are outside: on a screen 1080 wide, x = 1079.5 passes and x =
        // 1080 does not. The depth test rejects a point that lies nearer than the near plane or
        // beyond the far one, although its x and y may fall on the screen.
        if (p.x >= 0 && p.y >= 0 && p.x < screen.x && p.y < screen.y &&
            p.z >= camera->nearClipPlane && p.z <= camera->farClipPlane)
            return engine::Vec2(p.x, p.y);
    }
    return std::nullopt;
}

void traceWatched(engine::Engine& e, const std::vector<std::string>& paths) {
    for (const auto& path : paths) {
        engine::Ref<engine::GameObject> o = e.findAnyByPath(path);
        // An object missing in this frame is skipped without an error, so a path may be watched
        // before its object exists.
        if (!o) continue;
        const engine::Transform& t = o->transform();
        auto ev = e.trace().event(engine::trace_events::watch, o.get());
        if (!ev) return;
        ev.vec3("position", t.position())
            .quat("rotation", t.rotation())
            .vec3("euler", t.eulerAngles());
        // `size` means half the view's height for an orthographic camera and the field of view for
        // a perspective one; an object without a camera gets no such entry.
        if (auto camera = o->getComponent<engine::Camera>())
            ev.num("size", camera->orthographic ? camera->orthographicSize : camera->fieldOfView);
    }
}

bool quitRequested(engine::Engine& e) {
    // The application service is optional: without one nobody can ask to quit, so the run goes on.
    auto* app = e.findService<engine::Application>();
    return app && app->quitRequested();
}

void shutdown([[maybe_unused]] engine::Engine& e) {
#ifndef __EMSCRIPTEN__
    // The cast gives null both when no store is installed and when it is of another kind, such as
    // one in memory, and then there is nothing to close.
    if (auto* store = dynamic_cast<engine::SqliteSettings*>(e.findService<engine::Settings>()))
        store->close();
#endif
}

}  // namespace host
