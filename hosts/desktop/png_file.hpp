// Screenshots of scripted runs: an RGB frame written as a PNG file.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/screen_capture.hpp"
#include "hosts/desktop/desktop_options.hpp"

namespace desktop {

/// Throws std::runtime_error naming the file when it cannot be written or the image is malformed.
void writePng(const std::string& file, const engine::RgbImage& image);

/// The screenshots a scripted run asks for, written as their frames come.
class Screenshots {
  public:
    explicit Screenshots(std::vector<Screenshot> shots);
    /// Writes those of `frame` from `read`'s pixels. False (the reason on standard error) when
    /// one cannot be written; `spent` adds the time it took, which is no frame time.
    bool write(long long frame, const std::function<engine::RgbImage()>& read,
               std::chrono::steady_clock::duration& spent);

  private:
    std::vector<Screenshot> shots_;
    std::size_t next_ = 0;
};

}  // namespace desktop
