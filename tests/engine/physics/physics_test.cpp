/*
 * Builds small scenes of box, sphere and capsule colliders and checks what raycasts and linecasts
 * report: object, distance, normal and point. World holds the engine and the build and cast
 * helpers. Tests derived from Physics use it as their own scene, while table tests make a fresh
 * World per case so that one case cannot leave colliders for the next. Expected numbers come from
 * hand geometry, except in the broadphase test, which compares the engine's answer with a loop
 * over the colliders. PhysicsScene adds a temporary asset folder and a type registry, which must
 * be filled before a scene is loaded from JSON.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/physics/collider.hpp"
#include "engine/physics/register_physics.hpp"
#include "engine/scene/scene_loader.hpp"
#include "tests/support/probe.hpp"
#include "tests/support/temp_dir.hpp"

using namespace engine;

namespace {

// Absolute tolerance, used for distances and for the length of the difference between two points
// or normals.
constexpr float kNear = 1e-4f;

// A world to build in; a case table makes one per case.
struct World {
    Engine e;

    // The position goes in through setPosition even when a parent is given, and before the
    // collider is added. The object belongs to the engine, so the reference returned is good only
    // until the object or its collider is destroyed.
    template <class C = BoxCollider>
    C& place(const std::string& name, Vec3 at, GameObject* parent = nullptr) {
        GameObject& o = e.createObject(name, parent);
        o.transform().setPosition(at);
        return o.addComponent<C>();
    }
    // The default reach of 1000 is far longer than these scenes, so a miss comes from the geometry
    // unless a test passes its own maximum.
    std::optional<RaycastHit> cast(Vec3 from, Vec3 dir, float max = 1000) {
        return raycast(e, Ray{from, dir}, max);
    }
    // Folds a miss into the string "none", which lets hits and misses be compared in one line. No
    // test object may carry that name.
    std::string hitName(Vec3 from, Vec3 dir, float max = 1000) {
        auto hit = cast(from, dir, max);
        return hit ? hit->object->name() : "none";
    }
};

// Inheriting World lets a test body call place and cast directly. GoogleTest makes a new fixture
// for each test, so each starts with an empty engine.
struct Physics : ::testing::Test, World {};

// The world shape follows the object's matrix: scale, rotation, and the shear that a rotated
// child of an unevenly scaled parent gets.
struct ShapeCase {
    // Printed by SCOPED_TRACE when a check in the case fails.
    const char* what;
    std::function<void(World&)> build;
    Vec3 from, dir;
    bool hits;
    // Measured in world units from the ray's start, whatever the length of dir. Distance and
    // normal are read only when hits is true.
    float distance;
    Vec3 normal;
};

TEST_F(Physics, ShapesHonourTheirWorldTransform) {
    const float r2 = std::sqrt(2.0f);
    const ShapeCase cases[] = {
        {"box scaled 4 along x, turned 90 about y: long along z",
         [](World& p) {
             // The unit box reaches 0.5 from its centre. Scaled by 4 that is 2, and the turn lays
             // this axis along z, so the near face is at z = -2 and a ray from z = -10 travels 8.
             auto& b = p.place("b", Vec3(0));
             b.gameObject().transform().setLocalScale(Vec3(4, 1, 1));
             b.gameObject().transform().setLocalEulerAngles(Vec3(0, 90, 0));
         },
         Vec3(0, 0, -10), Vec3(0, 0, 1), true, 8, Vec3(0, 0, -1)},
        {"the same box from the side",
         [](World& p) {
             // Seen from the side the box is still 0.5 deep, hence 10 - 0.5 = 9.5. The ray at z =
             // 1.9 is just inside the end at z = 2, and the next case at 2.1 is just outside it.
             auto& b = p.place("b", Vec3(0));
             b.gameObject().transform().setLocalScale(Vec3(4, 1, 1));
             b.gameObject().transform().setLocalEulerAngles(Vec3(0, 90, 0));
         },
         Vec3(-10, 0, 1.9f), Vec3(1, 0, 0), true, 9.5f, Vec3(-1, 0, 0)},
        {"and just past its end",
         [](World& p) {
             auto& b = p.place("b", Vec3(0));
             b.gameObject().transform().setLocalScale(Vec3(4, 1, 1));
             b.gameObject().transform().setLocalEulerAngles(Vec3(0, 90, 0));
         },
         Vec3(-10, 0, 2.1f), Vec3(1, 0, 0), false, 0, Vec3(0)},
        {"box with centre and size, object moved",
         [](World& p) {
             // The centre adds to the position: 3 + 1 = 4, less half the depth of 2, puts the
             // front face at z = 3, which is 13 from the start. The direction has length 2, so an
             // answer of 6.5 would mean it was not normalized.
             auto& b = p.place("b", Vec3(0, 0, 3));
             b.setCenter(Vec3(0, 0, 1));
             b.setSize(Vec3(1, 1, 2));
         },
         Vec3(0, 0, -10), Vec3(0, 0, 2), true, 13, Vec3(0, 0, -1)},
        {"sheared: a box turned 45 about z under a parent scaled 2 along x",
         [](World& p) {
             // The turn makes a diamond with corners 0.707 from the centre, then the parent's
             // scale stretches x to 1.414. At x = 1 the top edge is at y = 0.707 - 0.5 = 0.207, so
             // the ray travels about 9.793. The normal leans as (1, 2), which rotating an unscaled
             // normal would not give.
             GameObject& parent = p.e.createObject("parent");
             parent.transform().setLocalScale(Vec3(2, 1, 1));
             auto& b = p.place("b", Vec3(0), &parent);
             b.gameObject().transform().setLocalEulerAngles(Vec3(0, 0, 45));
         },
         // The top edge of the rhombus runs from (0, 0.707) to (1.414, 0).
         Vec3(1, 10, 0), Vec3(0, -1, 0), true, 10 - (1 - 1 / r2) / r2,
         glm::normalize(Vec3(1 / r2, r2, 0))},
        {"sphere grows by its largest scale",
         [](World& p) {
             // Scale counts by size, not sign: the largest is 3, so the radius 0.5 becomes 1.5 and
             // the hit comes at 10 - 1.5. A sphere stays a sphere under uneven scale.
             auto& s = p.place<SphereCollider>("s", Vec3(0));
             s.gameObject().transform().setLocalScale(Vec3(1, -3, 2));
         },
         Vec3(-10, 0, 0), Vec3(1, 0, 0), true, 8.5f, Vec3(-1, 0, 0)},
        {"capsule along x: cap tip",
         [](World& p) {
             // Direction 0 lays the capsule along x, so height follows the x scale and stays 4,
             // caps included. The tip is therefore at x = 2.
             auto& c = p.place<CapsuleCollider>("c", Vec3(0));
             c.setDirection(0);
             c.setHeight(4);
             c.gameObject().transform().setLocalScale(Vec3(1, 2, 1));  // radius 0.5 -> 1
         },
         Vec3(10, 0, 0), Vec3(-1, 0, 0), true, 8, Vec3(1, 0, 0)},
        {"capsule along x: body",
         [](World& p) {
             // Above the straight part the surface is one scaled radius up, at y = 1, so the ray
             // travels 9.
             auto& c = p.place<CapsuleCollider>("c", Vec3(0));
             c.setDirection(0);
             c.setHeight(4);
             c.gameObject().transform().setLocalScale(Vec3(1, 2, 1));
         },
         Vec3(0.5f, 10, 0), Vec3(0, -1, 0), true, 9, Vec3(0, 1, 0)},
        {"capsule along x: over a cap",
         [](World& p) {
             // The cap's centre sits at x = 2 - 1 = 1. At x = 1.5 the ray is 0.5 off that centre,
             // so the surface height is sqrt(1 - 0.25), about 0.866.
             auto& c = p.place<CapsuleCollider>("c", Vec3(0));
             c.setDirection(0);
             c.setHeight(4);
             c.gameObject().transform().setLocalScale(Vec3(1, 2, 1));
         },
         Vec3(1.5f, 10, 0), Vec3(0, -1, 0), true, 10 - std::sqrt(0.75f),
         glm::normalize(Vec3(0.5f, std::sqrt(0.75f), 0))},
        {"capsule shorter than its width is a sphere",
         [](World& p) {
             // A height of 0.2 is less than twice the radius of 0.5, so no straight part is left.
             // The radius is kept, and the top is at 0.5 rather than 0.1.
             auto& c = p.place<CapsuleCollider>("c", Vec3(0));
             c.setHeight(0.2f);
         },
         Vec3(0, 10, 0), Vec3(0, -1, 0), true, 9.5f, Vec3(0, 1, 0)},
        {"a ray that starts inside a shape does not hit it",
         [](World& p) { p.place<CapsuleCollider>("c", Vec3(0)); }, Vec3(0, 0.8f, 0), Vec3(0, 1, 0),
         false, 0, Vec3(0)},
        {"a box flattened to nothing by its object's scale",
         [](World& p) {
             // A zero scale leaves the box without volume and its matrix without an inverse. The
             // expected answer is a miss, not a hit on a flat sheet.
             p.place("b", Vec3(0)).gameObject().transform().setLocalScale(Vec3(1, 0, 1));
         },
         Vec3(0, 10, 0), Vec3(0, -1, 0), false, 0, Vec3(0)},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        World p;
        c.build(p);
        auto hit = p.cast(c.from, c.dir);
        // An ASSERT here ends the whole test, so later cases do not run after a wrong hit or miss.
        // It also makes the expected values below safe to compare once hit is set.
        ASSERT_EQ(hit.has_value(), c.hits);
        if (!hit) continue;
        EXPECT_NEAR(hit->distance, c.distance, kNear);
        EXPECT_NEAR(glm::distance(hit->normal, c.normal), 0, kNear);
        // The point must lie on the ray at the expected distance. The direction is normalized here
        // because a case may give one of another length.
        EXPECT_NEAR(glm::distance(hit->point, c.from + glm::normalize(c.dir) * c.distance), 0,
                    kNear);
    }
}

TEST_F(Physics, NearestHitWithinTheMaximumDistance) {
    place("near", Vec3(0, 0, 0));
    // The ball spans z = 3 to 7, so it lies wholly behind the box for a ray along +z and in front
    // of it for one along -z.
    place<SphereCollider>("far", Vec3(0, 0, 5)).setRadius(2);
    EXPECT_EQ(hitName(Vec3(0, 0, -10), Vec3(0, 0, 1)), "near");
    EXPECT_EQ(hitName(Vec3(0, 0, 20), Vec3(0, 0, -1)), "far");
    // A hit exactly at the maximum distance counts; one float short of it does not.
    EXPECT_EQ(hitName(Vec3(0, 0, -10), Vec3(0, 0, 1), 9.5f), "near");
    // The box face is at exactly 9.5 from the start, so the neighbouring smaller float is the
    // tightest maximum that must miss.
    EXPECT_EQ(hitName(Vec3(0, 0, -10), Vec3(0, 0, 1), std::nextafter(9.5f, 0.0f)), "none");
    EXPECT_EQ(hitName(Vec3(0, 0, -10), Vec3(0, 0, -1)), "none");  // behind the origin
    EXPECT_EQ(hitName(Vec3(0, 0, -10), Vec3(0), 1000), "none");   // no direction
    EXPECT_EQ(hitName(Vec3(0, 0, -10), Vec3(0, 0, 1), -1), "none");
    // A NaN in the origin has to end as a miss. Comparisons with NaN are false, so a test written
    // the wrong way round could let it through as a hit.
    EXPECT_EQ(hitName(Vec3(NAN, 0, -10), Vec3(0, 0, 1)), "none");

    // A linecast ends at its second point: the first segment crosses the face at z = -0.5, the
    // second stops at z = -1, half a unit short.
    EXPECT_TRUE(linecast(e, Vec3(0, 0, -10), Vec3(0, 0, 0)));
    EXPECT_FALSE(linecast(e, Vec3(0, 0, -10), Vec3(0, 0, -1)));
}

// A shape is closed: touching its surface is a hit, and the same query answers the same way
// every time, whether the cached world shape is fresh or rebuilt.
TEST_F(Physics, GrazingRaysAnswerTheSameEveryTime) {
    auto& box = place("box", Vec3(0));
    place<SphereCollider>("ball", Vec3(0, 0, 10));
    struct Graze {
        const char* what;
        Vec3 from, dir;
        const char* expect;
        // Checked to 1e-6, tighter than kNear, and not read when the expected answer is "none".
        float distance;
    };
    // Box faces lie at 0.5 from the origin, a value a float holds exactly, so the rays can run
    // precisely on a face or edge. On the face itself the direction decides: moving in hits at
    // distance 0, moving out misses.
    const Graze grazes[] = {
        {"along a face", Vec3(-5, 0.5f, 0), Vec3(1, 0, 0), "box", 4.5f},
        {"along an edge", Vec3(-5, 0.5f, 0.5f), Vec3(1, 0, 0), "box", 4.5f},
        {"one float outside the face", Vec3(-5, std::nextafter(0.5f, 1.0f), 0), Vec3(1, 0, 0),
         "none", 0},
        {"through a corner, diagonally", Vec3(-1, -1, 0.5f), Vec3(1, 1, 0), "box", std::sqrt(0.5f)},
        {"tangent to the sphere", Vec3(-5, 0.5f, 10), Vec3(1, 0, 0), "ball", 5},
        {"on the face, moving in", Vec3(0, 0.5f, 0), Vec3(0, -1, 0), "box", 0},
        {"on the face, moving out", Vec3(0, 0.5f, 0), Vec3(0, 1, 0), "none", 0},
    };
    for (const Graze& g : grazes) {
        SCOPED_TRACE(g.what);
        auto first = cast(g.from, g.dir);
        // Compares text, since the conditional gives a std::string in both branches.
        ASSERT_EQ(first ? first->object->name() : "none", g.expect);
        if (first) {
            EXPECT_NEAR(first->distance, g.distance, 1e-6f);
        }
        // Odd rounds take the box 100 away and back, even rounds set the same place again. Only
        // the box moves, also in the rows that aim at the ball.
        for (int i = 0; i < 50; ++i) {
            // Move away and back: the world shape is rebuilt from the same numbers.
            box.gameObject().transform().setPosition(Vec3(i % 2 ? 100 : 0, 0, 0));
            box.gameObject().transform().setPosition(Vec3(0));
            auto again = cast(g.from, g.dir);
            // Must stop on a mismatch, because the lines below read first and it is empty when the
            // ray missed at the start.
            ASSERT_EQ(again.has_value(), first.has_value());
            if (again) {
                EXPECT_EQ(again->distance, first->distance);  // bit for bit
                EXPECT_EQ(again->normal, first->normal);
            }
        }
    }
}

TEST_F(Physics, OnlyEnabledCollidersOnActiveObjectsAreSeen) {
    struct Case {
        const char* what;
        // Gets the world as well, since destroying goes through the engine while switching off
        // goes through the collider or its object.
        std::function<void(World&, BoxCollider& near)> change;
    };
    const Case cases[] = {
        {"collider disabled", [](World&, BoxCollider& c) { c.setEnabled(false); }},
        {"object inactive", [](World&, BoxCollider& c) { c.gameObject().setActive(false); }},
        {"parent inactive",
         [](World&, BoxCollider& c) { c.gameObject().parent()->setActive(false); }},
        {"object destroyed", [](World& p, BoxCollider& c) { p.e.destroy(c.gameObject()); }},
        {"collider destroyed", [](World& p, BoxCollider& c) { p.e.destroy(c); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World p;
        GameObject& parent = p.e.createObject("parent");
        auto& near = p.place("near", Vec3(0), &parent);
        p.place("far", Vec3(0, 0, 5));
        // Shows that near really blocks far before the change, so the later "far" is due to the
        // change alone.
        ASSERT_EQ(p.hitName(Vec3(0, 0, -10), Vec3(0, 0, 1)), "near");
        c.change(p, near);
        EXPECT_EQ(p.hitName(Vec3(0, 0, -10), Vec3(0, 0, 1)), "far");
        // The world must drop the collider at once, before a frame has run. The one left is far.
        EXPECT_EQ(PhysicsWorld::of(p.e).size(), 1u);
        enginetest::step(p.e);  // the memory of what was destroyed goes
        EXPECT_EQ(p.hitName(Vec3(0, 0, -10), Vec3(0, 0, 1)), "far");
    }

    // Switched back on, it is seen again; asked alone, it answers even while off.
    auto& near = place("near", Vec3(0));
    near.setEnabled(false);
    auto alone = near.raycast(Ray{Vec3(0, 0, -10), Vec3(0, 0, 1)}, 100);
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->collider.get(), &near);
    EXPECT_FLOAT_EQ(alone->distance, 9.5f);
    near.setEnabled(true);
    // The collider is already back on; switching its object off and on makes it leave and join
    // again. The size of 1 below shows it was not entered twice.
    near.gameObject().setActive(false);
    near.gameObject().setActive(true);
    EXPECT_EQ(hitName(Vec3(0, 0, -10), Vec3(0, 0, 1)), "near");
    EXPECT_EQ(PhysicsWorld::of(e).size(), 1u);
}

TEST_F(Physics, HitHandlesNameTheColliderAndDieWithIt) {
    auto& box = place("box", Vec3(0));
    auto hit = cast(Vec3(0, 0, -10), Vec3(0, 0, 1));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.get(), &box);
    EXPECT_EQ(hit->object.get(), &box.gameObject());
    EXPECT_EQ(box.worldCenter(), Vec3(0));
    // No frame runs after this, so both handles must notice the destruction immediately. The
    // optional still holds its hit; only the references inside it have gone dead.
    e.destroy(box.gameObject());
    EXPECT_FALSE(hit->collider);
    EXPECT_FALSE(hit->object);
    EXPECT_THROW(hit->object->name(), MissingReference);
}

TEST_F(Physics, EqualDistancesGoToTheColliderSeenFirst) {
    // Both boxes fill the same space, so their distances are equal and order alone decides. That
    // order is when a collider joined the world, not its place in the scene.
    auto& a = place("a", Vec3(0));
    place("b", Vec3(0));
    EXPECT_EQ(hitName(Vec3(0, 0, -10), Vec3(0, 0, 1)), "a");
    a.setEnabled(false);
    a.setEnabled(true);  // now it joined after b
    EXPECT_EQ(hitName(Vec3(0, 0, -10), Vec3(0, 0, 1)), "b");
}

TEST_F(Physics, FieldChangesAndMovesAreSeenAtOnce) {
    auto& ball = place<SphereCollider>("ball", Vec3(0));
    // No frame is stepped between a change and the next cast, so a cached shape must be refreshed
    // by the cast or the change. The front of the ball goes from z = -0.5 to -2, then -1, then 1.
    EXPECT_NEAR(cast(Vec3(0, 0, -10), Vec3(0, 0, 1))->distance, 9.5f, kNear);
    ball.setRadius(2);
    EXPECT_NEAR(cast(Vec3(0, 0, -10), Vec3(0, 0, 1))->distance, 8, kNear);
    ball.setCenter(Vec3(0, 0, 1));
    EXPECT_NEAR(cast(Vec3(0, 0, -10), Vec3(0, 0, 1))->distance, 9, kNear);
    ball.gameObject().transform().setPosition(Vec3(0, 0, 2));
    EXPECT_NEAR(cast(Vec3(0, 0, -10), Vec3(0, 0, 1))->distance, 11, kNear);
}

// The tree that spares a ray the colliders it passes wide of answers as a test of every collider
// would, while colliders move (themselves, or with a parent), change shape, leave and come back.
TEST_F(Physics, TheBroadphaseAnswersAsATestOfEveryCollider) {
    // The fixed seed makes a run repeatable with one build. Each draw shifts the ones after it, so
    // adding one changes the later shapes and rays, and other compilers or libraries may produce
    // other numbers.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<GameObject*> groups;
    // Collects the colliders in the order they joined, sixty in total, so index i belongs to group
    // i / 10 until one is given another parent.
    std::vector<Collider*> all;
    for (int g = 0; g < 6; ++g) {
        GameObject& group = e.createObject("group" + std::to_string(g));
        group.transform().setPosition(Vec3(u(rng) * 8, u(rng) * 8, u(rng) * 4));
        groups.push_back(&group);
        for (int i = 0; i < 10; ++i) {
            std::string name = "c" + std::to_string(g) + "_" + std::to_string(i);
            Vec3 at(u(rng) * 3, u(rng) * 3, u(rng) * 3);
            Collider* c = nullptr;
            // Cycles through the shapes, giving each group four boxes, three spheres and three
            // capsules.
            if (i % 3 == 0) {
                auto& box = place<BoxCollider>(name, at, &group);
                box.setSize(Vec3(0.2f + std::abs(u(rng)), 0.3f, 0.2f + std::abs(u(rng))));
                box.gameObject().transform().setLocalEulerAngles(Vec3(u(rng) * 90, u(rng) * 90, 0));
                c = &box;
            } else if (i % 3 == 1) {
                auto& ball = place<SphereCollider>(name, at, &group);
                ball.setRadius(0.1f + std::abs(u(rng)) * 0.5f);
                c = &ball;
            } else {
                auto& cap = place<CapsuleCollider>(name, at, &group);
                cap.setRadius(0.2f);
                cap.setHeight(1.5f);
                c = &cap;
            }
            all.push_back(c);
        }
    }
    // Takes rng by reference, so each round fires 300 new rays instead of repeating the earlier
    // ones.
    auto agree = [&](const char* round) {
        SCOPED_TRACE(round);
        for (int r = 0; r < 300; ++r) {
            Ray ray{Vec3(u(rng) * 10, u(rng) * 10, -20), Vec3(u(rng) * 0.3f, u(rng) * 0.3f, 1)};
            std::optional<RaycastHit> best;
            // The reference answer: asks each active collider directly, without the tree. The
            // strict comparison keeps the earlier collider on a tie, as the world does.
            for (Collider* c : all)
                if (c->isActiveAndEnabled())
                    if (auto hit = c->raycast(ray, 1000);
                        hit && (!best || hit->distance < best->distance))
                        best = hit;
            auto got = raycast(e, ray, 1000);
            ASSERT_EQ(got.has_value(), best.has_value()) << "ray " << r;
            if (got) {
                EXPECT_EQ(got->object.get(), best->object.get()) << "ray " << r;
                // Exact equality, not a tolerance: the tree may only choose which colliders to
                // test and must not change how a hit is computed.
                EXPECT_EQ(got->distance, best->distance) << "ray " << r;
            }
        }
    };
    agree("as built");
    // Only the parents' transforms are touched, so the tree has to notice that the children's
    // world shapes moved with them.
    for (GameObject* g : groups) g->transform().setPosition(Vec3(u(rng) * 8, u(rng) * 8, 0));
    agree("parents moved");
    for (std::size_t i = 0; i < all.size(); i += 4)
        all[i]->gameObject().transform().setLocalPosition(Vec3(u(rng) * 3, u(rng) * 3, 0));
    // The cast skips indices that hold another shape: 1, 7, 31 and 37 are spheres, 13 is a box.
    // Growing from at most 0.6 to 1.5 catches a tree that keeps its old, smaller bounds.
    for (std::size_t i = 1; i < all.size(); i += 6)
        if (auto* ball = dynamic_cast<SphereCollider*>(all[i])) ball->setRadius(1.5f);
    agree("children moved, shapes grown");
    // Takes colliders out in three ways: twelve by their own switch, ten through an inactive group
    // (two are in both sets), and one that only changes its parent.
    for (std::size_t i = 2; i < all.size(); i += 5) all[i]->setEnabled(false);
    groups[1]->setActive(false);
    all[3]->gameObject().setParent(groups[4]);
    agree("some left, one moved house");
    for (std::size_t i = 2; i < all.size(); i += 5) all[i]->setEnabled(true);
    groups[1]->setActive(true);
    // A zero scale collapses the world matrices of that group's ten colliders, so the tree and the
    // direct test must agree on degenerate shapes too.
    groups[2]->transform().setLocalScale(Vec3(0));
    agree("back again, one group flattened");
}

struct PhysicsScene : Physics {
    testsupport::TempDir dir{"quindrel-physics"};
    // Initialised from dir, so it must stay declared after it.
    std::filesystem::path root = dir.path;
    // Owned by the engine through setService; this pointer is only for passing it to buildScene.
    Registry* registry = nullptr;

    void SetUp() override {
        std::filesystem::create_directories(root / "scenes");
        e.setAssetRoot(root.string());
        registry = &e.setService(std::make_unique<Registry>());
        // Scene files name components by type, so the collider types must be registered before
        // load is called.
        registerPhysics(*registry);
    }
    std::vector<std::unique_ptr<GameObject>> load(const std::string& objects) {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete when buildScene reads it. Each call overwrites the same file, and the objects
        // returned belong to the caller until attached.
        std::ofstream(root / "scenes/s.json") << "{\"objects\": [" << objects << "]}";
        return buildScene(e, *registry, "scenes/s.json");
    }
};

TEST_F(PhysicsScene, ScenesSetColliderFieldsAndCopiesJoinTheWorldOnTheirOwn) {
    auto built = load(R"({"name": "pin", "position": [0, 0, 3], "components": [
        {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.25, "height": 3, "direction": 2}]})");
    GameObject& pin = e.attach(std::move(built.front()));
    auto& capsule = *pin.getComponent<CapsuleCollider>();
    EXPECT_EQ(capsule.direction(), 2);
    EXPECT_EQ(capsule.radius(), 0.25f);
    // The refused value must leave the old one in place: the cast below reaches the cap tip at 3 -
    // 1.5 = 1.5, a distance of 11.5, only if the capsule still lies along z.
    EXPECT_THROW(capsule.setDirection(3), std::invalid_argument);
    EXPECT_EQ(capsule.worldCenter(), Vec3(0, 1, 3));
    EXPECT_NEAR(cast(Vec3(0, 1, -10), Vec3(0, 0, 1))->distance, 11.5f, kNear);

    GameObject& copy = instantiate(e, pin);
    // Puts the copy's tip at z = -4.5, in front of the original. Hitting it shows that the copied
    // collider joined the world without being attached by hand.
    copy.transform().setPosition(Vec3(0, 0, -3));
    EXPECT_EQ(PhysicsWorld::of(e).size(), 2u);
    auto hit = cast(Vec3(0, 1, -10), Vec3(0, 0, 1));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object.get(), &copy);

    // A try block instead of EXPECT_THROW, because the message is checked too: the setter's
    // complaint has to reach the scene author inside a SceneError.
    try {
        load(R"({"name": "bad", "components": [{"type": "CapsuleCollider", "direction": 3}]})");
        FAIL() << "a capsule direction of 3 was accepted";
    } catch (const SceneError& err) {
        EXPECT_NE(std::string(err.what()).find("0, 1 or 2"), std::string::npos) << err.what();
    }
}

}  // namespace
