/*
 * Keeps world position, rotation and scale as a lazy cache over the local values. A local setter
 * ends in invalidate(), which marks the subtree stale; the world getters call refresh(), which
 * asks the parent for its world values first and so climbs to the nearest ancestor that is up to
 * date. That climb keeps the rule that an up-to-date transform has no stale ancestor, and the
 * early return in invalidate() rests on it.
 */
#include "engine/core/transform.hpp"

#include "engine/core/game_object.hpp"

namespace engine {

void Transform::invalidate() {
    if (dirty_) return;  // everything below is stale already
    dirty_ = true;
    if (owner_->moveWatchers_) owner_->notifyMoved();
    for (const auto& child : owner_->children()) child->transform().invalidate();
}

void Transform::refresh() const {
    if (!dirty_) return;
    Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.0f), localScale_);
    if (const GameObject* parent = owner_->parent()) {
        const Transform& p = parent->transform();
        world_ = p.localToWorld() * local;
        // Normalised so that rounding errors do not build up down a long chain of parents.
        worldRotation_ = glm::normalize(p.rotation() * localRotation_);
        worldScale_ = p.lossyScale() * localScale_;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    dirty_ = false;
}

const Mat4& Transform::localToWorld() const {
    refresh();
    return world_;
}

Vec3 Transform::position() const {
    refresh();
    return Vec3(world_[3]);
}

Quat Transform::rotation() const {
    refresh();
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    refresh();
    return worldScale_;
}

void Transform::setPosition(Vec3 world) {
    if (const GameObject* parent = owner_->parent())
        setLocalPosition(parent->transform().inverseTransformPoint(world));
    else
        setLocalPosition(world);
}

void Transform::setRotation(Quat world) {
    if (const GameObject* parent = owner_->parent())
        setLocalRotation(glm::inverse(parent->transform().rotation()) * world);
    else
        setLocalRotation(world);
}

void Transform::rotate(Vec3 degrees, Space space) {
    Quat turn = eulerToQuat(degrees);
    if (space == Space::Self)
        setLocalRotation(localRotation_ * turn);
    else
        setRotation(turn * rotation());
}

void Transform::translate(Vec3 delta, Space space) {
    // Rotation alone is applied, so the step keeps its world length whatever the object's scale.
    if (space == Space::Self) delta = rotation() * delta;
    setPosition(position() + delta);
}

}  // namespace engine
