/*
 * Pins down the conventions of the rotation and interpolation helpers: blending along the shorter
 * arc, the order in which Euler angles are applied, the range they are read back in, and the
 * clamping of t. Expected values are worked out by hand or compared as rotations, since a
 * quaternion and its negative mean the same attitude.
 */
#include "engine/math/math.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

void expectVec(Vec3 got, Vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

TEST(Nlerp, HalfwayIsTheHalfRotationOnTheShorterArc) {
    const Quat quarter = glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1));
    const Quat eighth = glm::angleAxis(glm::radians(45.0f), Vec3(0, 0, 1));
    EXPECT_LT(angleBetween(nlerp(identityQuat(), quarter, 0.5f), eighth), 1e-3f);
    // -quarter is the same attitude; the blend must not swing the long way round.
    EXPECT_LT(angleBetween(nlerp(identityQuat(), -quarter, 0.5f), eighth), 1e-3f);
    // The short way from 350 to 10 degrees leads through 0, so the middle is the identity; the
    // long way would give 180.
    const Quat at350 = glm::angleAxis(glm::radians(350.0f), Vec3(0, 0, 1));
    const Quat at10 = glm::angleAxis(glm::radians(10.0f), Vec3(0, 0, 1));
    EXPECT_LT(angleBetween(nlerp(at350, at10, 0.5f), identityQuat()), 1e-3f);
    // A plain blend of two unit quaternions is shorter than 1, so this fails if the result isn't
    // normalised.
    EXPECT_NEAR(glm::length(nlerp(at350, at10, 0.3f)), 1.0f, 1e-6f);
    // t outside [0, 1] is clamped.
    EXPECT_LT(angleBetween(nlerp(identityQuat(), quarter, 2.0f), quarter), 1e-3f);
    EXPECT_LT(angleBetween(nlerp(identityQuat(), quarter, -1.0f), identityQuat()), 1e-3f);
}

TEST(Euler, TurnsAboutZThenXThenY) {
    // (0, 0, 35) is 35 degrees about z.
    expectVec(eulerToQuat({0, 0, 35}) * Vec3(1, 0, 0),
              {std::cos(glm::radians(35.0f)), std::sin(glm::radians(35.0f)), 0});
    // Turning about y before x would give (0, 1, 0) in the first, about x before z (0, 1, 0) in
    // the second.
    expectVec(eulerToQuat({90, 90, 0}) * Vec3(1, 0, 0), {0, 0, -1});
    // About z first, x goes to y; then about x, y goes to z.
    expectVec(eulerToQuat({90, 0, 90}) * Vec3(1, 0, 0), {0, 0, 1});
}

TEST(Euler, RoundTripsIntoZeroTo360) {
    struct Case {
        Vec3 in, out;
    };
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}}, {{-30, 0, 0}, {330, 0, 0}}, {{80, 200, 350}, {80, 200, 350}},
        {{0, -90, 720}, {0, 270, 0}}, {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << ", " << c.in.y << ", " << c.in.z);
        // The comparison doesn't wrap around, so an angle expected as 0 must not come back as
        // 359.999. Inputs outside the range are brought into it: -30 gives 330, -90 gives 270 and
        // 720 gives 0.
        Vec3 e = quatToEuler(eulerToQuat(c.in));
        EXPECT_NEAR(e.x, c.out.x, 1e-3f);
        EXPECT_NEAR(e.y, c.out.y, 1e-3f);
        EXPECT_NEAR(e.z, c.out.z, 1e-3f);
    }
    // Looking straight down the angles are not unique, the rotation is.
    for (Vec3 in : {Vec3(90, 30, 20), Vec3(-90, 10, 45)}) {
        Vec3 e = quatToEuler(eulerToQuat(in));
        EXPECT_LT(angleBetween(eulerToQuat(e), eulerToQuat(in)), 0.05f);
        for (float a : {e.x, e.y, e.z}) {
            EXPECT_GE(a, 0.0f);
            EXPECT_LT(a, 360.0f);
        }
    }
}

TEST(Lerp, ClampsT) {
    EXPECT_EQ(lerp(2.0f, 10.0f, 1.5f), 10.0f);
    EXPECT_EQ(lerp(2.0f, 10.0f, -0.5f), 2.0f);
    // 2 + (10 - 2) * 0.25 = 4. The ends are compared exactly too, so a clamped t has to give the
    // end value itself.
    EXPECT_EQ(lerp(2.0f, 10.0f, 0.25f), 4.0f);
    EXPECT_EQ(lerp(Vec3(0), Vec3(4, 8, -4), 3.0f), Vec3(4, 8, -4));
    EXPECT_EQ(lerp(Vec3(1), Vec3(4, 8, -4), -3.0f), Vec3(1));
}

}  // namespace
