/*
 * Plays clips in three steps: a Playhead moves through time and collects the indexes of the events
 * it crosses, a ClipBinding writes the curves' values at a time to the objects they name, and an
 * EventSender calls the script operations that events ask for. A binding has to be bound to a clip
 * before it can apply it, since its targets match the clip's curves by index. Events must be
 * sorted by time, because the crossing searches are binary.
 */
#include "engine/animation/clip_playback.hpp"

#include <algorithm>
#include <cmath>
#include <typeindex>

namespace engine {

namespace {

// Beyond this many wraps in one advance the further whole passes are skipped, events and all:
// a tiny looping clip at a huge speed must not stall the frame.
constexpr int kMaxWrapsPerAdvance = 1000;

bool before(const ClipEvent& e, double t) {
    return e.time < t;
}

// Events in [from, to) ascending, or [from, to] with `withEnd`.
void crossForwards(const std::vector<ClipEvent>& events, double from, double to, bool withEnd,
                   std::vector<std::uint32_t>& out) {
    // Starts at the first event at or after `from`. With events at 0, 0.5 and 1, a move from 0.5
    // to 1 gives index 1, and index 2 as well with `withEnd`. Leaving `to` out otherwise keeps two
    // moves in a row from reporting the same event twice.
    auto it = std::lower_bound(events.begin(), events.end(), from, before);
    for (; it != events.end(); ++it) {
        if (it->time < to || (withEnd && it->time <= to))
            out.push_back(static_cast<std::uint32_t>(it - events.begin()));
        else
            break;
    }
}

// Events in (to, from] descending, or [to, from] with `withStart`.
void crossBackwards(const std::vector<ClipEvent>& events, double from, double to, bool withStart,
                    std::vector<std::uint32_t>& out) {
    // Starts one past the last event at or before `from`, hence the decrement before each read.
    // With events at 0, 0.5 and 1, going from 1 to 0.5 gives index 2; going on to 0 with
    // `withStart` gives 1, then 0.
    auto it = std::upper_bound(events.begin(), events.end(), from,
                               [](double t, const ClipEvent& e) { return t < e.time; });
    while (it != events.begin()) {
        --it;
        if (it->time > to || (withStart && it->time >= to))
            out.push_back(static_cast<std::uint32_t>(it - events.begin()));
        else
            break;
    }
}

// The linear blend of nlerp on the shorter arc, inline: it runs for every rotation curve every
// frame. Transform::setLocalRotation does the normalising; with the sign flip the blend is never
// shorter than 1/sqrt(2), so that is always well defined.
inline Quat blendRotation(const Quat& a, const Quat& b, float u) {
    float dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    // A quaternion and its negation are the same rotation, so a negative dot product is handled by
    // negating b's weight. With b equal to -a and u at 0.5 the weights 0.5 and -0.5 add up to a,
    // where plain weights would cancel to zero.
    float ub = dot < 0 ? -u : u;
    float ua = 1.0f - u;
    return Quat(a.w * ua + b.w * ub, a.x * ua + b.x * ub, a.y * ua + b.y * ub, a.z * ua + b.z * ub);
}

inline Vec3 blendVector(const Vec3& a, const Vec3& b, float u) {
    return a + (b - a) * u;
}

}  // namespace

// Appends to `crossed` in the order of play without clearing it, and returns true only when a Once
// clip reaches the end it is moving towards. `pinned` records the end at which a Clamp clip is
// held: 1 for its end, -1 for its start, 0 while free.
bool Playhead::advance(double delta, double length, WrapMode wrap,
                       const std::vector<ClipEvent>& events, std::vector<std::uint32_t>& crossed) {
    if (delta == 0 || !std::isfinite(delta)) return false;
    // A loop without a positive length would use up no time per pass, so it is held like a clamped
    // clip instead.
    if (wrap == WrapMode::Loop && !(length > 0)) wrap = WrapMode::Clamp;
    int wraps = 0;
    if (delta > 0) {
        // Already held at the end: returning here keeps the events at that time from being
        // reported on each further advance. Moving the other way clears the pin.
        if (wrap == WrapMode::Clamp && pinned > 0) return false;
        pinned = 0;
        double remaining = delta;
        // Each turn plays up to the end of one pass. With length 2, time 1.5 and delta 3, the
        // first turn covers 1.5 to 2 and leaves 2.5, the second covers a whole pass and leaves
        // 0.5, and the third stops at 0.5.
        for (;;) {
            double end = time + remaining;
            if (end < length) {
                crossForwards(events, time, end, false, crossed);
                time = end;
                return false;
            }
            crossForwards(events, time, length, true, crossed);
            time = length;
            if (wrap == WrapMode::Once) return true;
            if (wrap == WrapMode::Clamp) {
                pinned = 1;
                return false;
            }
            // The start's events belong to the next pass, which begins with the next advance
            // when the wrap falls exactly on this one's end.
            remaining = end - length;
            time = 0;
            if (!(remaining > 0)) return false;
            // The remainder is shorter than one pass, so the next turn is the last.
            if (++wraps == kMaxWrapsPerAdvance) remaining = std::fmod(remaining, length);
        }
    }
    if (wrap == WrapMode::Clamp && pinned < 0) return false;
    pinned = 0;
    double remaining = -delta;
    // The mirror of the forward loop. With length 2, time 0.5 and delta -1, the first turn covers
    // 0.5 down to 0 and leaves 0.5; the head then jumps to 2 and stops at 1.5.
    for (;;) {
        double end = time - remaining;
        if (end > 0) {
            crossBackwards(events, time, end, false, crossed);
            time = end;
            return false;
        }
        crossBackwards(events, time, 0, true, crossed);
        time = 0;
        if (wrap == WrapMode::Once) return true;
        if (wrap == WrapMode::Clamp) {
            pinned = -1;
            return false;
        }
        remaining = -end;
        time = length;
        // A move that lands exactly on the start leaves the head at the end of the clip, whose
        // events are reported by the next backward advance.
        if (!(remaining > 0)) return false;
        if (++wraps == kMaxWrapsPerAdvance) remaining = std::fmod(remaining, length);
    }
}

void ClipBinding::bind(const AnimationClip& clip, GameObject& root) {
    targets_.clear();
    // One target per curve, also for the curves skipped below: their empty targets keep the
    // indexes in step with clip.curves.
    targets_.resize(clip.curves.size());
    std::string problems;
    auto note = [&](const std::string& what) { problems += (problems.empty() ? "" : "; ") + what; };
    for (std::size_t i = 0; i < clip.curves.size(); ++i) {
        const ClipCurve& c = clip.curves[i];
        if (!wellFormed(c)) {
            note("curve " + std::to_string(i) + " has no keys or too few values");
            continue;
        }
        Ref<GameObject> object = c.path.empty() ? root.ref() : root.child(c.path);
        if (!object) {
            note("no object '" + c.path + "'");
            continue;
        }
        if (c.property == ClipProperty::RendererEnabled || c.property == ClipProperty::Sprite) {
            // Set before the lookup, so that complete() can tell a renderer that is missing from
            // one that is not needed.
            targets_[i].wantsRenderer = true;
            targets_[i].renderer = object->getComponent<Renderer>();
            if (!targets_[i].renderer) note("no renderer on '" + object->path() + "'");
        }
        targets_[i].object = std::move(object);
    }
    bound_ = true;
    // Binding again still updates the targets, but problems are logged only the first time there
    // are some.
    if (!problems.empty() && !warned_) {
        warned_ = true;
        root.engine().log("clip '" + clip.name + "'" +
                              (clip.file.empty() ? std::string() : " (" + clip.file + ")") +
                              " on '" + root.path() + "': " + problems +
                              "; those curves are skipped",
                          LogLevel::Warning);
    }
}

// False before the first bind, and whenever a target lacks its object or a renderer it needs;
// curves that bind skipped count as lacking.
bool ClipBinding::complete() const {
    for (const Target& t : targets_)
        if (!t.object || (t.wantsRenderer && !t.renderer)) return false;
    return bound_;
}

// Below a weight of 1, position, scale and rotation move from the object's present value towards
// the clip's, so the result depends on what was applied before. Active, enabled and sprite curves
// cannot be mixed and take effect in full at any weight.
void ClipBinding::apply(const AnimationClip& clip, float time, float weight) {
    // Switching an object or a renderer runs hooks, and a hook may bind this again: read the
    // targets afresh each turn.
    for (std::size_t i = 0; i < targets_.size() && i < clip.curves.size(); ++i) {
        Target& t = targets_[i];
        GameObject* g = t.object.get();
        if (!g) continue;
        const ClipCurve& c = clip.curves[i];
        const std::size_t k = keyAt(c.times, time, t.hint);
        // Blending needs a following key and a time past key k; otherwise key k is used as it is.
        // With keys at 0 and 2 and time 0.5, k is 0 and u is 0.25.
        const bool between = !c.stepped && k + 1 < c.times.size() && time > c.times[k];
        const float u = between ? (time - c.times[k]) / (c.times[k + 1] - c.times[k]) : 0.0f;
        Transform& tr = g->transform();
        switch (c.property) {
            case ClipProperty::LocalPosition: {
                Vec3 v = between ? blendVector(c.vectors[k], c.vectors[k + 1], u) : c.vectors[k];
                tr.setLocalPosition(weight < 1 ? lerp(tr.localPosition(), v, weight) : v);
                break;
            }
            case ClipProperty::LocalScale: {
                Vec3 v = between ? blendVector(c.vectors[k], c.vectors[k + 1], u) : c.vectors[k];
                tr.setLocalScale(weight < 1 ? lerp(tr.localScale(), v, weight) : v);
                break;
            }
            case ClipProperty::LocalRotation: {
                Quat q =
                    between ? blendRotation(c.rotations[k], c.rotations[k + 1], u) : c.rotations[k];
                // The blended value may be shorter than unit length, so it is normalised before
                // being mixed with the present rotation.
                tr.setLocalRotation(
                    weight < 1 ? nlerp(tr.localRotation(), glm::normalize(q), weight) : q);
                break;
            }
            case ClipProperty::Active:
                g->setActive(c.flags[k] != 0);
                break;
            case ClipProperty::RendererEnabled:
                if (Renderer* r = t.renderer.get()) r->setEnabled(c.flags[k] != 0);
                break;
            case ClipProperty::Sprite:
                if (Renderer* r = t.renderer.get())
                    if (r->sprite() != c.strings[k]) r->setSprite(c.strings[k]);
                break;
        }
    }
}

bool EventSender::warnedOnce(const std::string& key) {
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return false;
    warned_.push_back(key);
    return true;
}

// Calls the event's operation on each script component of the player's own object that has it;
// objects below are not searched.
void EventSender::send(Component& player, const AnimationClip& clip, const ClipEvent& event) {
    Engine& e = player.engine();
    GameObject& owner = player.gameObject();
    const Registry* registry = e.findService<Registry>();
    if (!registry) {
        if (warnedOnce(std::string()))
            e.log(player.describe() + ": no component registry installed; the events of clip '" +
                      clip.name + "' call nothing",
                  LogLevel::Warning);
        return;
    }
    // Handlers may add or remove components: call those that were there when the event fired.
    std::vector<Component*> scripts;
    for (const auto& c : owner.components())
        if (!c->destroyed() && c->isScript()) scripts.push_back(c.get());
    bool handled = false;
    for (Component* c : scripts) {
        // An earlier handler may have destroyed this component since the list was made.
        if (c->destroyed()) continue;
        // The exact C++ type is tried first, then the component's type name.
        const TypeInfo* info = registry->find(std::type_index(typeid(*c)));
        if (!info) info = registry->find(c->typeName());
        if (!info || !info->op(event.function)) continue;
        // Set before the call: it records that an operation was found, not how the call ended.
        handled = true;
        e.guarded(*c, "animation event '" + event.function + "' of clip '" + clip.name + "'",
                  [&] { registry->call(*c, event.function, event.arg); });
    }
    if (!handled && warnedOnce(event.function))
        e.log(player.describe() + ": animation event '" + event.function + "' of clip '" +
                  clip.name + "': no script component on '" + owner.path() + "' has that operation",
              LogLevel::Warning);
}

}  // namespace engine
