// A mesh shown at its object's pose; switched on and off like any renderer (traced).
#pragma once

#include <string>
#include <string_view>

#include "engine/core/renderer.hpp"
#include "engine/math/math.hpp"

namespace engine {

class MeshDisplay : public Renderer {
  public:
    static constexpr std::string_view kType = "MeshDisplay";

    std::string mesh;  ///< asset path or name of the mesh
    Color color = Color::white();
};

}  // namespace engine
