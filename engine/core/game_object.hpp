// A scene object: name, tag, active flag, place in the hierarchy, transform, components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/transform.hpp"

namespace engine {

class Engine;

class GameObject {
  public:
    GameObject(Engine& engine, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    Engine& engine() const { return *engine_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);

    bool activeSelf() const { return activeSelf_; }
    /// Active itself and every parent active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);
    bool destroyed() const { return destroyed_; }
    /// Part of the running world (not a template being built, not destroyed).
    bool live() const { return live_ && !destroyed_; }

    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    /// Moves this object under `parent` (nullptr: to the scene root), keeping its world pose.
    void setParent(GameObject* parent, bool keepWorldPose = true);
    /// Builders: puts a detached object under this detached one (world objects use setParent).
    GameObject& adoptChild(std::unique_ptr<GameObject> child);
    /// A descendant by relative path of names ("menu/slider"); sees inactive objects too.
    /// Walks as walkPath does.
    Ref<GameObject> child(std::string_view relativePath) const;
    /// The path of names from the scene root, "Canvas/menu/slider".
    std::string path() const;
    Ref<GameObject> ref() const;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    /// Adds a component; on a live active object its wake and enable hooks run at once.
    template <class T, class... Args>
    T& addComponent(Args&&... args);
    /// Takes a component made elsewhere (the scene loader, a copy).
    Component& adoptComponent(std::unique_ptr<Component> component, std::string_view typeName);

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T>
    Ref<T> getComponent() const;
    template <class T>
    std::vector<Ref<T>> getComponents() const;
    /// The first component of type T on this object or below it (depth first).
    template <class T>
    Ref<T> getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<Ref<T>> getComponentsInChildren(bool includeInactive = false) const;

    /// Whether `other` is this object or one of its descendants.
    bool contains(const GameObject& other) const;

  private:
    friend class Engine;
    friend class Transform;
    friend class Component;

    template <class T>
    static std::string_view typeNameOf();
    template <class T>
    void collect(std::vector<Ref<T>>& out, bool includeInactive, bool firstOnly) const;
    void refreshActive(bool parentActive);
    /// Tells the components that watch moves that the world pose went stale.
    void notifyMoved();

    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    bool live_ = false;
    bool keepAcrossLoads_ = false;
    int moveWatchers_ = 0;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_{*this};
    LifeToken life_ = std::make_shared<LifeState>();
};

/// The one path walker: the first object, in depth-first order, that completes `path` (names
/// separated by '/', the first among `siblings`), trying every object of a repeated name in turn;
/// destroyed objects never match, inactive ones only when not `activeOnly`. nullptr if none.
GameObject* walkPath(const std::vector<std::unique_ptr<GameObject>>& siblings,
                     std::string_view path, bool activeOnly);

template <class T>
std::string_view GameObject::typeNameOf() {
    if constexpr (requires { T::kType; })
        return T::kType;
    else
        return "Component";
}

template <class T, class... Args>
T& GameObject::addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    adoptComponent(std::move(c), typeNameOf<T>());
    return ref;
}

template <class T>
Ref<T> GameObject::getComponent() const {
    for (const auto& c : components_)
        if (!c->destroyed())
            if (auto* t = dynamic_cast<T*>(c.get())) return c->refAs(t);
    return Ref<T>::missing(std::string(typeNameOf<T>()) + " on '" + path() + "'");
}

template <class T>
std::vector<Ref<T>> GameObject::getComponents() const {
    std::vector<Ref<T>> out;
    for (const auto& c : components_)
        if (!c->destroyed())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(c->refAs(t));
    return out;
}

template <class T>
void GameObject::collect(std::vector<Ref<T>>& out, bool includeInactive, bool firstOnly) const {
    if (destroyed_ || (!includeInactive && !activeInHierarchy_)) return;
    for (const auto& c : components_) {
        if (c->destroyed()) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) {
            out.push_back(c->refAs(t));
            if (firstOnly) return;
        }
    }
    for (const auto& child : children_) {
        child->collect(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
Ref<T> GameObject::getComponentInChildren(bool includeInactive) const {
    std::vector<Ref<T>> out;
    collect(out, includeInactive, true);
    if (out.empty())
        return Ref<T>::missing(std::string(typeNameOf<T>()) + " on or below '" + path() + "'");
    return out.front();
}

template <class T>
std::vector<Ref<T>> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<Ref<T>> out;
    collect(out, includeInactive, false);
    return out;
}

}  // namespace engine
