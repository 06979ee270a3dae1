/*
 * Builds a view intent through the bridge and starts it from the host activity, letting any bridge
 * error reach the caller.
 */
#include "engine/app/android_url_opener.hpp"

namespace engine {

void AndroidUrlOpener::open(const std::string& url) {
    JavaClass intentClass = bridge_.findClass("android.content.Intent");
    JavaClass uriClass = bridge_.findClass("android.net.Uri");
    std::string action = bridge_.getStatic<std::string>(intentClass, "ACTION_VIEW");
    JavaObject uri = bridge_.callStatic<JavaObject>(uriClass, "parse", {url});
    JavaObject intent = bridge_.newObject(intentClass, {action, uri});
    JavaObject activity = bridge_.hostActivity();
    // Stops before a call on a null object, with the link in the message.
    if (!activity) throw JavaError("no host activity to open '" + url + "' from");
    bridge_.call(activity, "startActivity", {intent});
}

}  // namespace engine
