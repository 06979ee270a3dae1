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

/// The life token that objects and components hand to their handles: it dies with the target.
using LifeToken = std::shared_ptr<const char>;

/// A weak handle: empty when a lookup found nothing, empty again once the target is destroyed.
/// Using an empty handle throws MissingReference naming what was missing.
template <class T>
class Ref {
public:
    Ref() : what_("reference never set") {}
    Ref(std::nullptr_t) : Ref() {}
    /// An empty handle that remembers what was looked up, for the error message.
    static Ref missing(std::string what) {
        Ref r;
        r.what_ = std::move(what);
        return r;
    }
    Ref(T* target, const LifeToken& life, std::string what = {})
        : ptr_(target), life_(life), what_(std::move(what)) {}

    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.ptr_), life_(other.life_), what_(other.what_) {}

    explicit operator bool() const { return ptr_ && !life_.expired(); }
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

    const std::string& what() const { return what_; }

private:
    template <class U>
    friend class Ref;

    T& checked() const {
        if (!ptr_) throw MissingReference("missing: " + what_);
        if (life_.expired())
            throw MissingReference("destroyed: " + (what_.empty() ? std::string("target") : what_));
        return *ptr_;
    }

    T* ptr_ = nullptr;
    std::weak_ptr<const char> life_;
    std::string what_;
};

}  // namespace engine
