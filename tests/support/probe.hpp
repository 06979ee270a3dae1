// Test helpers: a script component whose hooks record into a shared log or run given code.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace enginetest {

using Log = std::vector<std::string>;

// Lets a test give a component its behaviour by assigning callbacks instead of deriving a class
// for each case.
class Probe : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "Probe";

    // With no log nothing is recorded, but assigned callbacks still run.
    Probe() = default;
    // The log is borrowed and must outlive the component, because onDestroy still writes to it.
    Probe(Log* log, std::string label) : log_(log), label_(std::move(label)) {}

    std::function<void()> wake, enable, start, tick, disable, destroy;
    std::function<void(int)> loaded;

    // The index is part of the entry: label "a" and index 2 give "a.loaded2".
    void onSceneLoaded(int index) override {
        note("loaded" + std::to_string(index));
        if (loaded) loaded(index);
    }

  protected:
    void onWake() override { run("wake", wake); }
    void onEnable() override { run("enable", enable); }
    void onStart() override { run("start", start); }
    void onTick() override { run("tick", tick); }
    void onDisable() override { run("disable", disable); }
    void onDestroy() override { run("destroy", destroy); }

  private:
    void note(const std::string& what) {
        if (log_) log_->push_back(label_ + "." + what);
    }
    // The note comes first, so whatever the callback logs lands after it. An unset callback is
    // skipped, since calling an empty std::function throws.
    void run(const std::string& what, const std::function<void()>& fn) {
        note(what);
        if (fn) fn();
    }
    Log* log_ = nullptr;
    std::string label_;
};

/// Runs `frames` frames at 1/60 s.
inline void step(engine::Engine& e, int frames = 1) {
    for (int i = 0; i < frames; ++i) e.frame(1.0 / 60.0);
}

}  // namespace enginetest
