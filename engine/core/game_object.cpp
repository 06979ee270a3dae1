/*
 * Keeps a tree of named objects in which parents own their children and each object caches whether
 * it and its ancestors are active. Changing the active flag or the parent updates the tree first,
 * then passes the earlier active state to the engine. Detached objects are assembled with
 * adoptChild, live ones are moved with setParent. Path lookups share walkPath and end in weak
 * handles tied to life_.
 */
#include "engine/core/game_object.hpp"

#include "engine/core/engine.hpp"

namespace engine {

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)) {}

GameObject::~GameObject() {
    // Components go before children, newest first, as they were made after their object.
    while (!components_.empty()) components_.pop_back();
    // Freed without a destroy (the engine going away): handles that outlive it test empty.
    life_->alive = false;
}

void GameObject::setTag(std::string tag) {
    tag_ = std::move(tag);
    engine_->tagsDirty_ = true;
    ++engine_->tagVersion_;
}

std::string GameObject::path() const {
    if (!parent_) return name_;
    return parent_->path() + "/" + name_;
}

Ref<GameObject> GameObject::ref() const {
    // The handle shares life_, so it can be tested after this object is gone.
    return Ref<GameObject>(const_cast<GameObject*>(this), life_);
}

std::string describeTarget(const GameObject& object) {
    return "object '" + object.path() + "'";
}

bool GameObject::contains(const GameObject& other) const {
    for (const GameObject* o = &other; o; o = o->parent_)
        if (o == this) return true;
    return false;
}

// Backtracks over repeated names: for "a/b" with two objects named "a", a first one without a "b"
// is given up and the second is tried. A trailing slash leaves an empty rest, so "a/" finds "a".
GameObject* walkPath(const std::vector<std::unique_ptr<GameObject>>& siblings,
                     std::string_view path, bool activeOnly) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (const auto& c : siblings) {
        if (c->destroyed() || c->name() != part || (activeOnly && !c->activeInHierarchy()))
            continue;
        if (rest.empty()) return c.get();
        if (GameObject* found = walkPath(c->children(), rest, activeOnly)) return found;
    }
    return nullptr;
}

Ref<GameObject> GameObject::child(std::string_view relativePath) const {
    if (relativePath.empty()) return ref();
    if (GameObject* found = walkPath(children_, relativePath, false)) return found->ref();
    return Ref<GameObject>::missing("object '" + path() + "/" + std::string(relativePath) + "'");
}

GameObject& GameObject::adoptChild(std::unique_ptr<GameObject> child) {
    if (live_ || child->live_) throw std::logic_error("adoptChild is for detached objects only");
    child->parent_ = this;
    child->transform_.invalidate();
    // Bound before the move, which leaves `child` null.
    GameObject& c = *child;
    children_.push_back(std::move(child));
    c.refreshActive(activeInHierarchy_);
    return c;
}

void GameObject::notifyMoved() {
    for (const auto& c : components_)
        if (c->watchesMoves_) c->onMoved();
}

void GameObject::refreshActive(bool parentActive) {
    // The parent's value must be settled before its children are visited, because each level
    // derives its own from it.
    activeInHierarchy_ = parentActive && activeSelf_;
    for (const auto& c : children_) c->refreshActive(activeInHierarchy_);
}

void GameObject::setActive(bool on) {
    if (destroyed_) return;
    if (activeSelf_ == on) return;
    if (live_)
        if (auto ev = engine_->trace().event(trace_events::active, this)) ev.boolean("value", on);
    // Read before the refresh overwrites it; under an inactive parent it stays false whichever way
    // the switch goes.
    bool wasActive = activeInHierarchy_;
    activeSelf_ = on;
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
    if (live_) engine_->activate(*this, wasActive);
}

void GameObject::setParent(GameObject* parent, bool keepWorldPose) {
    if (parent == parent_ || destroyed_) return;
    // Without this test the object would end up owning its own ancestor, and walks up parent_
    // would never end.
    if (parent && contains(*parent))
        throw std::logic_error("cannot parent '" + path() + "' under its own descendant");
    // The world pose has to be read while the old parent is still attached, since it depends on
    // that parent.
    Vec3 pos = transform_.position();
    Quat rot = transform_.rotation();
    Vec3 scale = transform_.lossyScale();
    bool wasActive = activeInHierarchy_;
    // Ownership passes to `self` here, so the object stays alive between leaving the old parent
    // and joining the new one.
    std::unique_ptr<GameObject> self = live_ ? engine_->detach(*this) : nullptr;
    if (!self) {
        // Detached trees are owned by their builder; moving them is the builder's job.
        throw std::logic_error("setParent on an object outside the world: '" + path() + "'");
    }
    engine_->addChild(parent, std::move(self));
    if (keepWorldPose) {
        transform_.setPosition(pos);
        transform_.setRotation(rot);
        // The local scale is the world scale divided by the new parent's: a world scale of 6 under
        // a parent of 2 is stored as 3.
        Vec3 parentScale = parent ? parent->transform_.lossyScale() : Vec3(1);
        transform_.setLocalScale(scale / parentScale);
    } else {
        transform_.invalidate();
    }
    // Must come before activate, which is given the old state to set against the refreshed one.
    refreshActive(parent ? parent->activeInHierarchy_ : true);
    engine_->activate(*this, wasActive);
}

Component& GameObject::adoptComponent(std::unique_ptr<Component> component,
                                      std::string_view typeName) {
    component->owner_ = this;
    component->typeName_ = typeName;
    Component& c = *component;
    components_.push_back(std::move(component));
    // Waking comes last, when the owner, type name and list entry are already in place for the
    // hooks.
    if (live_) {
        engine_->markStructureChanged();
        if (activeInHierarchy_) engine_->wakeTree(*this);
    }
    return c;
}

}  // namespace engine
