// Screenshots of scripted runs: an RGB frame written as a PNG file.
#pragma once

#include <string>

#include "engine/app/screen_capture.hpp"

namespace desktop {

/// Throws std::runtime_error naming the file when it cannot be written or the image is malformed.
void writePng(const std::string& file, const engine::RgbImage& image);

}  // namespace desktop
