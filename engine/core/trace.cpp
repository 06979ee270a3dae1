/*
 * Builds each trace line as JSON text in one buffer that the Trace owns. Starting an event writes
 * the fixed fields, the chained builder calls append further fields, and the builder's destructor
 * closes the object and hands the line to the stream, the recorded list or both. Because the
 * buffer is shared, one event must be finished before the next begins on the same Trace.
 */
#include "engine/core/trace.hpp"

#include <charconv>
#include <cmath>

#include "engine/core/game_object.hpp"

namespace engine {

void Trace::appendJsonString(std::string& out, std::string_view s) {
    out.push_back('"');
    for (char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // The cast keeps bytes from 0x80 up, negative where char is signed, out of this
                // branch, so UTF-8 text passes through unchanged.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

void Trace::appendNumber(std::string& out, double v) {
    // JSON has no NaN or infinity, so these become null and the line still parses.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, end);
}

// Floats print in their own shortest form, not as the longer double they widen to.
static void appendFloat(std::string& out, float v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    // The float argument selects the float overload: 0.1f gives 0.1, where the widened double
    // would give 0.10000000149011612.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, end);
}

Trace::Event Trace::event(std::string_view name, const GameObject* object) {
    // The inactive builder has a null trace_, which turns its field calls and its destructor into
    // no-ops.
    if (!enabled()) return Event();
    line_.clear();
    line_ += "{\"frame\":";
    line_ += std::to_string(frame_);
    line_ += ",\"time\":";
    appendNumber(line_, time_);
    line_ += ",\"event\":";
    appendJsonString(line_, name);
    line_ += ",\"object\":";
    if (object)
        appendJsonString(line_, object->path());
    else
        line_ += "null";
    return Event(this);
}

void Trace::commit() {
    line_.push_back('}');
    // A stream and recording can both be on; the recorded copy has no newline.
    if (out_) *out_ << line_ << '\n';
    if (recording_) lines_.push_back(line_);
}

Trace::Event::Event(Event&& other) noexcept : trace_(other.trace_) {
    // Without this the moved-from builder would commit the same line a second time.
    other.trace_ = nullptr;
}

Trace::Event::~Event() {
    if (trace_) trace_->commit();
}

// Needs a non-null trace_, which callers check first. The leading comma is always right because
// event() has already written the fixed fields.
void Trace::Event::key(std::string_view k) {
    trace_->line_.push_back(',');
    appendJsonString(trace_->line_, k);
    trace_->line_.push_back(':');
}

Trace::Event& Trace::Event::str(std::string_view k, std::string_view v) {
    if (trace_) {
        key(k);
        appendJsonString(trace_->line_, v);
    }
    return *this;
}

Trace::Event& Trace::Event::num(std::string_view k, double v) {
    if (trace_) {
        key(k);
        appendNumber(trace_->line_, v);
    }
    return *this;
}

Trace::Event& Trace::Event::real(std::string_view k, float v) {
    if (trace_) {
        key(k);
        appendFloat(trace_->line_, v);
    }
    return *this;
}

Trace::Event& Trace::Event::integer(std::string_view k, long long v) {
    if (trace_) {
        key(k);
        trace_->line_ += std::to_string(v);
    }
    return *this;
}

Trace::Event& Trace::Event::boolean(std::string_view k, bool v) {
    if (trace_) {
        key(k);
        trace_->line_ += v ? "true" : "false";
    }
    return *this;
}

// A Vec3 of 1, 0.5, 0 under the key size appends ,"size":[1,0.5,0].
void Trace::Event::floats(std::string_view k, std::initializer_list<float> values) {
    if (!trace_) return;
    key(k);
    std::string& l = trace_->line_;
    l.push_back('[');
    bool first = true;
    for (float v : values) {
        if (!first) l.push_back(',');
        first = false;
        appendFloat(l, v);
    }
    l.push_back(']');
}

Trace::Event& Trace::Event::vec3(std::string_view k, Vec3 v) {
    floats(k, {v.x, v.y, v.z});
    return *this;
}

Trace::Event& Trace::Event::quat(std::string_view k, Quat q) {
    floats(k, {q.x, q.y, q.z, q.w});
    return *this;
}

Trace::Event& Trace::Event::color(std::string_view k, Color c) {
    floats(k, {c.r, c.g, c.b, c.a});
    return *this;
}

Trace::Event& Trace::Event::raw(std::string_view k, std::string_view json) {
    if (trace_) {
        key(k);
        // Appended without quoting or escaping, so the caller must pass one complete JSON value.
        trace_->line_ += json;
    }
    return *this;
}

}  // namespace engine
