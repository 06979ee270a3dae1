// Scene files with templates and overrides: each input is refused with a SceneError or runs, and
// every collider and control it holds is pressed once, with the back key at the end, so that the
// components' fields read from the input are used, not only stored.
#include <cstdint>
#include <string>

#include "engine/physics/collider.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/ui/selectable.hpp"
#include "fuzz/fuzz_world.hpp"
#include "hosts/common/host_world.hpp"

namespace {

void press(engine::Engine& e, engine::Vec2 at) {
    static int id = 100;
    int finger = ++id;
    e.setInputFeeder([finger, at, step = 0](engine::Engine& eng) mutable {
        if (step == 0) eng.input().pointerDown(finger, at);
        if (step == 1) eng.input().pointerUp(finger, at);
        ++step;
    });
    fuzz::run(e, 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    engine::Engine e;
    fuzz::prepare(e);
    // The engine's own loader path, fed from memory: a refusal lands in sceneError(), a scene runs.
    e.setSceneBuilder([&text](engine::Engine& eng, const std::string& file) {
        return engine::buildSceneFromText(eng, eng.service<engine::Registry>(), text, file,
                                          "game/scenes");
    });
    e.loadSceneFile("fuzz.json");
    fuzz::run(e, 2);
    if (!e.sceneError().empty()) return 0;
    host::ScriptWorld world = host::scriptWorld();
    int presses = 0;
    for (const auto& collider : e.findComponents<engine::Collider>()) {
        if (!collider || ++presses > 16) break;
        try {
            press(e, world.targetPoint(e, collider->gameObject(), ""));
        } catch (const std::exception&) {
        }
    }
    for (const auto& control : e.findComponents<engine::Selectable>()) {
        if (!control || ++presses > 32) break;
        try {
            press(e, world.controlPoint(e, control->gameObject()));
        } catch (const std::exception&) {
        }
    }
    e.setInputFeeder([](engine::Engine& eng) { eng.input().pressBack(); });
    fuzz::run(e, 2);
    return 0;
}
