/*
 * Runs particle emitters and the camera blur inside a real engine, frame by frame, and checks what
 * comes out: particle counts, positions and spins, collision calls, trace lines and scene errors.
 * The emitter tests add an emitter, set its public fields and step the engine, so the expected
 * numbers follow from frame counts. An emitter starts playing as soon as it is added, before the
 * test has set its fields; calling play() afterwards restarts the cycle with the new values. The
 * last tests load components from JSON scene files in a temporary folder instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/effects/camera_blur.hpp"
#include "engine/effects/particle_emitter.hpp"
#include "engine/effects/register_effects.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/scene_loader.hpp"
#include "tests/support/probe.hpp"
#include "tests/support/temp_dir.hpp"

using namespace engine;

namespace {

// A frame time that is exact in binary, so counts of emitted particles are exact too.
constexpr double kDt = 1.0 / 64;

// 64 frames make exactly one second of engine time, so 40 frames last 0.625 s. The timing in the
// tests below is worked out this way.
void steps(Engine& e, int frames) {
    for (int i = 0; i < frames; ++i) e.frame(kDt);
}

// Records the particle collisions its object's emitter reports.
class Listener : public ScriptComponent {
  public:
    static constexpr std::string_view kType = "Listener";
    std::vector<std::pair<long long, std::string>> hits;  // frame, other object
    // Storing the frame number and a copy of the name lets two listeners on one object be compared
    // with a plain equality check.
    void onParticleCollision(GameObject& other) override {
        hits.emplace_back(gameObject().engine().frameCount(), other.name());
    }
};

// A world to build in; a case table makes one per case.
struct World {
    Engine e;
    // A still emitter: particles keep their start, no spread, nothing emitted by rate.
    ParticleEmitter& emitter(const std::string& name = "fx", Vec3 at = Vec3(0)) {
        GameObject& o = e.createObject(name);
        o.transform().setPosition(at);
        ParticleEmitter& p = o.addComponent<ParticleEmitter>();
        return p;
    }
    // Leaves bursts as the only source of particles, all starting at one point in one direction. A
    // life of 100 s outlasts the tests that use it, so a particle that disappears was ended by
    // something else. Start speed and gravity are not touched; tests that need a straight fall set
    // them.
    static void quiet(ParticleEmitter& p) {
        p.emissionRate = 0;
        p.shape = {0, 0};
        p.startLifetime = 100;
    }
    BoxCollider& floor() {
        GameObject& f = e.createObject("floor");
        f.transform().setPosition(Vec3(0, -1.5f, 0));
        BoxCollider& box = f.addComponent<BoxCollider>();
        box.setSize(Vec3(20, 1, 20));  // top at y = -1
        return box;
    }
};

// The fixture is itself a World, so tests use e, emitter() and floor() directly, and each test
// gets a new engine.
struct Effects : ::testing::Test, World {};

TEST_F(Effects, ParticlesHittingAFloorCallEveryScriptOnceAHit) {
    floor();
    GameObject& shells = e.createObject("shells");
    // One script is added before the emitter and one after it, which shows that the calls do not
    // depend on the order of components.
    Listener& first = shells.addComponent<Listener>();
    ParticleEmitter& p = shells.addComponent<ParticleEmitter>();
    Listener& second = shells.addComponent<Listener>();
    p.playOnAwake = false;
    quiet(p);
    p.startSpeed = 0;
    p.gravity = 1;
    p.collision = true;
    p.bounce = 1;
    p.bursts = {{0, 3}};
    p.play();

    // Falling 1 m takes 0.45 s: the hit comes in one frame, each particle once, for each script.
    steps(e, 40);
    ASSERT_EQ(first.hits.size(), 3u);
    EXPECT_EQ(second.hits, first.hits);
    for (const auto& [frame, other] : first.hits) {
        EXPECT_EQ(frame, first.hits.front().first);
        EXPECT_EQ(other, "floor");
    }
    // A fall of 1 m takes sqrt(2 / 9.81) = 0.4515 s, about 28.9 frames. The two frames of
    // tolerance allow for the hit being found only at whole steps.
    EXPECT_NEAR(static_cast<double>(first.hits.front().first) * kDt, std::sqrt(2 / 9.81), 2 * kDt);
    // They bounce back up, above the floor and going up, and hit nothing while away from it.
    for (const Particle& q : p.particles()) {
        EXPECT_GT(q.position.y, -1.0f);
        EXPECT_GT(q.velocity.y, 0.0f);
    }
    // With a bounce of 1 the particles are back at their start height after about 0.90 s and meet
    // the floor again at 3 * 0.45 = 1.35 s, near frame 87. Frame 60 is before that second hit and
    // frame 100 after it.
    steps(e, 20);
    EXPECT_EQ(first.hits.size(), 3u);
    // And hit again when they come down: a second hit, a second call.
    steps(e, 40);
    EXPECT_EQ(first.hits.size(), 6u);
}

TEST_F(Effects, CollisionsNeedTheSwitchAndAnEnabledCollider) {
    struct Case {
        const char* what;
        bool collision;
        bool colliderOn;
        std::size_t hits;
    };
    const Case cases[] = {
        {"on", true, true, 1},
        {"collision off", false, true, 0},
        {"collider disabled", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A world of its own for each case keeps the floor and particles of one case out of the
        // next.
        World t;
        t.floor().setEnabled(c.colliderOn);
        ParticleEmitter& p = t.emitter();
        Listener& l = p.gameObject().addComponent<Listener>();
        quiet(p);
        p.startSpeed = 0;
        p.gravity = 1;
        p.collision = c.collision;
        p.lifetimeLoss = 1;  // a hit ends the particle
        p.bursts = {{0, 1}};
        p.play();
        steps(t.e, 64);
        EXPECT_EQ(l.hits.size(), c.hits);
        // Within this one second only a hit can end the particle, so one hit leaves 1 - 1 = 0
        // particles and no hit leaves 1.
        EXPECT_EQ(p.particleCount(), 1 - c.hits);
    }
}

// Tumbling: each particle turns at its own rate within the limit, either way, and a bounce on
// the floor slows its turn as it slows its fall; without a rate or spread nothing turns or varies.
TEST_F(Effects, ParticlesTurnAndVaryInSizeWhenAsked) {
    floor();
    ParticleEmitter& p = emitter();
    quiet(p);
    p.playOnAwake = false;
    p.startSpeed = 0;
    p.gravity = 1;
    p.collision = true;
    p.bounce = 0.25f;
    p.rotationSpeed = 720;
    p.sizeSpread = 0.5f;
    p.bursts = {{0, 20}};
    p.play();
    steps(e, 2);
    ASSERT_EQ(p.particleCount(), 20u);
    // The rate is given in degrees per second, while a particle's spin and angle are in radians.
    const float limit = glm::radians(720.0f);
    bool left = false, right = false, smaller = false, larger = false;
    std::vector<float> before;
    for (const Particle& q : p.particles()) {
        EXPECT_LE(std::abs(q.spin), limit);
        EXPECT_GE(q.size, 0.5f);
        EXPECT_LE(q.size, 1.5f);
        // The angle is kept wrapped to half a turn either way, which is why the later checks
        // compare angles through std::remainder.
        EXPECT_LE(std::abs(q.angle), glm::pi<float>() + 1e-4f);
        left |= q.spin > 0, right |= q.spin < 0;
        smaller |= q.size<0.9f, larger |= q.size> 1.1f;
        before.push_back(q.angle);
    }
    EXPECT_TRUE(left && right) << "both ways";
    EXPECT_TRUE(smaller && larger) << "sizes vary";
    steps(e, 1);
    for (std::size_t i = 0; i < before.size(); ++i) {
        const Particle& q = p.particles()[i];
        // The difference is taken modulo a full turn, since an angle may wrap between the two
        // frames. At most 4 pi / 64, about 0.2 rad, is turned in a frame, far below half a turn,
        // so the result is unambiguous.
        const float turned = std::remainder(q.angle - before[i], 2 * glm::pi<float>());
        EXPECT_NEAR(turned, q.spin * kDt, 1e-4f);
    }
    // Taken at frame 3, well before the first hit, as the spins to compare with after the bounce.
    std::vector<float> falling;
    for (const Particle& q : p.particles()) falling.push_back(std::abs(q.spin));
    // This ends at frame 36, or 0.56 s. A bounce of 0.25 sends the particles up at about 1.1 m/s,
    // so they land again near 0.68 s, frame 43; more than a few extra frames here would let a
    // second hit slow the spin again.
    steps(e, 33);  // each has hit the floor once (at 0.45 s) and is up again, not yet down
    for (std::size_t i = 0; i < falling.size(); ++i)
        EXPECT_NEAR(std::abs(p.particles()[i].spin), falling[i] * 0.25f, 1e-5f);

    World plain;
    ParticleEmitter& q = plain.emitter();
    quiet(q);
    q.playOnAwake = false;
    q.startSize = 2;
    q.bursts = {{0, 5}};
    q.play();
    steps(plain.e, 3);
    ASSERT_EQ(q.particleCount(), 5u);
    for (const Particle& r : q.particles()) {
        EXPECT_EQ(r.angle, 0.0f);
        EXPECT_EQ(r.size, 2.0f);
    }
}

// The turn is the particles' own: those emitted turning go on turning after the rate is set to
// zero, and those emitted after it, flying beside them, keep their angle of zero.
TEST_F(Effects, ParticlesKeepTheirTurnWhenTheRateChanges) {
    ParticleEmitter& p = emitter();
    quiet(p);
    p.playOnAwake = false;
    p.rotationSpeed = 360;
    // The second burst is due at 0.1 s, which is 6.4 frames, so it comes out in the seventh frame:
    // after the two steps below, but within the eight that follow.
    p.bursts = {{0, 3}, {0.1f, 3}};
    p.play();
    steps(e, 2);
    ASSERT_EQ(p.particleCount(), 3u);
    p.rotationSpeed = 0;
    std::vector<float> before;
    for (const Particle& q : p.particles()) before.push_back(q.angle);
    steps(e, 8);  // past the second burst
    ASSERT_EQ(p.particleCount(), 6u);
    for (std::size_t i = 0; i < p.particleCount(); ++i) {
        const Particle& q = p.particles()[i];
        // Nothing dies in this test, so the first burst keeps the front places in the list and its
        // indices still match those in before.
        if (i < before.size()) {
            EXPECT_NE(q.spin, 0.0f);
            const float turned = std::remainder(q.angle - before[i], 2 * glm::pi<float>());
            EXPECT_NEAR(turned, std::remainder(q.spin * 8 * kDt, 2 * glm::pi<float>()), 1e-4f);
        } else {
            EXPECT_EQ(q.spin, 0.0f);
            EXPECT_EQ(q.angle, 0.0f);
        }
    }
}

TEST_F(Effects, TheSameSeedGivesTheSameParticles) {
    // Each run has its own engine, so equal results can come only from equal settings and seed,
    // not from shared state.
    auto run = [](int seed, float speed) {
        Engine e;
        ParticleEmitter& p = e.createObject("fx").addComponent<ParticleEmitter>();
        p.playOnAwake = false;
        p.seed = seed;
        p.gravity = 0.5f;
        p.emissionRate = 50;
        p.playbackSpeed = speed;
        p.play();
        for (int i = 0; i < 90; ++i) e.frame(1.0 / 60);
        std::vector<Vec3> out;
        p.worldPositions(out);
        return out;
    };
    auto a = run(7, 1);
    // 90 frames of 1/60 s are 1.5 s, and 1.5 * 50 = 75 particles, none of which has died yet.
    EXPECT_EQ(a.size(), 75u);
    EXPECT_EQ(run(7, 1), a);  // bit for bit
    EXPECT_NE(run(8, 1), a);
    EXPECT_NE(run(7, 2), a);

    // Playing again restarts the same sequence.
    ParticleEmitter& p = emitter();
    p.playOnAwake = false;
    p.emissionRate = 0;
    p.bursts = {{0, 4}};
    p.play();
    steps(e, 1);
    // Copied, because clear() empties the emitter's own list before the second shot.
    std::vector<Particle> firstShot(p.particles().begin(), p.particles().end());
    p.clear();
    p.play();
    steps(e, 1);
    ASSERT_EQ(p.particleCount(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(p.particles()[i].velocity, firstShot[i].velocity);
}

TEST_F(Effects, EmissionFollowsRateBurstsDurationAndLimit) {
    ParticleEmitter& p = emitter();
    p.playOnAwake = false;
    p.emissionRate = 32;
    p.startLifetime = 100;
    p.duration = 1;
    p.bursts = {{0, 5}, {0.5f, 3}};
    p.play();
    steps(e, 1);
    // A rate of 32 gives half a particle a frame, and the fraction is carried over: 16 after 32
    // frames, still 16 after 33, and 32 after 65. A burst comes out in the frame that starts at
    // its time, not in the one that ends there, so the burst at 0.5 s waits for frame 33.
    EXPECT_EQ(p.particleCount(), 5u);  // the burst at 0 and half a particle owed
    steps(e, 31);                      // 0.5 s: not yet the second burst
    EXPECT_EQ(p.particleCount(), 5u + 16);
    steps(e, 1);
    EXPECT_EQ(p.particleCount(), 5u + 3 + 16);
    steps(e, 32);  // past 1 s: the cycle starts again
    EXPECT_EQ(p.particleCount(), 5u + 3 + 5 + 32);

    // Without the limit there would be 85 by now: 64 by rate and 21 from bursts. Emission stops at
    // 50 and the 45 already alive stay.
    p.maxParticles = 50;
    steps(e, 64);
    EXPECT_EQ(p.particleCount(), 50u);
}

TEST_F(Effects, ACycleThatDoesNotLoopEndsPlayingWhenItsLastParticleDies) {
    ParticleEmitter& p = emitter("flash");
    // Recording starts after the emitter was added, so the play on waking is not in the trace and
    // only the explicit play() below is.
    e.trace().setRecording(true);
    p.playOnAwake = false;
    p.looping = false;
    p.duration = 0.25f;
    p.emissionRate = 0;
    p.startLifetime = 0.5f;
    p.bursts = {{0, 2}};
    p.playbackSpeed = 0.5f;  // half speed: 0.5 s of emitter time takes a second
    p.play();
    EXPECT_TRUE(p.isPlaying());
    // At half speed 33 frames are 0.258 s of emitter time: past the duration of 0.25 s, so
    // emission is over, but short of the 0.5 s life. After 64 frames it is exactly 0.5 s and both
    // particles are gone.
    steps(e, 33);
    EXPECT_FALSE(p.isEmitting());
    EXPECT_TRUE(p.isPlaying());
    EXPECT_EQ(p.particleCount(), 2u);
    steps(e, 31);
    EXPECT_EQ(p.particleCount(), 0u);
    EXPECT_FALSE(p.isPlaying());
    // A cycle that ends by itself writes no stop line; the trace still holds just the play.
    ASSERT_EQ(e.trace().lines().size(), 1u);
    EXPECT_EQ(
        e.trace().lines()[0],
        R"({"frame":0,"time":0,"event":"particles","object":"flash","action":"play","speed":0.5})");
}

TEST_F(Effects, AnIdleEmitterRestsAndPlaysAgainInTheFrameItIsToldTo) {
    ParticleEmitter& p = emitter("flash");
    quiet(p);
    p.playOnAwake = false;
    p.looping = false;
    p.duration = 0.25f;
    p.startLifetime = 0.25f;
    p.bursts = {{0, 2}};
    p.stop();  // it played on waking
    p.clear();
    steps(e, 2);
    // An emitter with nothing alive and nothing to emit leaves the advance step, and play() has to
    // put it back at once, not at the next frame.
    EXPECT_FALSE(p.advancing()) << "nothing to move";
    p.play();
    EXPECT_TRUE(p.advancing());
    steps(e, 1);
    EXPECT_EQ(p.particleCount(), 2u);
    steps(e, 40);
    EXPECT_EQ(p.particleCount(), 0u);
    EXPECT_FALSE(p.advancing()) << "the flash is over";

    // Told to play by a script's tick long after: its burst comes out in that same frame.
    auto& script = p.gameObject().addComponent<enginetest::Probe>();
    // Scripts tick before components advance within a frame, so an emitter woken here still gets
    // its advance in frame 100.
    script.tick = [&] {
        if (e.frameCount() == 100) p.play();
    };
    while (e.frameCount() < 99) steps(e, 1);
    EXPECT_EQ(p.particleCount(), 0u);
    steps(e, 1);
    EXPECT_EQ(p.particleCount(), 2u);
}

TEST_F(Effects, StopLetsLiveParticlesDieOutAndClearRemovesThem) {
    e.trace().setRecording(true);
    ParticleEmitter& p = emitter("smoke");
    p.playOnAwake = false;
    p.emissionRate = 64;
    p.startLifetime = 0.5f;
    p.playbackSpeed = 1 / 3.0f;
    p.play();
    // At a third of the speed, 64 frames are 0.33 s of emitter time, less than the 0.5 s life, so
    // every particle emitted so far is still alive at the stop.
    steps(e, 64);
    std::size_t live = p.particleCount();
    EXPECT_GT(live, 0u);
    p.stop();
    // After stop() the emitter counts as not playing even with live particles, unlike a cycle that
    // runs out, which plays until its last one dies.
    EXPECT_FALSE(p.isPlaying());
    steps(e, 1);
    EXPECT_LE(p.particleCount(), live);
    EXPECT_GT(p.particleCount(), 0u);
    // The youngest particle needs 0.5 s of emitter time to die, which is 96 frames at this speed.
    steps(e, 100);
    EXPECT_EQ(p.particleCount(), 0u);
    EXPECT_EQ(
        e.trace().lines().back(),
        R"({"frame":64,"time":1,"event":"particles","object":"smoke","action":"stop","speed":0.33333334})");

    p.play();
    steps(e, 10);
    // Clearing removes the particles only; the emitter goes on playing.
    p.clear();
    EXPECT_EQ(p.particleCount(), 0u);
    EXPECT_TRUE(p.isPlaying());
}

TEST_F(Effects, PlayOnAwakeAndSwitchingOff) {
    e.trace().setRecording(true);
    GameObject& o = e.createObject("muzzle");
    ParticleEmitter& p = o.addComponent<ParticleEmitter>();
    EXPECT_TRUE(p.isPlaying());
    steps(e, 32);
    EXPECT_GT(p.particleCount(), 0u);
    // Deactivating drops the particles at once, unlike stop(), and leaves no particles line in the
    // trace, only the active one. Activating traces the active line first and then the play it
    // causes.
    o.setActive(false);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(p.particleCount(), 0u);
    o.setActive(true);
    EXPECT_TRUE(p.isPlaying());
    const std::vector<std::string> expected = {
        R"({"frame":0,"time":0,"event":"particles","object":"muzzle","action":"play","speed":1})",
        R"({"frame":32,"time":0.5,"event":"active","object":"muzzle","value":false})",
        R"({"frame":32,"time":0.5,"event":"active","object":"muzzle","value":true})",
        R"({"frame":32,"time":0.5,"event":"particles","object":"muzzle","action":"play","speed":1})",
    };
    EXPECT_EQ(e.trace().lines(), expected);
}

TEST_F(Effects, SimulationSpaceAndCone) {
    struct Case {
        SimulationSpace space;
        float expectedShift;
    };
    for (const Case& c : {Case{SimulationSpace::World, 0}, Case{SimulationSpace::Local, 10}}) {
        SCOPED_TRACE(c.space == SimulationSpace::World ? "world" : "local");
        World t;
        ParticleEmitter& p = t.emitter();
        p.simulationSpace = c.space;
        p.startSpeed = 0;
        p.emissionRate = 0;
        p.bursts = {{0, 10}};
        // No play() is needed: the emitter has played since it was added, and as no frame has run
        // yet, the burst at 0 is still to come.
        steps(t.e, 1);
        std::vector<Vec3> before, after;
        p.worldPositions(before);
        // No frame runs between the two readings, so the shift comes from the object's move alone:
        // local particles go with it, world ones stay.
        p.gameObject().transform().setPosition(Vec3(10, 0, 0));
        p.worldPositions(after);
        ASSERT_EQ(after.size(), 10u);
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_FLOAT_EQ(after[i].x - before[i].x, c.expectedShift);
    }

    // Turned 90 degrees about x, the emitter's +z points down -y; the spread stays in the cone.
    ParticleEmitter& p = emitter();
    p.gameObject().transform().setLocalEulerAngles(Vec3(90, 0, 0));
    p.shape = {30, 0.5f};
    p.emissionRate = 0;
    p.bursts = {{0, 200}};
    steps(e, 1);
    ASSERT_EQ(p.particleCount(), 200u);
    float widest = 0;
    for (const Particle& q : p.particles()) {
        Vec3 dir = glm::normalize(q.velocity);
        // Rounding can push the dot product just past 1, where acos would give NaN; the clamp
        // prevents that.
        float angle =
            glm::degrees(std::acos(std::clamp(glm::dot(dir, Vec3(0, -1, 0)), -1.0f, 1.0f)));
        widest = std::max(widest, angle);
        EXPECT_LE(angle, 30.0f + 1e-3f);
        // The particles have moved for exactly one frame, so one step back along the velocity
        // gives the start. The emitter points down, so its start disc lies in the x-z plane.
        Vec3 start = q.position - q.velocity * static_cast<float>(kDt);
        EXPECT_LE(std::hypot(start.x, start.z), 0.5f + 1e-4f);
    }
    EXPECT_GT(widest, 20.0f);  // it does spread
}

TEST_F(Effects, CopiesStartStillAndEmpty) {
    Registry& registry = e.setService(std::make_unique<Registry>());
    registerEffects(registry);
    ParticleEmitter& p = emitter();
    p.bursts = {{0, 3}};
    steps(e, 1);
    ASSERT_EQ(p.particleCount(), 13u - 10);  // rate 10: none yet in 1/64 s
    GameObject& copy = instantiate(e, p.gameObject());
    // The settings are copied but not the live particles: the source has 3, the copy none, though
    // it has the same burst.
    auto c = copy.getComponent<ParticleEmitter>();
    EXPECT_EQ(c->particleCount(), 0u);
    EXPECT_EQ(c->bursts.size(), 1u);
    EXPECT_TRUE(c->isPlaying());  // played on awake by itself
}

// Adds a temporary asset folder, a captured log and a registry that knows the effects. The engine
// owns the registry, and the pointer here only refers to it. dir must stay declared before root,
// which is initialised from its path.
struct EffectFiles : Effects {
    testsupport::TempDir dir{"quindrel-effects"};
    std::filesystem::path root = dir.path;
    Registry* registry = nullptr;
    std::ostringstream log;

    void SetUp() override {
        std::filesystem::create_directories(root / "scenes");
        e.setAssetRoot(root.string());
        e.setLogOutput(&log);
        registry = &e.setService(std::make_unique<Registry>());
        registerEffects(*registry);
    }
    // Each call overwrites the same scene file. The stream is a temporary, so it is closed and its
    // text written out before buildScene reads it. The objects returned are not in the world until
    // a test attaches them.
    std::vector<std::unique_ptr<GameObject>> load(const std::string& objects) {
        std::ofstream(root / "scenes/s.json") << "{\"objects\": [" << objects << "]}";
        return buildScene(e, *registry, "scenes/s.json");
    }
    // Gives the error text of a scene that must fail. If it loads after all, the result is
    // "accepted", which contains none of the texts searched for, so the check fails.
    std::string refusal(const std::string& component) {
        try {
            load(R"({"name": "x", "components": [)" + component + "]}");
        } catch (const SceneError& err) {
            return err.what();
        }
        return "accepted";
    }
};

TEST_F(EffectFiles, ScenesSetEmitterFieldsAndCallItsOperations) {
    auto built = load(R"({"name": "explosion", "components": [{"type": "ParticleEmitter",
        "playOnAwake": false, "bursts": [{"time": 0, "count": 12}], "shape": {"angle": 10, "radius": 0},
        "simulationSpace": "local", "looping": false, "collision": true, "bounce": 0.2,
        "lifetimeLoss": 0.5, "seed": 3, "maxParticles": 64}]})");
    GameObject& o = e.attach(std::move(built.front()));
    ParticleEmitter& p = *o.getComponent<ParticleEmitter>();
    EXPECT_EQ(p.simulationSpace, SimulationSpace::Local);
    EXPECT_EQ(p.shape.angle, 10);
    EXPECT_EQ(p.bursts[0].count, 12);
    EXPECT_FALSE(p.isPlaying());
    // Operations are called by name, as text, and act on the emitter like its own play() and
    // stop().
    EXPECT_TRUE(registry->call(p, "Play"));
    EXPECT_TRUE(p.isPlaying());
    EXPECT_TRUE(registry->call(p, "Stop"));
    EXPECT_FALSE(p.isPlaying());

    EXPECT_NE(refusal(R"({"type": "ParticleEmitter", "simulationSpace": "screen"})")
                  .find("\"world\" or \"local\""),
              std::string::npos);
    EXPECT_NE(
        refusal(R"({"type": "ParticleEmitter", "bursts": [{"time": 0, "count": -1}]})").find("[0]"),
        std::string::npos);
    EXPECT_NE(refusal(R"({"type": "ParticleEmitter", "shape": {"angle": 120}})").find("angle"),
              std::string::npos);
}

TEST_F(EffectFiles, CameraBlurSwitchesAndKeepsItsSettingsInRange) {
    auto built =
        load(R"({"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "CameraBlur",
        "iterations": 9, "blurSize": -2, "downsample": 1}]})");
    GameObject& cam = e.attach(std::move(built.front()));
    // No Camera beside it: said once, nothing breaks.
    EXPECT_NE(log.str().find("CameraBlur on 'Main Camera' has no Camera"), std::string::npos);
    CameraBlur& blur = *cam.getComponent<CameraBlur>();
    // Values out of range are brought to the nearest bound instead of being refused: 9 iterations
    // become 4 and a blur size of -2 becomes 0, while a downsample of 1 is kept.
    EXPECT_EQ(blur.settings().iterations, 4);
    EXPECT_EQ(blur.settings().blurSize, 0);
    EXPECT_EQ(blur.settings().downsample, 1);
    e.trace().setRecording(true);
    blur.setEnabled(false);
    blur.setEnabled(true);
    const std::vector<std::string> expected = {
        R"({"frame":0,"time":0,"event":"enabled","object":"Main Camera","type":"CameraBlur","value":false})",
        R"({"frame":0,"time":0,"event":"enabled","object":"Main Camera","type":"CameraBlur","value":true})",
    };
    EXPECT_EQ(e.trace().lines(), expected);
}

}  // namespace
