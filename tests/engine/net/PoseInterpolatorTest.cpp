// Remote smoothing: poses drawn between the ones received, on a clock the test moves.
#include "engine/net/PoseInterpolator.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::net;

namespace {

// One pose as it arrives. The poses are pushed in list order, and a time may be earlier than the
// one before it, as in the late pose case.
struct Received {
    double time;
    float x;
    float yaw;
};

// The poses to push, the moment to draw, and the position and yaw expected then.
struct Case {
    const char* what;
    std::vector<Received> poses;
    double drawnAt;
    float x;   // position drawn along x
    float yaw; // degrees
};

} // namespace

TEST(PoseInterpolator, DrawsBetweenTheReceivedPosesADelayBehind) {
    // Delay 0.05 s; poses every 1/30 s as the relay sends them.
    const double s = 1.0 / 30.0;
    // The drawn moment less the 0.05 delay gives the pose time: 0.05 + 1.5 s looks up 1.5 s,
    // midway between x 1 and 2, so 1.5 and 45 degrees. After a rest the move is spread over the
    // last 0.05 before the new pose: 3.025 looks up 2.975, halfway from 2.95 to 3.0, so 0.5.
    const std::vector<Case> cases = {
        {"before the second pose is due: the first", {{0, 0, 0}, {s, 1, 30}}, 0.05, 0, 0},
        {"halfway between two poses", {{0, 0, 0}, {s, 1, 30}, {2 * s, 2, 60}}, 0.05 + s * 1.5, 1.5f, 45},
        {"a quarter of the way", {{0, 0, 0}, {s, 1, 30}, {2 * s, 2, 60}}, 0.05 + s * 0.25, 0.25f, 7.5f},
        {"past the newest pose: it stays there", {{0, 0, 0}, {s, 1, 30}}, 5.0, 1, 30},
        {"a jump beyond the snap distance is drawn at once", {{0, 0, 0}, {s, 0.5f, 0}, {2 * s, 100, 0}}, 2 * s, 100, 0},
        {"a late pose counts from the newest", {{0, 0, 0}, {s, 1, 0}, {s * 0.5, 2, 0}}, 0.05 + s, 2, 0},
        {"after a rest the move starts from the rest", {{0, 0, 0}, {3.0, 1, 0}}, 3.0 + 0.025, 0.5f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The second argument is the snap distance: the step from 0.5 to 100 exceeds 4 and skips
        // the delay, while steps of 1 are smoothed.
        PoseInterpolator smoothing(0.05, 4.0f);
        for (const auto& p : c.poses) smoothing.Push(p.time, Vector3(p.x, 0, 0), Quaternion::Euler(0, p.yaw, 0));
        Vector3 position;
        Quaternion rotation;
        ASSERT_TRUE(smoothing.Sample(c.drawnAt, position, rotation));
        EXPECT_NEAR(position.x, c.x, 1e-3f);
        EXPECT_NEAR(Quaternion::Angle(rotation, Quaternion::Euler(0, c.yaw, 0)), 0.0f, 0.1f);
    }
}

TEST(PoseInterpolator, NothingBeforeAPoseAndAResetDrawsTheNextAsItIs) {
    PoseInterpolator smoothing(0.05);
    Vector3 position(7, 7, 7);
    Quaternion rotation;
    // With no pose yet, Sample returns false and leaves the caller's position as it was.
    EXPECT_FALSE(smoothing.Sample(1.0, position, rotation));
    EXPECT_EQ(position, Vector3(7, 7, 7));
    smoothing.Push(0, Vector3(0, 0, 0), Quaternion::identity);
    // Without the reset, drawing at 0.02 would still lie before the second pose and not give x 3.
    smoothing.Reset();
    smoothing.Push(0.01, Vector3(3, 0, 0), Quaternion::identity);
    ASSERT_TRUE(smoothing.Sample(0.02, position, rotation));
    EXPECT_EQ(position, Vector3(3, 0, 0));
    // More poses than it keeps: the oldest go, drawing still follows the newest ones.
    for (int i = 0; i < 20; ++i) smoothing.Push(1.0 + i * 0.01, Vector3(static_cast<float>(i) * 0.1f, 0, 0), Quaternion::identity);
    // Less the delay this is 1.185, midway between pose 18 at x 1.8 and pose 19 at x 1.9.
    ASSERT_TRUE(smoothing.Sample(1.0 + 18.5 * 0.01 + 0.05, position, rotation));
    EXPECT_NEAR(position.x, 1.85f, 1e-3f);
}
