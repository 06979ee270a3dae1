// Particle emitters: a cone of particles with lifetime, gravity, bursts and collisions.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"
#include "engine/render/light.hpp"

namespace engine {

class GameObject;
class PhysicsWorld;

/// `count` particles at `time` seconds into each cycle of the emitter.
struct Burst {
    float time = 0;
    int count = 0;
};

/// Particles leave a disc of `radius` in the emitter's local xy plane, heading along its +z and
/// spreading up to `angle` degrees (at the rim; radius 0 spreads evenly within the angle).
struct ConeShape {
    float angle = 25;
    float radius = 1;
};

enum class SimulationSpace : std::uint8_t {
    World,  ///< particles stay where they were emitted when the emitter moves
    Local,  ///< particles move with the emitter (its position and rotation; scale is ignored)
};

struct Particle {
    Vec3 position{0, 0, 0};  ///< in the simulation space
    Vec3 velocity{0, 0, 0};
    float age = 0;
    float lifetime = 0;
    float size = 1;
    float angle = 0;  ///< radians, about the axis towards the camera
    float spin = 0;   ///< radians a second
};

/// Emits while playing, for `duration` seconds a cycle (again and again when looping), at
/// `emissionRate` a second plus its bursts; live particles age and fall until their lifetime is
/// over. Simulation time is frame time times `playbackSpeed`. A fixed seed and a fixed frame
/// time give the same particles on every run. Switched off (disabled, or its object made
/// inactive), it stops and loses its particles.
///
/// With `collision` on, a particle whose step crosses a collider (a segment test against the
/// physics world) bounces off it, loses `lifetimeLoss` of its lifetime, and each script
/// component of the emitter's object gets onParticleCollision(the collider's object), once per
/// hit, after the step.
class ParticleEmitter : public Component {
  public:
    static constexpr std::string_view kType = "ParticleEmitter";

    ParticleEmitter();

    float startSpeed = 5;
    float startLifetime = 5;  ///< seconds of simulation time
    float startSize = 1;
    float emissionRate = 10;  ///< particles a second
    std::vector<Burst> bursts;
    float duration = 5;  ///< seconds a cycle; at least 0.05 is used
    bool looping = true;
    bool playOnAwake = true;  ///< play whenever it becomes enabled on an active object
    float gravity = 0;        ///< a multiple of 9.81 m/s² down (world -y)
    SimulationSpace simulationSpace = SimulationSpace::World;
    ConeShape shape;
    int maxParticles = 1000;  ///< emission pauses while this many live (at most 100,000)
    int seed = 0;
    float playbackSpeed = 1;  ///< read every step; traced with each play
    bool collision = false;
    float bounce = 1;        ///< the share of the speed into the surface that comes back out
    float lifetimeLoss = 0;  ///< the share of its lifetime a particle loses at each hit
    /// Each particle turns at up to this many degrees a second, either way, from an angle of its
    /// own (0: no turn, every particle upright); a bounce slows it as it slows the particle.
    float rotationSpeed = 0;
    /// Each particle's start size varies by up to this share of startSize, either way (0 to 1).
    float sizeSpread = 0;

    // How the renderer shows each live particle: the sprite at its position, facing the camera,
    // startSize times the sprite's size turned by its angle, its colour going from `color` at birth
    // to `endColor` at the end of its life (set both), its size from 1 to `endSize` times.
    std::string image;   ///< asset path of the sprite atlas (or image file)
    std::string sprite;  ///< the sprite's name in the atlas
    Color color = Color::white();
    Color endColor = Color::white();
    float endSize = 1;
    bool additive = false;  ///< adds light (flashes) instead of covering what lies below

    /// A light that shines with the particles (a flash's, a fire's): on from the step in which
    /// the first lives until the step in which the last dies, at lightIntensity times the alpha
    /// of the brightest (its colour over its lifetime), so that it follows the simulation time.
    Ref<Light> light;
    float lightIntensity = 1;

    /// Starts a cycle from its beginning, with the seed (restarts one that is playing); live
    /// particles stay. Traced as `particles` "play" with the playback speed.
    void play();
    /// Stops emitting; live particles die out. Traced as `particles` "stop".
    void stop();
    /// Removes every live particle.
    void clear();

    /// From play until stop, or until a cycle that does not loop is over and its last particle
    /// has died.
    bool isPlaying() const { return run_.playing; }
    bool isEmitting() const { return run_.emitting; }
    /// Seconds of simulation time into the current cycle.
    double cycleTime() const { return run_.cycle; }

    /// The live particles, positions in the simulation space.
    std::span<const Particle> particles() const { return run_.particles; }
    std::size_t particleCount() const { return run_.particles.size(); }
    /// A particle's position in world space.
    Vec3 worldPosition(const Particle& p) const;
    /// Every live particle's world position, into `out` (cleared first).
    void worldPositions(std::vector<Vec3>& out) const;

  protected:
    void onEnable() override;
    void onDisable() override;
    void onAdvance(double dt) override;

  private:
    // The running state: a copy (of a template object) starts still and empty.
    struct Run {
        std::vector<Particle> particles;
        std::vector<GameObject*> hits;  // colliders' objects hit in this step
        std::vector<GameObject*> reporting;
        bool playing = false;
        bool emitting = false;
        bool spinning = false;  // some live particle was given an angle and a spin
        double cycle = 0;
        double pending = 0;  // fractional particles owed by the emission rate
        std::uint64_t rng = 0;
        Run() = default;
        Run(const Run&) {}
        Run& operator=(const Run&) { return *this; }
    };
    struct Step {
        Vec3 position;  // the emitter's pose
        Quat rotation;
        Vec3 gravity;                 // in the simulation space, per second
        const PhysicsWorld* physics;  // null: no collisions
    };

    void trace(std::string_view action);
    void driveLight();
    void emitWithin(double from, double to, double offset, double step, const Step& s);
    void emitOne(double remaining, const Step& s);
    bool advanceParticle(Particle& p, float h, const Step& s, bool spin);
    void collide(Particle& p, Vec3 from, const Step& s);
    void reportHits();
    float random01();

    Run run_;
};

}  // namespace engine
