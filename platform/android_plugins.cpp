/*
 * Each sharing, toast and alert operation passes the component's own engine to SocialPlugin, which
 * decides between the Android activity and a toast. Vibrate has an empty body and reaches nothing.
 */
#include "platform/android_plugins.hpp"

#include "engine/app/application.hpp"
#include "platform/social_plugin.hpp"

namespace quindrel {

engine::Ref<AndroidPlugins> AndroidPlugins::instance;

void AndroidPlugins::callShareOnFacebook() {
    SocialPlugin::callShareOnFacebook(engine());
}

void AndroidPlugins::callShareOnTwitter() {
    SocialPlugin::callShareOnTwitter(engine());
}

void AndroidPlugins::makeToast(std::string str) {
    SocialPlugin::makeToast(engine(), str);
}

void AndroidPlugins::alert() {
    SocialPlugin::alert(engine(), "Are you sure you want to quit?");
}

// The link is built from the running app's package identifier, so a build under another identifier
// links to its own store page.
std::string AndroidPlugins::shareMessage() const {
    const auto& app = engine().service<engine::Application>();
    return " Get Quindrel market://details?id=" + std::string(app.packageIdentifier()) + " ";
}

void AndroidPlugins::openShareIntent() {
    SocialPlugin::openShareIntent(engine(), shareMessage(), "Pellomar! ");
}

void AndroidPlugins::Vibrate() {}

}  // namespace quindrel
