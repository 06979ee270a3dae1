/*
 * Funnels the sharing, toast and alert requests into call, which picks the path: a log line and a
 * toast off a device, the named Java method of the host activity on one. The activity, its class
 * and the bridge they came from are static, so one lookup serves all callers until a different
 * bridge is passed in.
 */
#include "platform/social_plugin.hpp"

#include "engine/app/application.hpp"
#include "engine/ui/toast.hpp"

namespace quindrel {

engine::JavaClass SocialPlugin::jc;
engine::JavaObject SocialPlugin::jo;
engine::AndroidBridge* SocialPlugin::foundOn = nullptr;

engine::JavaObject SocialPlugin::activity(engine::AndroidBridge& bridge) {
    // Handles are the bridge's own: a later engine (a test, a restarted host) looks them up anew.
    if (foundOn != &bridge || !jo) {
        jc = bridge.findClass(engine::kPlayerActivityClass);
        jo = bridge.getStatic<engine::JavaObject>(jc, engine::kCurrentActivityField);
        // Set only after both lookups have returned, so that one which throws leaves the next call
        // to look again.
        foundOn = &bridge;
    }
    return jo;
}

void SocialPlugin::call(engine::Engine& e, std::string_view method, const engine::JavaArgs& args) {
    if (!e.service<engine::Application>().isOnDevice()) {
        // Off a phone the player still sees an answer: the text, or what the button would do.
        e.log("android plugin: " + std::string(method) + " needs a phone; not called here");
        // For makeToast and alert the first argument is the text; get_if gives null for any other
        // type, and the toast is then empty.
        const auto* text = args.empty() ? nullptr : std::get_if<std::string>(&args.front().value());
        engine::showToast(e, method == "makeToast" || method == "alert"
                                 ? (text ? *text : std::string())
                                 : std::string("Sharing works in the phone app"));
        return;
    }
    engine::AndroidBridge& bridge = e.service<engine::AndroidBridge>();
    // The Java method is chosen by name, so the strings passed in by the functions below must
    // match the plugin's methods exactly.
    bridge.call(activity(bridge), method, args);
}

void SocialPlugin::callShareOnFacebook(engine::Engine& e) {
    call(e, "shareOnFacebook", {});
}

void SocialPlugin::callShareOnTwitter(engine::Engine& e) {
    call(e, "shareOnTwitter", {});
}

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
