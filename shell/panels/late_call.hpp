// A deferred call: tests a condition once a frame, runs an action when it holds, then goes.
#pragma once

#include <functional>

#include "engine/core/engine.hpp"

namespace quindrel {

class LateCall : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "LateCall";
    using Condition = std::function<bool()>;

    /// A new LateCall on `go`, or, when `go` is empty or gone, on a new root object "LateCall"
    /// that goes with it.
    static engine::Ref<LateCall> Create(engine::Engine& engine, engine::Ref<engine::GameObject> go);

    /// Waits for `condition`, then runs `onFinished` and removes this component (or its own
    /// object). A condition that holds now runs the action before Call returns; an empty one
    /// ends the wait at once, calling and removing nothing.
    void Call(Condition condition, std::function<void()> onFinished);

  private:
    engine::Routine CallAfterConditionCor(Condition condition, std::function<void()> onFinished);

    bool _isMineObject = false;
};

}  // namespace quindrel
