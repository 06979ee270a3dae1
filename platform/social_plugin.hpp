// The app's Android plugin on the host activity, called by name through the engine's bridge.
#pragma once

#include <string>

#include "engine/app/android_bridge.hpp"
#include "engine/core/engine.hpp"

namespace quindrel {

/// Used through its class-wide members only. The host activity is found once, at the first call,
/// through the engine's player class and its static field; off a phone (the application is not on
/// a device) nothing is called: a log line says so and a toast shows the text (or that sharing
/// needs the phone app).
class SocialPlugin : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "SocialPlugin";

    static void callShareOnFacebook(engine::Engine& engine);
    static void callShareOnTwitter(engine::Engine& engine);
    static void makeToast(engine::Engine& engine, const std::string& toast);
    static void alert(engine::Engine& engine, const std::string& message);
    static void openShareIntent(engine::Engine& engine, const std::string& message,
                                const std::string& extraSub);
    static void Vibrate(int time);

  private:
    /// The activity, found at the first call on this engine's bridge. Throws engine::JavaError
    /// (from the bridge) when there is none.
    static engine::JavaObject activity(engine::AndroidBridge& bridge);
    static void call(engine::Engine& engine, std::string_view method, const engine::JavaArgs& args);

    static engine::JavaClass jc;
    static engine::JavaObject jo;
    static engine::AndroidBridge* foundOn;  // the bridge the handles belong to
};

}  // namespace quindrel
