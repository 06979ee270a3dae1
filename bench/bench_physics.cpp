// Ray test costs: touch rays from a camera against 100 colliders, and short particle segments.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"

using namespace engine;

namespace {

// 100 colliders on a 10 x 10 grid in front of a camera: boxes turned and scaled, spheres and
// capsules, as a gun scene's touch targets might stand.
constexpr int kCount = 100;
struct Field {
    Engine e;
    Camera* camera = nullptr;
    std::vector<Ray> rays;
    std::vector<GameObject*> objects;

    Field() {
        e.setScreenSize(Vec2(1080, 1920));
        GameObject& cam = e.createObject("cam");
        cam.setTag("MainCamera");
        cam.transform().setPosition(Vec3(0, 0, -20));
        camera = &cam.addComponent<Camera>();
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> u(0, 1);
        for (int i = 0; i < kCount; ++i) {
            GameObject& o = e.createObject(std::string("c").append(std::to_string(i)));
            o.transform().setPosition(
                Vec3((i % 10 - 4.5f) * 1.2f, (i / 10 - 4.5f) * 2.0f, u(rng) * 4));
            o.transform().setLocalEulerAngles(Vec3(u(rng) * 90, u(rng) * 90, u(rng) * 90));
            if (i % 5 < 3) {
                o.transform().setLocalScale(Vec3(0.4f + u(rng) * 0.5f, 0.4f + u(rng), 0.3f));
                o.addComponent<BoxCollider>();
            } else if (i % 5 == 3) {
                o.addComponent<SphereCollider>().setRadius(0.3f);
            } else {
                auto& c = o.addComponent<CapsuleCollider>();
                c.setRadius(0.2f);
                c.setHeight(1);
            }
            objects.push_back(&o);
        }
        for (int i = 0; i < 256; ++i)
            rays.push_back(camera->screenPointToRay(Vec2(u(rng) * 1080, u(rng) * 1920)));
    }
};

}  // namespace

// One touch ray against 100 still colliders, nearest hit within 1000.
static void BM_Raycast100(benchmark::State& state) {
    Field f;
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        auto hit = raycast(f.e, f.rays[i++ & 255], 1000);
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_share"] =
        static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast100);

// The same while one collider moves before every ray, so its world shape is rebuilt.
static void BM_Raycast100OneMoving(benchmark::State& state) {
    Field f;
    std::size_t i = 0;
    for (auto _ : state) {
        f.objects[i % 100]->transform().setPosition(Vec3(0, static_cast<float>(i & 7), 0));
        auto hit = raycast(f.e, f.rays[i++ & 255], 1000);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_Raycast100OneMoving);

// A particle's step (a few centimetres) against the same 100 colliders, no handles made.
static void BM_Segment100(benchmark::State& state) {
    Field f;
    PhysicsWorld& world = PhysicsWorld::of(f.e);
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> u(-6, 6);
    std::vector<Vec3> starts;
    for (int i = 0; i < 256; ++i) starts.push_back(Vec3(u(rng), u(rng) * 1.5f, u(rng) * 0.3f + 2));
    std::size_t i = 0;
    for (auto _ : state) {
        RawHit hit;
        benchmark::DoNotOptimize(world.cast(starts[i++ & 255], Vec3(0, -1, 0), 0.05f, hit));
    }
}
BENCHMARK(BM_Segment100);

// A short segment that ends inside a floor box: the exact test runs and hits.
static void BM_SegmentHitsFloor(benchmark::State& state) {
    Engine e;
    GameObject& floor = e.createObject("floor");
    floor.transform().setPosition(Vec3(0, -0.5f, 0));
    floor.addComponent<BoxCollider>().setSize(Vec3(100, 1, 100));
    PhysicsWorld& world = PhysicsWorld::of(e);
    float x = 0;
    for (auto _ : state) {
        RawHit hit;
        x = x > 10 ? 0 : x + 0.01f;
        benchmark::DoNotOptimize(world.cast(Vec3(x, 0.001f, 0), Vec3(0, -1, 0), 0.003f, hit));
    }
}
BENCHMARK(BM_SegmentHitsFloor);
