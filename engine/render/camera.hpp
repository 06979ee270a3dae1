// Cameras: how the world maps to the screen, for touch rays and for the renderer.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

class CameraList;

/// What a camera clears before it draws.
enum class ClearFlags : std::uint8_t { Color, Depth, Nothing };

/// A camera looks along its object's +z (forward) with +y up; its object's scale is ignored.
/// Screen pixels start at the bottom left; the aspect comes from Engine::screenSize().
class Camera : public Component {
  public:
    static constexpr std::string_view kType = "Camera";

    bool orthographic = false;
    float fieldOfView = 60;      ///< vertical, degrees (perspective)
    float orthographicSize = 5;  ///< half the view's height in world units (orthographic)
    /// Orthographic, when above 0: the view grows, never shrinks, until a rectangle fitAspect
    /// times as wide as it is high and 2 orthographicSize high fits in it whole, so that a scene
    /// framed by that rectangle shows all of it at any screen aspect (width over height).
    float fitAspect = 0;
    /// Orthographic: where the camera's position lies on the screen, in fractions of its width
    /// and height from the bottom left; (0.5, 1) keeps what lies below the camera at the top edge.
    Vec2 viewAnchor{0.5f, 0.5f};
    /// Orthographic: viewAnchor while the screen is wider than it is high; unset (not a number)
    /// keeps viewAnchor.
    Vec2 landscapeViewAnchor{std::numeric_limits<float>::quiet_NaN()};
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;  ///< draw order: lower draws first
    ClearFlags clearFlags = ClearFlags::Color;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};

    /// Width over height of the screen.
    float aspect() const;
    /// Orthographic: the view's edges in camera space (x: left, right; y: bottom, top), world
    /// units, after fitAspect and viewAnchor.
    Vec4 orthographicBox() const;
    /// The ray from the near plane through a screen pixel.
    Ray screenPointToRay(Vec2 pixel) const;
    /// A world point to (pixel x, pixel y, distance along forward from the camera).
    Vec3 worldToScreenPoint(Vec3 world) const;
    /// The inverse of worldToScreenPoint.
    Vec3 screenToWorldPoint(Vec3 screen) const;

    /// World to camera space, in the usual graphics convention (the camera looks down -z).
    Mat4 viewMatrix() const;
    /// Camera space to clip space (OpenGL depth range -1..1).
    Mat4 projectionMatrix() const;

    ~Camera() override;

  protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class CameraList;
    // Membership in the engine's camera list; a copy starts outside it.
    struct Membership {
        CameraList* list = nullptr;
        Membership() = default;
        Membership(const Membership&) {}
        Membership& operator=(const Membership&) { return *this; }
    };
    void leaveList();
    float tanHalfFov() const;
    Vec2 screen() const;

    // The last orthographic box and what it was worked out from (the screen's size, then the
    // fields it reads), compared bit for bit: most frames ask again for the same box.
    struct BoxMemo {
        std::array<float, 8> from{};
        Vec4 box{0};
        bool known = false;
    };

    Membership membership_;
    mutable BoxMemo boxMemo_;
};

/// The main camera: the first enabled camera, in scene order, whose object is active and tagged
/// "MainCamera". Empty (naming what was looked for) when there is none.
Ref<Camera> mainCamera(Engine& engine);
/// The same camera, or null: for engine code that uses it within the call, with no handle made.
Camera* findMainCamera(Engine& engine);

/// Every enabled camera on an active object, in draw order: by depth, then scene order.
std::vector<Ref<Camera>> allCameras(Engine& engine);

}  // namespace engine
