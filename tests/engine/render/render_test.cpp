/*
 * Checks the engine's camera, touch, light, sprite and atlas code through its public calls,
 * comparing numbers, trace lines and log text without reading back a drawn pixel. Each test builds
 * objects in a new Engine with a known screen size, so expected pixels and distances can be worked
 * out by hand. Behaviour that depends on time or cached state is driven by stepping frames between
 * checks. Tests of scene and atlas files write small JSON texts to a temporary asset root and load
 * them through the same engine. Many tests are tables of cases run in a loop, and in some of them
 * a case builds on the state left by the one before.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_display.hpp"
#include "engine/render/register_render.hpp"
#include "engine/render/room_light.hpp"
#include "engine/render/sprite_atlas.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/touch_hit.hpp"
#include "engine/render/view_bottom.hpp"
#include "engine/scene/scene_loader.hpp"
#include "tests/support/probe.hpp"
#include "tests/support/temp_dir.hpp"

using namespace engine;

namespace {

// The base fixture. At 800 by 600 the screen centre is pixel (400, 300) and the aspect is 4:3,
// numbers that many expectations below rely on.
struct Render : ::testing::Test {
    Engine e;
    void SetUp() override { e.setScreenSize(Vec2(800, 600)); }

    // Makes an object that carries just a Camera. The object owns the camera, so the returned
    // reference is good until that object or component is destroyed. Fields not set here keep
    // their defaults, and a test that must not add a main camera passes another tag.
    Camera& camera(const std::string& name, Vec3 at, bool orthographic,
                   const std::string& tag = "MainCamera") {
        GameObject& o = e.createObject(name);
        o.setTag(tag);
        o.transform().setPosition(at);
        Camera& c = o.addComponent<Camera>();
        c.orthographic = orthographic;
        return c;
    }
};

// A tap through either kind of camera finds the nearest collider under it, and nothing beyond
// the maximum distance.
TEST_F(Render, TapRaysHitTheNearestColliderWithinReach) {
    // The box keeps its default size and sits at the origin. The distance expected below puts its
    // front face at z = -0.5, half a unit towards the camera.
    BoxCollider& near = e.createObject("near").addComponent<BoxCollider>();
    GameObject& far = e.createObject("far");
    far.transform().setPosition(Vec3(0, 0, 5));
    far.transform().setLocalScale(Vec3(6, 6, 1));
    far.addComponent<BoxCollider>();
    GameObject& side = e.createObject("side");
    side.transform().setPosition(Vec3(2, 1, 0));
    side.addComponent<SphereCollider>().setRadius(0.25f);

    // The same three colliders serve both projections. The camera is made anew in each pass and
    // destroyed at its end.
    for (bool ortho : {true, false}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        Camera& cam = camera(ortho ? "ortho" : "persp", Vec3(0, 0, -10), ortho);
        Vec2 centre(400, 300);
        auto hit = raycast(e, cam.screenPointToRay(centre), 1000);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->object.get(), &near.gameObject());
        // The ray starts on the near plane, 0.3 in front of the camera.
        EXPECT_NEAR(hit->distance, 9.5f - 0.3f, 1e-4f);
        // The near box is 9.2 along the ray, so a reach of 9.1 stops just short of it. The far
        // box, with its front face at z = 4.5, is 14.2 away and out of reach too.
        EXPECT_FALSE(raycast(e, cam.screenPointToRay(centre), 9.1f));

        // A tap where an object's centre shows hits that object.
        Vec3 screen = cam.worldToScreenPoint(side.getComponent<SphereCollider>()->worldCenter());
        auto sideHit = raycast(e, cam.screenPointToRay(Vec2(screen)), 1000);
        ASSERT_TRUE(sideHit);
        EXPECT_EQ(sideHit->object.get(), &side);

        // Off the near box but on the wide far one.
        Vec3 offNear = cam.worldToScreenPoint(Vec3(-2, -2, 0));
        // The orthographic ray stays at x = y = -2. The perspective one spreads as it goes: at z =
        // 4.5 it has reached -2 * 14.5 / 10 = -2.9, still inside the far box, which extends to -3.
        auto farHit = raycast(e, cam.screenPointToRay(Vec2(offNear)), 1000);
        ASSERT_TRUE(farHit);
        EXPECT_EQ(farHit->object.get(), &far);
        e.destroy(cam.gameObject());
    }
}

// Every script that asks about one touch through one camera in a frame shares one cast: the
// answer holds for the frame even when its collider moves, and is cast afresh for another touch,
// another camera or ray (the camera moved or zoomed), a collider entering or leaving the world,
// and in the next frame.
TEST_F(Render, OneTouchRayPerTouchCameraAndFrame) {
    Camera& cam = camera("cam", Vec3(0, 0, -10), true);
    GameObject& box = e.createObject("box");
    box.addComponent<BoxCollider>();
    GameObject& back = e.createObject("back");
    back.transform().setPosition(Vec3(0, 0, 5));
    BoxCollider& backCollider = back.addComponent<BoxCollider>();
    e.frame(1.0 / 60);
    Touch touch{1, TouchPhase::Began, Vec2(400, 300)};

    EXPECT_EQ(touchedObject(e, cam, touch), &box);
    // The box is now out of the ray's way, so a new cast would find the object behind it. Getting
    // the box again shows that the stored answer was used.
    box.transform().setPosition(Vec3(50, 0, 0));
    EXPECT_EQ(touchedObject(e, cam, touch), &box) << "the frame's answer is shared";
    // Same pixel and phase as the first touch; only the id differs, so the id alone must be enough
    // to cause a new cast.
    Touch other{2, TouchPhase::Began, Vec2(400, 300)};
    EXPECT_EQ(touchedObject(e, cam, other), &back) << "another touch casts its own ray";
    Camera& second = camera("second", Vec3(0, 0, -10), true, "Untagged");
    EXPECT_EQ(touchedObject(e, second, touch), &back) << "another camera casts its own ray";

    e.frame(1.0 / 60);
    EXPECT_EQ(touchedObject(e, cam, touch), &back) << "a new frame casts again";
    // The box is back in front, but moving a collider does not make the frame's answer stale, so
    // the object behind is still returned.
    box.transform().setPosition(Vec3(0, 0, 0));
    EXPECT_EQ(touchedObject(e, cam, touch), &back);
    // Disabling takes the collider out of the world, which does drop the stored answer. The new
    // cast then finds the box that was moved back.
    backCollider.setEnabled(false);
    EXPECT_EQ(touchedObject(e, cam, touch), &box) << "a collider left: the answer is stale";
    cam.gameObject().transform().setPosition(Vec3(50, 0, -10));
    EXPECT_EQ(touchedObject(e, cam, touch), nullptr) << "the camera moved: another ray";
    cam.gameObject().transform().setPosition(Vec3(0, 0, -10));
    // Pixel (0, 0) is the bottom left corner of the view, which at the default zoom lies outside
    // the box.
    Touch corner{3, TouchPhase::Began, Vec2(0, 0)};
    EXPECT_EQ(touchedObject(e, cam, corner), nullptr);
    const float size = cam.orthographicSize;
    // With a half height of 0.01 the corner pixel looks at about (-0.013, -0.01), well inside the
    // box, though neither the touch nor the camera's position has changed.
    cam.orthographicSize = 0.01f;
    EXPECT_EQ(touchedObject(e, cam, corner), &box) << "the camera zoomed: another ray";
    cam.orthographicSize = size;
    // The back collider is still disabled, so once the box is gone nothing is left to hit.
    e.destroy(box);
    EXPECT_EQ(touchedObject(e, cam, touch), nullptr) << "a destroyed object is never the answer";
}

// Sends pixels out as rays and brings points on those rays back to pixels, for turned, fitted and
// off-centre views. The two directions must be inverses of each other and agree with the matrices
// used for drawing.
TEST_F(Render, ScreenPointsAndRaysRoundTrip) {
    struct Case {
        const char* what;
        bool ortho;
        Vec3 euler;
        // The defaults stand for an ordinary view, with no fitted aspect and the camera at the
        // middle of the screen. Only the last case overrides them.
        float fitAspect = 0;
        Vec2 anchor{0.5f, 0.5f};
    };
    const Case cases[] = {
        {"orthographic", true, Vec3(0)},
        {"perspective", false, Vec3(0)},
        {"orthographic, turned", true, Vec3(20, -35, 10)},
        {"perspective, turned", false, Vec3(-15, 60, 5)},
        {"orthographic, fitted and anchored", true, Vec3(10, 5, -20), 2.5f, Vec2(0.2f, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Camera& cam = camera("cam", Vec3(1, 2, -7), c.ortho);
        cam.gameObject().transform().setLocalEulerAngles(c.euler);
        cam.orthographicSize = 3;
        cam.fieldOfView = 50;
        cam.fitAspect = c.fitAspect;
        cam.viewAnchor = c.anchor;
        // Taken after every camera field is set, since the matrices depend on the angles, size,
        // field of view, fit and anchor.
        const Mat4 viewProjection = cam.projectionMatrix() * cam.viewMatrix();
        for (Vec2 pixel : {Vec2(0, 0), Vec2(800, 600), Vec2(123, 456), Vec2(400, 300)}) {
            Ray ray = cam.screenPointToRay(pixel);
            Vec3 origin = cam.worldToScreenPoint(ray.origin);
            EXPECT_NEAR(origin.x, pixel.x, 1e-2f);
            EXPECT_NEAR(origin.y, pixel.y, 1e-2f);
            // The z of a screen point is the depth in front of the camera in world units, so a
            // ray's origin has the near plane's distance as its z.
            EXPECT_NEAR(origin.z, cam.nearClipPlane, 1e-4f);
            for (float along : {1.0f, 25.0f}) {
                Vec3 world = ray.origin + ray.direction * along;
                Vec3 s = cam.worldToScreenPoint(world);
                EXPECT_NEAR(s.x, pixel.x, 1e-2f);
                EXPECT_NEAR(s.y, pixel.y, 1e-2f);
                // The way back needs the depth in s.z: a pixel alone names a whole ray, not a
                // point.
                EXPECT_NEAR(glm::distance(cam.screenToWorldPoint(s), world), 0, 1e-3f);
                // The renderer's matrices put the point on the same pixel.
                Vec4 clip = viewProjection * Vec4(world, 1);
                // Dividing by w gives -1 to 1 across the screen. Adding 1 and multiplying by half
                // the width maps that to 0 to 800, so 0 lands on pixel 400. The next line does the
                // same with half the height.
                EXPECT_NEAR((clip.x / clip.w + 1) * 400, pixel.x, 1e-2f);
                EXPECT_NEAR((clip.y / clip.w + 1) * 300, pixel.y, 1e-2f);
            }
        }
        // The bottom left pixel is the bottom left of the view, looking along +z.
        Camera& plain = camera("plain", Vec3(0), c.ortho);
        Vec3 corner = plain.worldToScreenPoint(Vec3(-1, -1, 5));
        EXPECT_LT(corner.x, 400);
        EXPECT_LT(corner.y, 300);
        EXPECT_EQ(corner.z, 5);
        e.destroy(plain.gameObject());
        e.destroy(cam.gameObject());
    }
}

TEST_F(Render, OrthographicSizeIsHalfTheViewHeight) {
    Camera& cam = camera("cam", Vec3(0), true);
    cam.orthographicSize = 2;
    EXPECT_NEAR(cam.worldToScreenPoint(Vec3(0, 2, 1)).y, 600, 1e-3f);
    // The half width is the half height times the aspect: 2 * 800 / 600 = 2.67 units reach the
    // right edge.
    EXPECT_NEAR(cam.worldToScreenPoint(Vec3(2 * 800.0f / 600, 0, 1)).x, 800, 1e-3f);
    Camera& persp = camera("persp", Vec3(0), false);
    persp.fieldOfView = 90;  // at distance 1 the view is 2 high
    // Half of 90 degrees is 45, whose tangent is 1, so a point 1 up at distance 1 lies on the top
    // edge.
    EXPECT_NEAR(persp.worldToScreenPoint(Vec3(0, 1, 1)).y, 600, 1e-3f);
}

// A fitted camera shows its whole rectangle at any aspect, growing the view but never shrinking
// it; the anchor puts the camera's position at that point of the screen.
TEST_F(Render, FittedCamerasShowTheirRectangleAtAnyAspect) {
    Camera& cam = camera("cam", Vec3(0), true);
    cam.orthographicSize = 3;
    cam.fitAspect = 1;  // a 6 by 6 square
    // The half height that each screen should give. At 1080 by 1920 the screen is narrower than
    // the square, so the height grows to 3 * 1920 / 1080 = 5.33 to keep the half width at 3. On
    // wider screens the height stays 3 and the width grows instead.
    struct Case {
        Vec2 screen;
        float halfHeight;
    } cases[] = {{{1080, 1920}, 3 * 1920.0f / 1080},
                 {{1920, 1080}, 3},
                 {{1080, 2520}, 3 * 2520.0f / 1080},
                 {{2048, 1536}, 3},
                 {{600, 600}, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        e.setScreenSize(c.screen);
        cam.viewAnchor = Vec2(0.5f);
        // The box holds the left and right edges in x and y, and the bottom and top in z and w.
        // With the anchor in the middle, w is the half height and y the half width.
        Vec4 box = cam.orthographicBox();
        EXPECT_NEAR(box.w, c.halfHeight, 1e-4f);
        EXPECT_NEAR(box.y, c.halfHeight * c.screen.x / c.screen.y, 1e-3f);
        EXPECT_GE(box.y, 3 - 1e-4f);
        // The square's corners are on the screen.
        Vec3 corner = cam.worldToScreenPoint(Vec3(3, 3, 1));
        EXPECT_LE(corner.x, c.screen.x + 1e-2f);
        EXPECT_LE(corner.y, c.screen.y + 1e-2f);
        // With the anchor at the top, the camera's own height shows at the top edge and the whole
        // view hangs below it, so the bottom edge is two half heights down.
        cam.viewAnchor = Vec2(0.5f, 1);
        EXPECT_NEAR(cam.worldToScreenPoint(Vec3(0, 0, 1)).y, c.screen.y, 1e-2f);
        EXPECT_NEAR(cam.worldToScreenPoint(Vec3(0, -2 * c.halfHeight, 1)).y, 0, 1e-2f);
        // A landscape anchor holds only on a screen wider than tall.
        cam.landscapeViewAnchor = Vec2(0.5f, 0);
        // The 600 by 600 screen is not wider than tall, so it keeps the ordinary anchor, as the
        // portrait ones do.
        const float expected = c.screen.x > c.screen.y ? 0 : c.screen.y;
        EXPECT_NEAR(cam.worldToScreenPoint(Vec3(0, 0, 1)).y, expected, 1e-2f);
        // NaN means that no landscape anchor is set. Without this reset the next landscape case
        // would ignore viewAnchor and fail its first checks.
        cam.landscapeViewAnchor = Vec2(std::nanf(""));
    }
    // Out-of-range and broken values fall back to a usable view.
    cam.viewAnchor = Vec2(std::nanf(""), 3);
    cam.fitAspect = std::numeric_limits<float>::infinity();
    Vec4 box = cam.orthographicBox();
    // A single NaN or infinity here would spread through the projection matrix to every point, so
    // all four edges must be finite and the width above zero.
    EXPECT_TRUE(std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.z) &&
                std::isfinite(box.w));
    EXPECT_GT(box.y - box.x, 0);
}

// The box follows each thing it is worked out from, changed alone after it was last asked for.
TEST_F(Render, AnOrthographicBoxFollowsEachOfItsInputs) {
    Camera& cam = camera("cam", Vec3(0), true);
    e.setScreenSize({1920, 1080});
    cam.orthographicSize = 3;
    cam.fitAspect = 1;
    cam.viewAnchor = Vec2(0.5f);
    cam.landscapeViewAnchor = Vec2(0.25f);
    // The order matters. The viewAnchor changes come while the screen is portrait and the
    // landscape ones while it is landscape, because an anchor not in use would leave the box as it
    // was.
    const std::function<void()> changes[] = {
        [&] { e.setScreenSize({1080, 1920}); },    [&] { e.setScreenSize({1080, 2400}); },
        [&] { cam.orthographicSize = 4; },         [&] { cam.fitAspect = 2; },
        [&] { cam.viewAnchor.x = 0.75f; },         [&] { cam.viewAnchor.y = 0; },
        [&] { e.setScreenSize({2400, 1080}); },    [&] { cam.landscapeViewAnchor.x = 1; },
        [&] { cam.landscapeViewAnchor.y = 0.5f; }, [&] { cam.orthographicSize = -0.0f; },
        [&] { cam.orthographicSize = 0.0f; }};
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        // Asking here brings any stored box up to date, so the change that follows is the only
        // thing that can make it differ.
        const Vec4 before = cam.orthographicBox();
        changes[i]();
        const Vec4 after = cam.orthographicBox();
        // Bytes are compared, not values, for the last step from -0.0 to 0.0. The two zeros are
        // equal under ==, so a check for changed inputs that used == would keep the old box.
        EXPECT_NE(std::memcmp(&before, &after, sizeof before), 0);
    }
}

// A floor kept in view: where the scene put it while that shows, raised to a little above the
// view's bottom edge while it does not (a wide screen, a zoom), back down when it shows again; it
// stays put without a main camera or with a perspective one.
TEST_F(Render, AnObjectKeptAboveTheViewsBottomFollowsTheScreenAndTheCamera) {
    GameObject& floor = e.createObject("floor");
    floor.transform().setPosition(Vec3(4, -1, 2));
    ViewBottom& hold = floor.addComponent<ViewBottom>();
    hold.offset = 0.25f;
    e.frame(0.02);
    EXPECT_EQ(floor.transform().position(), Vec3(4, -1, 2)) << "no camera: left where it is";

    Camera& cam = camera("cam", Vec3(1, 2, -10), true);
    cam.orthographicSize = 2;
    cam.fitAspect = 1;  // a 4 by 4 square, whole at any aspect
    // The floor goes to the higher of its scene height and the view's bottom edge plus the offset.
    // On 1920 by 1080 the edge is 2 - 2 = 0, which gives 0.25. On 1080 by 2520 it is 2 - 4.67 =
    // -2.67, so the scene's -1 stands.
    struct Case {
        Vec2 screen;
        float y;
    } cases[] = {{{1080, 1920}, -1},     // the view reaches down to -1.56: where the scene put it
                 {{1920, 1080}, 0.25f},  // the view ends at 0: raised above the edge
                 {{1080, 2520}, -1},
                 {{800, 600}, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        e.setScreenSize(c.screen);
        // The floor is moved during a frame, not when the screen size is set. Tall and wide
        // screens alternate, so it must come back down as well as go up.
        e.frame(0.02);
        EXPECT_NEAR(floor.transform().position().y, c.y, 1e-4f);
        EXPECT_EQ(floor.transform().position().x, 4.0f);
        EXPECT_GT(cam.worldToScreenPoint(floor.transform().position()).y, 0) << "in view";
    }
    cam.orthographicSize = 1;  // zoomed in, higher
    cam.gameObject().transform().setPosition(Vec3(1, 3, -10));
    e.frame(0.02);
    EXPECT_NEAR(floor.transform().position().y, 3 - 1 + 0.25f, 1e-4f);
    hold.offset = std::nanf("");
    e.frame(0.02);
    EXPECT_NEAR(floor.transform().position().y, 2, 1e-4f) << "a broken offset counts as none";
    cam.orthographic = false;
    // An orthographic view here would have its bottom at 29, so a floor still at 2 shows that the
    // perspective camera is ignored.
    cam.gameObject().transform().setPosition(Vec3(1, 30, -10));
    e.frame(0.02);
    EXPECT_NEAR(floor.transform().position().y, 2, 1e-4f) << "a perspective camera has no edge";
}

TEST_F(Render, MainCameraIsTheFirstEnabledTaggedCameraInSceneOrder) {
    // With no match the result is an empty reference: it tests false, its text names the missing
    // tag, and using it throws instead of reading a null pointer.
    EXPECT_FALSE(mainCamera(e));
    EXPECT_NE(mainCamera(e).what().find("MainCamera"), std::string::npos);
    EXPECT_THROW(mainCamera(e)->depth, MissingReference);

    Camera& a = camera("a", Vec3(0), false);
    Camera& b = camera("b", Vec3(0), false);
    Camera& untagged = camera("untagged", Vec3(0), false, "Untagged");
    // A tagged, enabled camera on an inactive object. It must be passed over until the object is
    // made active.
    GameObject& holder = e.createObject("holder");
    holder.setTag("MainCamera");
    holder.setActive(false);
    holder.addComponent<Camera>();

    // One step of a running story: each change acts on the scene left by the steps before it, so
    // the cases cannot be reordered or run alone.
    struct Case {
        const char* what;
        std::function<void()> change;
        Camera* expect;
    };
    // The expected pointers are read when the table is built, before any change runs, so the
    // holder's camera must already exist here. In the reparenting step a child comes after its
    // parent in scene order, so the holder's own camera moves ahead.
    const Case cases[] = {
        {"first in scene order", [] {}, &a},
        {"the first disabled", [&] { a.setEnabled(false); }, &b},
        {"re-enabled: scene order, not enable order", [&] { a.setEnabled(true); }, &a},
        {"the first on an inactive object", [&] { a.gameObject().setActive(false); }, &b},
        {"the second untagged", [&] { b.gameObject().setTag("Player"); }, nullptr},
        {"a camera on an object made active", [&] { holder.setActive(true); },
         holder.getComponent<Camera>().get()},
        {"an earlier camera tagged", [&] { untagged.gameObject().setTag("MainCamera"); },
         &untagged},
        {"an earlier camera untagged again", [&] { untagged.gameObject().setTag("Untagged"); },
         holder.getComponent<Camera>().get()},
        {"the earlier camera tagged again", [&] { untagged.gameObject().setTag("MainCamera"); },
         &untagged},
        {"the earlier camera moved under the later one's object",
         [&] { untagged.gameObject().setParent(&holder); }, holder.getComponent<Camera>().get()},
        {"the later one destroyed", [&] { e.destroy(*holder.getComponent<Camera>()); }, &untagged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(mainCamera(e).get(), c.expect);
    }

    // Draw order: by depth, then scene order.
    e.frame(0.02);
    holder.addComponent<Camera>();
    untagged.depth = -1;
    // Tags play no part in this list: "b" is tagged Player by now and is still in it. The camera
    // on inactive "a" is left out. Depth -1 puts "untagged" first even though it sits under
    // "holder", and the other two tie on depth.
    auto all = allCameras(e);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->gameObject().name(), "untagged");
    EXPECT_EQ(all[1]->gameObject().name(), "b");
    EXPECT_EQ(all[2]->gameObject().name(), "holder");
}

TEST_F(Render, RenderersAndCamerasTraceTheirSwitches) {
    e.trace().setRecording(true);
    GameObject& bullet = e.createObject("bullet");
    SpriteRenderer& sprite = bullet.addComponent<SpriteRenderer>();
    sprite.setSprite("round");
    sprite.setSprite("round");  // no change, no line
    sprite.setEnabled(false);
    MeshDisplay& mesh = e.createObject("zrno").addComponent<MeshDisplay>();
    mesh.setEnabled(false);
    Camera& cam = camera("Camera Options", Vec3(0), true);
    cam.setEnabled(false);
    // Whole lines are compared, so key order and number format count too. Sprite and mesh
    // renderers write a "renderer" event that carries the sprite name, while a camera writes the
    // general "enabled" event with its type. No frame has run, so frame and time are 0.
    const std::vector<std::string> expected = {
        R"({"frame":0,"time":0,"event":"renderer","object":"bullet","enabled":true,"sprite":"round"})",
        R"({"frame":0,"time":0,"event":"renderer","object":"bullet","enabled":false,"sprite":"round"})",
        R"({"frame":0,"time":0,"event":"renderer","object":"zrno","enabled":false,"sprite":""})",
        R"({"frame":0,"time":0,"event":"enabled","object":"Camera Options","type":"Camera","value":false})",
    };
    EXPECT_EQ(e.trace().lines(), expected);
}

// Adds a temporary asset root, a captured log and a component registry. The directory is declared
// before root because root is initialised from its path.
struct RenderFiles : Render {
    testsupport::TempDir dir{"quindrel-render"};
    std::filesystem::path root = dir.path;
    Registry* registry = nullptr;
    std::ostringstream log;

    void SetUp() override {
        Render::SetUp();
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "sprites");
        e.setAssetRoot(root.string());
        e.setLogOutput(&log);
        // The engine owns the registry; the fixture keeps only a plain pointer. The component
        // types must be registered before a scene that names them is built.
        registry = &e.setService(std::make_unique<Registry>());
        registerRender(*registry);
    }
    // The path is relative to the asset root, and its folder must already exist. The temporary
    // stream closes at the end of the statement, so the file is complete before anything loads it.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(root / name) << text;
    }
    // Takes one or more object texts joined by commas and overwrites the same scene file each
    // time. The objects come back owned by the caller and must be attached to the engine before
    // find or mainCamera is used on them.
    std::vector<std::unique_ptr<GameObject>> load(const std::string& objects) {
        write("scenes/s.json", "{\"objects\": [" + objects + "]}");
        return buildScene(e, *registry, "scenes/s.json");
    }
};

TEST_F(RenderFiles, ScenesSetCameraAndDisplayFields) {
    auto built = load(R"({"name": "cam", "tag": "MainCamera", "components": [
          {"type": "Camera", "orthographic": true, "orthographicSize": 4.5, "depth": 2,
           "clearFlags": "depth", "nearClipPlane": 0.1}]},
        {"name": "camo", "components": [
          {"type": "SpriteRenderer", "sprite": "camo 2", "image": "sprites/camo.json",
           "color": "#ff000080", "sortingOrder": 3, "flipX": true},
          {"type": "MeshDisplay", "mesh": "shell", "enabled": false}]})");
    for (auto& o : built) e.attach(std::move(o));
    Camera& cam = *mainCamera(e);
    EXPECT_TRUE(cam.orthographic);
    EXPECT_EQ(cam.orthographicSize, 4.5f);
    EXPECT_EQ(cam.clearFlags, ClearFlags::Depth);
    EXPECT_EQ(cam.nearClipPlane, 0.1f);
    auto sprite = e.find("camo")->getComponent<SpriteRenderer>();
    EXPECT_EQ(sprite->sprite(), "camo 2");
    EXPECT_TRUE(sprite->usesAtlas());
    EXPECT_EQ(sprite->sortingOrder, 3);
    EXPECT_TRUE(sprite->flipX);
    EXPECT_FALSE(sprite->flipY);
    // The last two hex digits are the alpha: 0x80 is 128 of 255, about 0.502.
    EXPECT_NEAR(sprite->color.a, 128 / 255.0f, 1e-6f);
    EXPECT_FALSE(e.find("camo")->getComponent<MeshDisplay>()->enabled());

    EXPECT_THROW(load(R"({"name": "c", "components": [{"type": "Camera", "clearFlags": "sky"}]})"),
                 SceneError);
}

// Lights keep their defaults where a scene is silent, and values no light could have are refused
// with the field named.
TEST_F(RenderFiles, ScenesSetLightFieldsAndRefuseBadValues) {
    auto built = load(R"({"name": "room", "components": [{"type": "RoomLight"}]},
        {"name": "lamp", "components": [{"type": "Light"}]},
        {"name": "torch", "components": [{"type": "RoomLight", "direction": [1, -1, 0],
           "color": [1, 0.9, 0.8, 1], "intensity": 0.4, "ambient": [0.2, 0.2, 0.3, 1]},
          {"type": "Light", "kind": "spot", "color": [1, 1, 0.5, 1], "intensity": 3,
           "range": 8, "falloff": 1, "spotAngle": 40, "spotSoftness": 0.5,
           "enabled": false}]})");
    for (auto& o : built) e.attach(std::move(o));
    const RoomLight& room = *e.find("room")->getComponent<RoomLight>();
    // The direction is kept as given, not scaled to unit length; (1, -1, 1) has length 1.73.
    EXPECT_EQ(room.direction, Vec3(1, -1, 1));
    EXPECT_EQ(room.intensity, 0.5f);
    const Light& lamp = *e.find("lamp")->getComponent<Light>();
    EXPECT_EQ(lamp.kind, LightKind::Point);
    EXPECT_EQ(lamp.intensity(), 1);
    EXPECT_EQ(lamp.color(), Color::white());
    EXPECT_EQ(lamp.range, 5);
    EXPECT_EQ(lamp.falloff, 2);
    EXPECT_TRUE(lamp.enabled());
    const RoomLight& set = *e.find("torch")->getComponent<RoomLight>();
    EXPECT_EQ(set.direction, Vec3(1, -1, 0));
    EXPECT_EQ(set.ambient, (Color{0.2f, 0.2f, 0.3f, 1}));
    const Light& torch = *e.find("torch")->getComponent<Light>();
    EXPECT_EQ(torch.kind, LightKind::Spot);
    EXPECT_EQ(torch.intensity(), 3);
    EXPECT_EQ(torch.color(), (Color{1, 1, 0.5f, 1}));
    EXPECT_EQ(torch.range, 8);
    EXPECT_EQ(torch.spotAngle, 40);
    EXPECT_EQ(torch.spotSoftness, 0.5f);
    EXPECT_FALSE(torch.enabled());

    struct Bad {
        const char* component;
        const char* mentions;
    };
    // Several entries sit on a limit or just past it: a range of exactly 0 and a spot angle of
    // exactly 180 are refused, as is a direction with no length.
    const Bad bad[] = {
        {R"({"type": "RoomLight", "direction": [0, 0, 0]})", "direction"},
        {R"({"type": "RoomLight", "intensity": -1})", "intensity"},
        {R"({"type": "Light", "kind": "sun"})", "\"point\" or \"spot\""},
        {R"({"type": "Light", "intensity": -0.5})", "intensity"},
        {R"({"type": "Light", "range": 0})", "range"},
        {R"({"type": "Light", "spotAngle": 180})", "spotAngle"},
        {R"({"type": "Light", "spotSoftness": 2})", "spotSoftness"},
        {R"({"type": "Light", "falloff": "fast"})", "falloff"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.component);
        // Caught by hand rather than with EXPECT_THROW because the message matters too: it has to
        // name the field at fault.
        try {
            load(std::string(R"({"name": "x", "components": [)") + b.component + "]}");
            ADD_FAILURE() << "not refused";
        } catch (const SceneError& error) {
            EXPECT_NE(std::string(error.what()).find(b.mentions), std::string::npos)
                << error.what();
        }
    }
}

// A light's switch, colour and intensity changed by code are traced, each change once; a value
// no light can have is taken as dark.
TEST_F(Render, LightsTraceTheirChanges) {
    e.trace().setRecording(true);
    Light& light = e.createObject("flash").addComponent<Light>();
    light.setIntensity(1);  // no change, no line
    light.setEnabled(false);
    // Switches the light on and sets its intensity in one call, which gives one trace line instead
    // of two. The identical call after it changes nothing and adds none.
    light.turnOn(2.5f);
    light.turnOn(2.5f);
    light.setColor({1, 0.5f, 0, 1});
    light.setIntensity(-3);
    // NaN is stored as 0, which the light already has from the -3 above, so no fifth line is
    // written.
    light.setIntensity(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(light.intensity(), 0);
    const std::vector<std::string> expected = {
        R"({"frame":0,"time":0,"event":"light","object":"flash","on":false,"intensity":1,"color":[1,1,1,1]})",
        R"({"frame":0,"time":0,"event":"light","object":"flash","on":true,"intensity":2.5,"color":[1,1,1,1]})",
        R"({"frame":0,"time":0,"event":"light","object":"flash","on":true,"intensity":2.5,"color":[1,0.5,0,1]})",
        R"({"frame":0,"time":0,"event":"light","object":"flash","on":true,"intensity":0,"color":[1,0.5,0,1]})",
    };
    EXPECT_EQ(e.trace().lines(), expected);
}

TEST_F(RenderFiles, SpriteAtlasesLoadOrFallBackToEmptyWithOneWarning) {
    write("sprites/camo.json", R"({"image": "camo.png", "pixelsPerUnit": 50, "sprites": {
        "camo 1": {"rect": [0, 0, 64, 32]},
        "camo 2": {"rect": [64, 0, 64, 32], "pivot": [0, 1]}}})");
    SpriteAtlas atlas = loadSpriteAtlas(e, "sprites/camo.json");
    // The image name is resolved against the atlas file's own folder, giving "sprites/camo.png"
    // and not "camo.png". The normals image below follows the same rule.
    EXPECT_EQ(atlas.image, "sprites/camo.png");
    EXPECT_EQ(atlas.pixelsPerUnit, 50);
    ASSERT_NE(atlas.find("camo 2"), nullptr);
    EXPECT_EQ(atlas.find("camo 2")->rect, Vec4(64, 0, 64, 32));
    EXPECT_EQ(atlas.find("camo 2")->pivot, Vec2(0, 1));
    EXPECT_EQ(atlas.find("camo 1")->pivot, Vec2(0.5f, 0.5f));
    EXPECT_EQ(atlas.find("camo 3"), nullptr);
    // Leaving out the normals image is allowed and logs nothing, unlike the empty name in the
    // broken cases below.
    EXPECT_EQ(atlas.normals, "");
    EXPECT_EQ(log.str(), "");
    write("sprites/lit.json", R"({"image": "camo.png", "normals": "camo_normals.png",
        "sprites": {}})");
    EXPECT_EQ(loadSpriteAtlas(e, "sprites/lit.json").normals, "sprites/camo_normals.png");

    struct Broken {
        const char* text;
        const char* mentions;
    };
    // Each message must lead to the fault, mostly by the path of the value inside the JSON. The
    // last entry, 1e300, is a valid double but too big for a float, so it must be caught before it
    // is narrowed to infinity.
    const Broken broken[] = {
        {"{not json", "not valid JSON"},
        {R"({"sprites": {}})", "/image"},
        {R"({"image": "a.png", "sprites": {"x": {"rect": [0, 0, -1, 4]}}})", "/sprites/x/rect"},
        {R"({"image": "a.png", "sprites": {"x": {"rect": [0, 0], "pivot": [0, 0]}}})",
         "/sprites/x/rect"},
        {R"({"image": "a.png", "pixelsPerUnit": 0, "sprites": {}})", "/pixelsPerUnit"},
        {R"({"image": "a.png", "normals": 3, "sprites": {}})", "/normals"},
        {R"({"image": "a.png", "normals": "", "sprites": {}})", "/normals"},
        {R"({"image": "a.png", "sprites": {"x": {"rect": [0, 0, 1e300, 4]}}})",
         "sprites/broken.json: /sprites/x/rect/2: number 1e+300 does not fit a float"},
    };
    for (const Broken& b : broken) {
        SCOPED_TRACE(b.text);
        // Emptied for each case, so the count below sees only the lines this load wrote.
        log.str("");
        write("sprites/broken.json", b.text);
        // One bad sprite empties the whole atlas; the caller gets a usable empty value and no
        // exception.
        EXPECT_TRUE(loadSpriteAtlas(e, "sprites/broken.json").sprites.empty());
        std::string text = log.str();
        EXPECT_NE(text.find(b.mentions), std::string::npos) << text;
        // Each warning ends in a newline, so one newline means exactly one warning.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    }
    log.str("");
    EXPECT_TRUE(loadSpriteAtlas(e, "sprites/missing.json").sprites.empty());
    EXPECT_NE(log.str().find("[warning] sprite atlas 'sprites/missing.json' not found"),
              std::string::npos);
}

}  // namespace
