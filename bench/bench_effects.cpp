// Particle costs: one frame of an emitter holding 1,000 live particles.
#include <benchmark/benchmark.h>

#include "engine/effects/particle_emitter.hpp"
#include "engine/physics/collider.hpp"

using namespace engine;

namespace {

// 1,000 particles that live for the whole run, falling from a cone; `collision` against a floor.
ParticleEmitter& thousand(Engine& e, bool collision) {
    GameObject& o = e.createObject("fx");
    o.transform().setPosition(Vec3(0, 2, 0));
    o.transform().setLocalEulerAngles(Vec3(-90, 0, 0));  // +z up
    ParticleEmitter& p = o.addComponent<ParticleEmitter>();
    p.emissionRate = 0;
    p.bursts = {{0, 1000}};
    p.startLifetime = 1e9f;
    p.gravity = 1;
    p.collision = collision;
    p.bounce = 0.5f;
    p.play();
    if (collision) {
        GameObject& floor = e.createObject("floor");
        floor.transform().setPosition(Vec3(0, -0.5f, 0));
        floor.addComponent<BoxCollider>().setSize(Vec3(100, 1, 100));
    }
    e.frame(1.0 / 60);
    return p;
}

}  // namespace

static void BM_Particles1000(benchmark::State& state) {
    Engine e;
    ParticleEmitter& p = thousand(e, false);
    for (auto _ : state) e.frame(1.0 / 60);
    state.counters["live"] = static_cast<double>(p.particleCount());
}
BENCHMARK(BM_Particles1000)->Unit(benchmark::kMicrosecond);

// With collisions on: every particle's step is a segment test; they bounce and settle on the floor.
static void BM_Particles1000CollideFloor(benchmark::State& state) {
    Engine e;
    ParticleEmitter& p = thousand(e, true);
    for (int i = 0; i < 600; ++i) e.frame(1.0 / 60);  // settled: contacts every frame
    for (auto _ : state) e.frame(1.0 / 60);
    state.counters["live"] = static_cast<double>(p.particleCount());
}
BENCHMARK(BM_Particles1000CollideFloor)->Unit(benchmark::kMicrosecond);

// Collisions on, one collider far off: the cost of asking.
static void BM_Particles1000CollideMiss(benchmark::State& state) {
    Engine e;
    ParticleEmitter& p = thousand(e, false);
    p.collision = true;
    GameObject& far = e.createObject("far");
    far.transform().setPosition(Vec3(0, 0, 500));
    far.addComponent<BoxCollider>();
    for (auto _ : state) e.frame(1.0 / 60);
    state.counters["live"] = static_cast<double>(p.particleCount());
}
BENCHMARK(BM_Particles1000CollideMiss)->Unit(benchmark::kMicrosecond);
