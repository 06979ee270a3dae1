// The events of UI controls (click, value changed): handlers from the scene file and from code.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/scene/registry.hpp"

namespace engine {

/// A handler that a scene file defines: an operation called by name on the first component of
/// a type on a target object, with a fixed argument or none. It stays for the scene's life.
struct SceneCall {
    Ref<GameObject> target;
    std::string component;
    std::string method;
    Arg arg;  // std::monostate: the operation takes nothing
};

/// Reads a scene file's handlers, [{"target": PATH, "component": TYPE, "method": NAME,
/// "arg": VALUE}], checking the type and operation against the registry; throws FieldError.
/// "arg" must be given exactly when the operation takes an argument.
void readSceneCalls(std::vector<SceneCall>& out, const nlohmann::json& j, FieldContext& ctx);
inline constexpr const char* kSceneCallsExpected =
    "array of {\"target\": path, \"component\": type, \"method\": operation, \"arg\": value}";

/// Runs the scene's handlers of an event of `owner`; each one's exceptions are logged with the
/// target component and object, and the next handler still runs.
void invokeSceneCalls(const Component& owner, const std::vector<SceneCall>& calls);

/// An event with the two kinds of handlers: the scene's (kept for the scene's life) and those
/// code adds (removable one by one or all at once, leaving the scene's). Scene handlers run
/// first, then code handlers in the order they were added. A handler that changes the handlers
/// takes effect from the next invocation.
template <class... A>
class UiEvent {
  public:
    using Handler = std::function<void(A...)>;

    UiEvent() = default;
    /// A copy (of a template object) takes the scene's handlers; code handlers belong to the
    /// original's users.
    UiEvent(const UiEvent& other) : sceneCalls_(other.sceneCalls_) {}
    UiEvent& operator=(const UiEvent& other) {
        sceneCalls_ = other.sceneCalls_;
        handlers_.clear();
        return *this;
    }

    /// Adds a code handler; returns an id for removeListener.
    int addListener(Handler handler) {
        handlers_.emplace_back(nextId_, std::move(handler));
        return nextId_++;
    }
    void removeListener(int id) {
        std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
    }
    /// Removes every handler that code added; the scene's stay.
    void removeAllListeners() { handlers_.clear(); }
    std::size_t listenerCount() const { return handlers_.size(); }

    const std::vector<SceneCall>& sceneCalls() const { return sceneCalls_; }
    std::vector<SceneCall>& sceneCalls() { return sceneCalls_; }

    /// Runs every handler; exceptions are caught and logged with the type and object path of
    /// `owner` (code handlers) or of the called component (scene handlers).
    void invoke(const Component& owner, A... args) const {
        if (!sceneCalls_.empty()) {
            std::vector<SceneCall> calls = sceneCalls_;
            invokeSceneCalls(owner, calls);
        }
        if (handlers_.empty()) return;
        auto handlers = handlers_;
        for (const auto& h : handlers)
            owner.engine().guarded(owner, "event handler", [&] { h.second(args...); });
    }

  private:
    std::vector<SceneCall> sceneCalls_;
    std::vector<std::pair<int, Handler>> handlers_;
    int nextId_ = 1;
};

}  // namespace engine
