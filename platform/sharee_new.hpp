// The share button: the drawn frame without the on-screen controls, as a JPEG in the app's data
// folder, handed to Android's share sheet (on a phone) or shown as saved (elsewhere).
#pragma once

#include <string>

#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"

namespace quindrel {

class ShareeNew : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "ShareeNew";

    /// For the button: starts a share unless one is under way.
    virtual void StartSharing();
    virtual engine::Routine ShareScreenshot();

    bool processing() const { return isProcessing; }
    /// The file of the last share that was written, "" before any.
    const std::string& lastFile() const { return destination; }

    /// "yyyy-MM-dd-HHmmss.jpg" of the local time `when` (seconds since the epoch).
    static std::string fileNameFor(long long when);
    /// The path in `folder` for a picture taken at `when` that no file has yet: a second share
    /// within the same second gets "-2" before the extension, a third "-3", and so on.
    static std::string freePathFor(const std::string& folder, long long when);

  private:
    /// Steps a to l on the phone, with a content URI from the app's file provider in place of a
    /// plain file URI (which a current Android refuses to hand to another app).
    void shareOnAndroid();

    bool isProcessing = false;
    engine::Ref<engine::Camera> camOpt;
    std::string destination;
};

}  // namespace quindrel
