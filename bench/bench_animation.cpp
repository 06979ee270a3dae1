// The animation player's and the animator's cost per frame with a clip of ten curves.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/animation/animation.hpp"
#include "engine/animation/animator.hpp"

using namespace engine;

namespace {

// Reaches the frame step directly, so the figure holds the player's own work only.
class BenchAnimation : public Animation {
  public:
    using Animation::onAdvance;
};
class BenchAnimator : public Animator {
  public:
    using Animator::onAdvance;
};

// Ten curves over five parts: position and rotation of each, three keys apiece, looping.
std::shared_ptr<const AnimationClip> tenCurveClip(GameObject& root) {
    nlohmann::json curves = nlohmann::json::array();
    for (int i = 0; i < 5; ++i) {
        std::string path = "part" + std::to_string(i);
        root.engine().createObject(path, &root);
        curves.push_back({{"path", path},
                          {"property", "localPosition"},
                          {"keys",
                           {{{"time", 0}, {"value", {0, 0, 0}}},
                            {{"time", 0.5}, {"value", {1, i, 0}}},
                            {{"time", 1}, {"value", {0, 0, 0}}}}}});
        curves.push_back({{"path", path},
                          {"property", "localRotation"},
                          {"keys",
                           {{{"time", 0}, {"value", {0, 0, 0}}},
                            {{"time", 0.5}, {"value", {0, 0, -20}}},
                            {{"time", 1}, {"value", {0, 0, 0}}}}}});
    }
    nlohmann::json doc = {{"name", "fire"}, {"wrap", "loop"}, {"curves", curves}};
    return std::make_shared<const AnimationClip>(parseClip(doc.dump(), "bench.json"));
}

}  // namespace

// One frame step of a player playing the ten-curve clip.
static void BM_AnimationAdvance(benchmark::State& state) {
    Engine e;
    GameObject& gun = e.createObject("gun");
    auto& anim = gun.addComponent<BenchAnimation>();
    anim.addClip(tenCurveClip(gun));
    anim.play("fire");
    for (auto _ : state) anim.onAdvance(1.0 / 60);
    benchmark::DoNotOptimize(gun.children()[0]->transform().localPosition());
}
BENCHMARK(BM_AnimationAdvance);

// A whole engine frame with that one player in it, for scale.
static void BM_FrameWithAnimation(benchmark::State& state) {
    Engine e;
    GameObject& gun = e.createObject("gun");
    auto& anim = gun.addComponent<Animation>();
    anim.addClip(tenCurveClip(gun));
    anim.play("fire");
    e.frame(1.0 / 60);
    for (auto _ : state) e.frame(1.0 / 60);
}
BENCHMARK(BM_FrameWithAnimation);

// One frame step of an animator in a looping state with the same clip.
static void BM_AnimatorAdvance(benchmark::State& state) {
    Engine e;
    GameObject& gun = e.createObject("gun");
    auto& animator = gun.addComponent<BenchAnimator>();
    auto c = std::make_shared<AnimatorController>();
    AnimatorLayer layer;
    AnimatorState fire;
    fire.name = "Fire";
    fire.clip = tenCurveClip(gun);
    fire.loop = true;
    layer.states.push_back(fire);
    c->layers.push_back(layer);
    animator.setController(c);
    for (auto _ : state) animator.onAdvance(1.0 / 60);
}
BENCHMARK(BM_AnimatorAdvance);
