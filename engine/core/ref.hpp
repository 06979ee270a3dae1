// Ref<T>: the weak handle through which game code reaches engine things.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

/// Thrown when code uses a handle whose target was never found or has been destroyed.
class MissingReference : public std::runtime_error {
  public:
    explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

/// What objects and components share with their handles: it says whether the target lives, and
/// once it is destroyed, what it was (written then, and only when a handle is there to read it).
struct LifeState {
    bool alive = true;
    std::string epitaph;
};
using LifeToken = std::shared_ptr<LifeState>;

class GameObject;
class Component;
/// "object 'PATH'" and "TYPE on 'PATH'": what a live handle names, made only when asked.
std::string describeTarget(const GameObject& object);
std::string describeTarget(const Component& component);

/// A weak handle: empty when a lookup found nothing, empty again once the target is destroyed.
/// Using an empty handle throws MissingReference naming what was missing. Only an empty handle
/// carries text: a lookup that finds its target builds no string.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) : Ref() {}
    /// An empty handle that remembers what was looked up, for the error message.
    static Ref missing(std::string what) {
        Ref r;
        r.what_ = std::move(what);
        return r;
    }
    Ref(T* target, const LifeToken& life) : ptr_(target), life_(life) {}

    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.ptr_), life_(other.life_), what_(other.what_) {}

    explicit operator bool() const { return ptr_ && life_ && life_->alive; }
    /// The target, or nullptr when the handle is empty.
    T* get() const { return *this ? ptr_ : nullptr; }
    T* operator->() const { return &checked(); }
    T& operator*() const { return checked(); }

    /// Two handles are equal when they name the same live target (or are both empty).
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return static_cast<const void*>(get()) == static_cast<const void*>(other.get());
    }
    bool operator==(const T* other) const { return get() == other; }

    /// What the handle names: what was looked up when empty, the target otherwise.
    std::string what() const {
        if (!ptr_) return what_.empty() ? std::string("reference never set") : what_;
        if (!life_ || !life_->alive)
            return life_ && !life_->epitaph.empty() ? life_->epitaph : std::string("target");
        return describeTarget(*ptr_);
    }

  private:
    template <class U>
    friend class Ref;

    T& checked() const {
        if (!ptr_) throw MissingReference("missing: " + what());
        if (!life_ || !life_->alive) throw MissingReference("destroyed: " + what());
        return *ptr_;
    }

    T* ptr_ = nullptr;
    LifeToken life_;
    std::string what_;
};

}  // namespace engine
