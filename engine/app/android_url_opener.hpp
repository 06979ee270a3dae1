// Opens links on Android: an ACTION_VIEW intent started from the host activity, through the bridge.
#pragma once

#include "engine/app/android_bridge.hpp"
#include "engine/app/url_opener.hpp"

namespace engine {

/// `new Intent(Intent.ACTION_VIEW, Uri.parse(url))`, then `activity.startActivity(intent)`: a
/// market:// link reaches the store app, an http one the browser. The bridge must outlive the
/// opener. Throws JavaError when there is no host activity or Android refuses the intent (no app
/// handles the link: android.content.ActivityNotFoundException).
class AndroidUrlOpener : public UrlOpener {
  public:
    explicit AndroidUrlOpener(AndroidBridge& bridge) : bridge_(bridge) {}
    void open(const std::string& url) override;

  private:
    AndroidBridge& bridge_;
};

}  // namespace engine
