/*
 * Checks how pointer events become touches a frame can read. pointerDown, pointerMove and
 * pointerUp only note what happened; sample() is called once a frame and turns it into the
 * touches, phases and back key state seen until the next sample().
 */
#include "engine/input/input.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {
std::vector<TouchPhase> phases(const Input& in) {
    std::vector<TouchPhase> out;
    for (const Touch& t : in.touches()) out.push_back(t.phase);
    return out;
}
using P = std::vector<TouchPhase>;
}  // namespace

TEST(Input, ATouchBeginsInOneFrameAndIsHeldAfter) {
    Input in;
    in.pointerDown(1, {10, 20});
    in.sample();
    EXPECT_EQ(phases(in), P{TouchPhase::Began});
    in.sample();
    EXPECT_EQ(phases(in), P{TouchPhase::Stationary});
    in.pointerMove(1, {15, 20});
    in.sample();
    EXPECT_EQ(phases(in), P{TouchPhase::Moved});
    EXPECT_EQ(in.touches()[0].position, Vec2(15, 20));
    // The finger lifts at a new position, yet the frame reports Ended and not Moved. The touch
    // stays listed for that one frame and is gone in the next.
    in.pointerUp(1, {15, 25});
    in.sample();
    EXPECT_EQ(phases(in), P{TouchPhase::Ended});
    in.sample();
    EXPECT_TRUE(in.touches().empty());
}

TEST(Input, DownAndUpBetweenTwoFramesStillBeginsFirst) {
    Input in;
    in.pointerDown(1, {1, 1});
    in.pointerUp(1, {1, 1});
    in.sample();
    EXPECT_EQ(phases(in), P{TouchPhase::Began});
    // The lift was held back for this frame, so a quick tap is never lost or seen without its
    // beginning.
    in.sample();
    EXPECT_EQ(phases(in), P{TouchPhase::Ended});
}

TEST(Input, MultiTouchSwitch) {
    Input in;
    in.pointerDown(1, {1, 1});
    in.pointerDown(2, {2, 2});
    in.sample();
    EXPECT_EQ(in.touchCount(), 2);
    in.setMultiTouchEnabled(false);
    in.sample();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].id, 1) << "the first finger down";
    // The lifted finger still takes this frame with its Ended phase, so the second one appears a
    // frame later.
    in.pointerUp(1, {1, 1});
    in.sample();
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    in.sample();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].id, 2) << "the next finger once the first lifted";
}

TEST(Input, BackKeyIsDownForOneFrameAndTheAccelerometerHolds) {
    Input in;
    EXPECT_EQ(in.acceleration(), Vec3(0, -1, 0)) << "a phone at rest reads gravity";
    in.pressBack();
    in.setAcceleration({0, 3, 0});
    in.sample();
    EXPECT_TRUE(in.backKeyDown());
    in.sample();
    EXPECT_FALSE(in.backKeyDown());
    EXPECT_EQ(in.acceleration(), Vec3(0, 3, 0));
}
