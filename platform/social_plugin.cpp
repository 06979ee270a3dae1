#include "platform/social_plugin.hpp"

#include "engine/app/application.hpp"

namespace quindrel {

engine::JavaClass SocialPlugin::jc;
engine::JavaObject SocialPlugin::jo;
engine::AndroidBridge* SocialPlugin::foundOn = nullptr;

engine::JavaObject SocialPlugin::activity(engine::AndroidBridge& bridge) {
    // Handles are the bridge's own: a later engine (a test, a restarted host) looks them up anew.
    if (foundOn != &bridge || !jo) {
        jc = bridge.findClass(engine::kPlayerActivityClass);
        jo = bridge.getStatic<engine::JavaObject>(jc, engine::kCurrentActivityField);
        foundOn = &bridge;
    }
    return jo;
}

void SocialPlugin::call(engine::Engine& e, std::string_view method, const engine::JavaArgs& args) {
    if (!e.service<engine::Application>().isOnDevice()) {
        e.log("android plugin: " + std::string(method) + " needs a phone; not called here");
        return;
    }
    engine::AndroidBridge& bridge = e.service<engine::AndroidBridge>();
    bridge.call(activity(bridge), method, args);
}

void SocialPlugin::callShareOnFacebook(engine::Engine& e) { call(e, "shareOnFacebook", {}); }

void SocialPlugin::callShareOnTwitter(engine::Engine& e) { call(e, "shareOnTwitter", {}); }

void SocialPlugin::makeToast(engine::Engine& e, const std::string& toast) {
    call(e, "makeToast", {toast});
}

void SocialPlugin::alert(engine::Engine& e, const std::string& message) {
    call(e, "alert", {message});
}

void SocialPlugin::openShareIntent(engine::Engine& e, const std::string& message,
                                   const std::string& extraSub) {
    call(e, "openShareIntent", {message, extraSub});
}

void SocialPlugin::Vibrate(int) {}

}  // namespace quindrel
