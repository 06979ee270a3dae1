// The trace: every observable effect as one JSON object a line, for headless runs and tests.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.hpp"

namespace engine {

class GameObject;

/// The event names of the trace; README documents each with its fields.
namespace trace_events {
inline constexpr std::string_view sound = "sound";                // how, clip, pitch, volume
inline constexpr std::string_view clip = "clip";                  // action, clip, speed
inline constexpr std::string_view animator = "animator";          // state | parameter, value
inline constexpr std::string_view particles = "particles";        // action, speed
inline constexpr std::string_view text = "text";                  // text
inline constexpr std::string_view color = "color";                // color [r,g,b,a]
inline constexpr std::string_view active = "active";              // value
inline constexpr std::string_view renderer = "renderer";          // enabled, sprite
inline constexpr std::string_view enabled = "enabled";            // type, value
inline constexpr std::string_view interactable = "interactable";  // value
inline constexpr std::string_view control = "control";            // type, value (a control's state)
inline constexpr std::string_view screen = "screen";              // orientation, autorotate...
inline constexpr std::string_view setting = "setting";            // key, type, value
inline constexpr std::string_view scene = "scene";                // action, index, name
inline constexpr std::string_view destroy = "destroy";            // (the object's path)
inline constexpr std::string_view url = "url";                    // url
inline constexpr std::string_view file = "file";                  // path, bytes
inline constexpr std::string_view android = "android";            // call, args
inline constexpr std::string_view quit = "quit";                  //
inline constexpr std::string_view log = "log";                    // level, text
inline constexpr std::string_view watch = "watch";                // position, rotation, euler, size
inline constexpr std::string_view background = "background";      // hidden
inline constexpr std::string_view light = "light";                // on, intensity, color
}  // namespace trace_events

/// Collects trace lines. When neither an output nor recording is set, event() returns an
/// inactive builder and nothing is formatted.
class Trace {
  public:
    /// Builds one trace line; written when the builder goes out of scope.
    class Event {
      public:
        explicit operator bool() const { return trace_ != nullptr; }
        Event& str(std::string_view key, std::string_view value);
        Event& num(std::string_view key, double value);
        /// A float in its own shortest form (0.7), not as the double it widens to.
        Event& real(std::string_view key, float value);
        Event& integer(std::string_view key, long long value);
        Event& boolean(std::string_view key, bool value);
        Event& vec3(std::string_view key, Vec3 v);
        Event& quat(std::string_view key, Quat q);
        Event& color(std::string_view key, Color c);
        /// A value that is already JSON text.
        Event& raw(std::string_view key, std::string_view json);
        ~Event();
        Event(Event&& other) noexcept;
        Event(const Event&) = delete;
        Event& operator=(const Event&) = delete;
        Event& operator=(Event&&) = delete;

      private:
        friend class Trace;
        Event() = default;
        explicit Event(Trace* trace) : trace_(trace) {}
        void key(std::string_view k);
        void floats(std::string_view k, std::initializer_list<float> values);
        Trace* trace_ = nullptr;
    };

    bool enabled() const { return out_ != nullptr || recording_; }
    /// Starts an event of `name` about `object` (nullptr: no object).
    Event event(std::string_view name, const GameObject* object);

    void setOutput(std::ostream* out) { out_ = out; }
    void setRecording(bool on) { recording_ = on; }
    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }

    /// The frame number and game time stamped on every line; set by the engine.
    void setClock(long long frame, double time) {
        frame_ = frame;
        time_ = time;
    }

    static void appendJsonString(std::string& out, std::string_view s);
    static void appendNumber(std::string& out, double v);

  private:
    void commit();

    std::ostream* out_ = nullptr;
    bool recording_ = false;
    std::vector<std::string> lines_;
    std::string line_;
    long long frame_ = 0;
    double time_ = 0;
};

}  // namespace engine
