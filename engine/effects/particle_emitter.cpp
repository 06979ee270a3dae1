#include "engine/effects/particle_emitter.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

namespace {

constexpr float kStandardGravity = 9.81f;
constexpr float kMinDuration = 0.05f;
// How far off a surface a bounced particle is put, so that its next step starts outside.
constexpr float kSkin = 1e-4f;
// Cycles one step may run through; a longer step (a huge playback speed) emits no more.
constexpr int kMaxCyclesPerStep = 64;
// No emitter holds more than this many, whatever maxParticles says.
constexpr int kParticleCeiling = 100000;

float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

std::size_t capacity(int maxParticles) {
    return static_cast<std::size_t>(std::clamp(maxParticles, 0, kParticleCeiling));
}

std::uint64_t seedState(int seed) {
    // splitmix64: spreads small seeds (0, 1, 2...) over the whole state.
    std::uint64_t z =
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The xorshift in random01() can't leave zero, so a zero state is replaced.
    return z ? z : 1;
}

// What std::remainder(a, 2 pi) gives, bit for bit, without its call for the angles a step meets:
// within [-pi, pi] it is the angle itself, within a turn either side one exact subtraction.
float wrapAngle(float a) {
    constexpr float kPi = glm::pi<float>(), kTurn = 2 * glm::pi<float>();
    if (a >= -kPi && a <= kPi) return a;
    if (std::abs(a) < kTurn) return a > 0 ? a - kTurn : a + kTurn;
    return std::remainder(a, kTurn);
}

// One step of a particle's flight, before any collision; false when its life is over. Without
// `spin` the particle's angle and spin are both zero, which a step leaves as they are.
inline bool fly(Particle& p, float h, Vec3 gravity, bool spin) {
    p.age += h;
    if (!(p.age < p.lifetime)) return false;
    p.velocity += gravity * h;
    if (spin) p.angle = wrapAngle(p.angle + p.spin * h);
    p.position += p.velocity * h;
    return true;
}

}  // namespace

ParticleEmitter::ParticleEmitter() {
    setPhases(PhaseAdvance);
}

void ParticleEmitter::trace(std::string_view action) {
    Trace& trace = engine().trace();
    if (!trace.enabled()) return;
    // The speed in its own shortest float form (0.33333334), not as the double it widens to.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, playbackSpeed);
    std::string_view speed = ec == std::errc() && std::isfinite(playbackSpeed)
                                 ? std::string_view(buf, static_cast<std::size_t>(end - buf))
                                 : std::string_view("null");
    trace.event(trace_events::particles, &gameObject()).str("action", action).raw("speed", speed);
}

void ParticleEmitter::play() {
    run_.rng = seedState(seed);
    run_.cycle = 0;
    run_.pending = 0;
    run_.emitting = true;
    run_.playing = true;
    setAdvancing(true);
    trace("play");
}

// isPlaying() turns false at once, yet onAdvance() goes on moving the live particles, since it
// returns early only when none are left.
void ParticleEmitter::stop() {
    run_.emitting = false;
    run_.playing = false;
    trace("stop");
}

void ParticleEmitter::clear() {
    run_.particles.clear();
    driveLight();
}

void ParticleEmitter::onEnable() {
    if (playOnAwake) play();
}

void ParticleEmitter::onDisable() {
    // Particles do not outlive their emitter's switch-off; a later enable starts afresh.
    run_.emitting = false;
    run_.playing = false;
    run_.particles.clear();
    driveLight();
}

void ParticleEmitter::driveLight() {
    if (!light) return;
    float brightest = 0;
    for (const Particle& p : run_.particles) {
        float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
        brightest = std::max(brightest, color.a + (endColor.a - color.a) * t);
    }
    if (brightest > 0)
        light->turnOn(lightIntensity * brightest);
    else
        light->setEnabled(false);
}

Vec3 ParticleEmitter::worldPosition(const Particle& p) const {
    if (simulationSpace == SimulationSpace::World) return p.position;
    const Transform& t = gameObject().transform();
    return t.position() + t.rotation() * p.position;
}

void ParticleEmitter::worldPositions(std::vector<Vec3>& out) const {
    out.clear();
    out.reserve(run_.particles.size());
    if (simulationSpace == SimulationSpace::World) {
        for (const Particle& p : run_.particles) out.push_back(p.position);
        return;
    }
    const Transform& t = gameObject().transform();
    Vec3 pos = t.position();
    Quat rot = t.rotation();
    for (const Particle& p : run_.particles) out.push_back(pos + rot * p.position);
}

// An xorshift64* generator. The top 24 bits of the product are scaled by 1/2^24; a float holds 24
// bits exactly, so the result lies in [0, 1) and can't round up to 1.
float ParticleEmitter::random01() {
    std::uint64_t& x = run_.rng;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    return static_cast<float>((x * 0x2545F4914F6CDD1Dull) >> 40) * (1.0f / 16777216.0f);
}

void ParticleEmitter::onAdvance(double dt) {
    std::vector<Particle>& ps = run_.particles;
    if (!run_.playing && ps.empty()) {
        setAdvancing(false);  // nothing to move until the next play
        driveLight();
        return;
    }
    double speed = std::isfinite(playbackSpeed) && playbackSpeed > 0 ? playbackSpeed : 0.0;
    double step = dt * speed;
    if (!(step > 0) || !std::isfinite(step)) return;

    // The emitter's pose is read only when a step uses it (emission, a local space), so that
    // particles flying on after their emission leave the emitter's world values unread.
    Step s{Vec3(0), identityQuat(), Vec3(0, -kStandardGravity * finiteOr(gravity, 0), 0), nullptr};
    if (run_.emitting || simulationSpace == SimulationSpace::Local) {
        const Transform& t = gameObject().transform();
        s.position = t.position();
        s.rotation = t.rotation();
    }
    if (simulationSpace == SimulationSpace::Local)
        s.gravity = glm::conjugate(s.rotation) * s.gravity;
    if (collision) s.physics = engine().findService<PhysicsWorld>();
    if (s.physics && s.physics->size() == 0) s.physics = nullptr;
    run_.hits.clear();

    const float h = static_cast<float>(step);
    // A particle that dies takes the last one's place, which is then stepped there.
    Particle* p = ps.data();
    Particle* end = p + ps.size();
    while (p != end) {
        if (advanceParticle(*p, h, s, run_.spinning))
            ++p;
        else
            *p = *--end;
    }
    ps.erase(ps.begin() + (end - ps.data()), ps.end());
    if (ps.empty()) run_.spinning = false;

    if (run_.emitting) {
        double dur = std::isfinite(duration) ? std::max(duration, kMinDuration) : kMinDuration;
        double remaining = step, offset = 0;
        for (int cycles = 0; run_.emitting && remaining > 0 && cycles < kMaxCyclesPerStep;
             ++cycles) {
            double span = std::min(remaining, dur - run_.cycle);
            emitWithin(run_.cycle, run_.cycle + span, offset, step, s);
            run_.cycle += span;
            remaining -= span;
            offset += span;
            if (run_.cycle >= dur) {
                if (looping) {
                    run_.cycle = 0;
                } else {
                    run_.cycle = dur;
                    run_.emitting = false;
                }
            }
        }
    }
    if (run_.playing && !run_.emitting && ps.empty()) run_.playing = false;
    driveLight();
    if (!run_.hits.empty()) reportHits();
}

// Emits what falls due in the cycle time [from, to), which starts `offset` into a step of
// `step` seconds: each particle then moves for the rest of the step.
void ParticleEmitter::emitWithin(double from, double to, double offset, double step,
                                 const Step& s) {
    for (const Burst& b : bursts) {
        // The range is half open, so a burst on the border between two steps fires once, and one
        // timed at the duration or later does not fire.
        if (!(b.time >= from && b.time < to)) continue;
        double rest = step - offset - (b.time - from);
        for (int k = 0; k < b.count; ++k) {
            if (run_.particles.size() >= capacity(maxParticles)) break;
            emitOne(rest, s);
        }
    }
    double rate = std::isfinite(emissionRate) && emissionRate > 0 ? emissionRate : 0.0;
    if (rate == 0) return;
    // With a rate of 10, 0.5 pending and a span of 0.25 from time 0, 3 particles are owed. They
    // are born at 0.05, 0.15 and 0.25, and nothing stays pending.
    double owed = run_.pending + rate * (to - from);
    double room =
        static_cast<double>(capacity(maxParticles)) - static_cast<double>(run_.particles.size());
    // The extra 1 spares an ordinary fraction: with room for 3, 3.5 owed emits 3 and carries 0.5,
    // while 50 owed emits 3 and carries nothing. The cap also keeps the conversion to long long in
    // range when the rate is huge.
    if (owed >= room + 1) {
        // More than there is room for: the surplus is lost, as when the emitter is full.
        owed = std::max(room, 0.0);
        run_.pending = 0;
    }
    // Within 1e-9 of a whole particle counts as due, so float frame times do not lose one.
    long long n = static_cast<long long>(std::floor(owed + 1e-9));
    for (long long i = 1; i <= n; ++i) {
        double at = from + (static_cast<double>(i) - run_.pending) / rate;
        emitOne(step - offset - (at - from), s);
    }
    // The tolerance above can make n a hair larger than what is owed, hence the floor at 0.
    run_.pending = std::max(0.0, owed - static_cast<double>(n));
}

void ParticleEmitter::emitOne(double remaining, const Step& s) {
    if (run_.particles.size() >= capacity(maxParticles)) return;
    float radius = std::max(0.0f, finiteOr(shape.radius, 0));
    float angle = glm::radians(std::clamp(finiteOr(shape.angle, 0), 0.0f, 90.0f));
    float u1 = random01(), u2 = random01(), u3 = random01();
    float rho = radius * std::sqrt(u1);
    float phi = 2 * glm::pi<float>() * u2;
    // At the rim the full angle, nearer the axis less; a point source spreads evenly in the cone.
    float tilt = radius > 0 ? angle * (rho / radius) : std::acos(1 - u3 * (1 - std::cos(angle)));
    Vec3 at(rho * std::cos(phi), rho * std::sin(phi), 0);
    Vec3 dir(std::sin(tilt) * std::cos(phi), std::sin(tilt) * std::sin(phi), std::cos(tilt));
    Particle p;
    p.lifetime = finiteOr(startLifetime, 0);
    p.size = finiteOr(startSize, 0);
    // Drawn only when asked for, so that emitters without them keep their particles.
    if (const float spread = std::clamp(finiteOr(sizeSpread, 0), 0.0f, 1.0f); spread > 0)
        p.size *= 1 + spread * (2 * random01() - 1);
    const float turn = glm::radians(std::abs(finiteOr(rotationSpeed, 0)));
    if (turn > 0) {
        p.angle = 2 * glm::pi<float>() * random01();
        p.spin = turn * (2 * random01() - 1);
    }
    if (simulationSpace == SimulationSpace::World) {
        p.position = s.position + s.rotation * at;
        p.velocity = s.rotation * dir * finiteOr(startSpeed, 0);
    } else {
        p.position = at;
        p.velocity = dir * finiteOr(startSpeed, 0);
    }
    if (!advanceParticle(p, static_cast<float>(std::max(remaining, 0.0)), s, turn > 0)) return;
    run_.particles.push_back(p);
    if (turn > 0) run_.spinning = true;
}

bool ParticleEmitter::advanceParticle(Particle& p, float h, const Step& s, bool spin) {
    if (!s.physics) return fly(p, h, s.gravity, spin);
    const Vec3 from = p.position;
    if (!fly(p, h, s.gravity, spin)) return false;
    collide(p, from, s);
    return p.age < p.lifetime;
}

void ParticleEmitter::collide(Particle& p, Vec3 from, const Step& s) {
    bool local = simulationSpace == SimulationSpace::Local;
    Vec3 a = local ? s.position + s.rotation * from : from;
    Vec3 b = local ? s.position + s.rotation * p.position : p.position;
    Vec3 d = b - a;
    float len = glm::length(d);
    if (!(len > 0)) return;
    Vec3 dir = d / len;
    RawHit hit;
    if (!s.physics->cast(a, dir, len, hit)) return;
    Vec3 n = hit.normal;
    Vec3 v = local ? s.rotation * p.velocity : p.velocity;
    float into = glm::dot(v, n);
    if (into < 0) v -= (1 + std::max(0.0f, finiteOr(bounce, 0))) * into * n;
    Vec3 at = a + dir * hit.distance + n * kSkin;
    p.position = local ? glm::conjugate(s.rotation) * (at - s.position) : at;
    p.velocity = local ? glm::conjugate(s.rotation) * v : v;
    p.age += std::clamp(finiteOr(lifetimeLoss, 0), 0.0f, 1.0f) * p.lifetime;
    p.spin *= std::clamp(finiteOr(bounce, 0), 0.0f, 1.0f);
    run_.hits.push_back(&hit.collider->gameObject());
}

void ParticleEmitter::reportHits() {
    // The callbacks may play, clear or destroy anything: work on a copy of this step's hits.
    std::vector<GameObject*>& hits = run_.reporting;
    hits.swap(run_.hits);
    run_.hits.clear();
    // Gathered beforehand, since a callback may change the component list. The bare pointers are
    // asked for destroyed() later, so destroyed components and objects must stay in memory until
    // the loops are done.
    std::vector<Component*> scripts;
    for (const auto& c : gameObject().components())
        if (c->isScript() && !c->destroyed()) scripts.push_back(c.get());
    if (scripts.empty()) {
        hits.clear();
        return;
    }
    Engine& e = engine();
    for (GameObject* other : hits) {
        for (Component* script : scripts) {
            // Asked again before each call, because the one before may have destroyed or switched
            // off the emitter; the hits left over are then dropped.
            if (destroyed() || !gameObject().activeInHierarchy()) {
                hits.clear();
                return;
            }
            if (script->destroyed() || other->destroyed()) continue;
            e.guarded(*script, "particle collision", [&] { script->onParticleCollision(*other); });
        }
    }
    hits.clear();
}

}  // namespace engine
