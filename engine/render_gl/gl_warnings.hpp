// The renderer's warnings: each said once per renderer, however many frames meet the problem.
#pragma once

#include <set>
#include <string>

#include "engine/core/engine.hpp"

namespace engine {

class GlWarnings {
  public:
    explicit GlWarnings(Engine& engine) : engine_(engine) {}

    /// Logs `text` as a warning unless it was said before.
    void once(const std::string& text) {
        if (said_.insert(text).second) engine_.log(text, LogLevel::Warning);
    }

  private:
    Engine& engine_;
    std::set<std::string> said_;
};

}  // namespace engine
