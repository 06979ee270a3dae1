#include "engine/app/headless_app.hpp"

#include <memory>

namespace engine {

void installHeadlessApp(Engine& engine, ApplicationSettings settings, ScreenSettings screen) {
    engine.setService(std::make_unique<Screen>(engine, screen));
    engine.setService(std::make_unique<Application>(engine, std::move(settings),
                                                    std::make_unique<RecordingUrlOpener>()));
    engine.setService(std::make_unique<ScreenCapture>(engine, std::make_unique<FlatFrameSource>()));
    // Stored under the interface type, which is the key lookups use.
    engine.setService<AndroidBridge>(std::make_unique<RecordingBridge>(engine));
}

RecordingBridge* recordingBridge(Engine& engine) {
    // Null when the installed bridge is of another kind.
    return dynamic_cast<RecordingBridge*>(engine.findService<AndroidBridge>());
}

}  // namespace engine
