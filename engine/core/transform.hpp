// The position, rotation and scale of a scene object, local to its parent, with world values
// derived on demand and cached until something above changes.
#pragma once

#include "engine/math/math.hpp"

namespace engine {

class GameObject;

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p) {
        localPosition_ = p;
        touched();
    }
    /// Normalises the rotation given.
    void setLocalRotation(const Quat& q) {
        localRotation_ = glm::normalize(q);
        touched();
    }
    void setLocalScale(const Vec3& s) {
        localScale_ = s;
        touched();
    }
    /// Local Euler angles in degrees (convention of eulerToQuat).
    Vec3 localEulerAngles() const { return quatToEuler(localRotation_); }
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(eulerToQuat(degrees)); }

    Vec3 position() const;
    Quat rotation() const;
    /// World scale, ignoring any skew from rotated parents with uneven scale.
    Vec3 lossyScale() const;
    void setPosition(Vec3 world);
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return quatToEuler(rotation()); }
    void setEulerAngles(Vec3 degrees) { setRotation(eulerToQuat(degrees)); }

    /// Turns by Euler angles in degrees, about the world axes or the object's own.
    void rotate(Vec3 degrees, Space space = Space::Self);
    void translate(Vec3 delta, Space space = Space::Self);

    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
    Vec3 transformPoint(Vec3 local) const { return Vec3(localToWorld() * Vec4(local, 1)); }
    Vec3 inverseTransformPoint(Vec3 world) const { return Vec3(worldToLocal() * Vec4(world, 1)); }
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }

    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }

    /// Marks the cached world values of this object and everything below it stale.
    void invalidate();

  private:
    void refresh() const;
    /// A local value changed: this object's and everything below's world values go stale.
    void touched() {
        dirty_ = false;
        invalidate();
    }

    GameObject* owner_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};

    mutable bool dirty_ = true;
    mutable Mat4 world_{1.0f};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1, 1, 1};
};

}  // namespace engine
