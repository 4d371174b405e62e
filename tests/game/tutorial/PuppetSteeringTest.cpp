#include "game/tutorial/PlayerPuppetController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Orvane::Tutorial::PuppetSteering;

namespace {

struct SteeringRow {
    std::string what;
    engine::Vector3 position, target;
    bool overhead = false, climbing = false;
    float stillBefore = 0;       // seconds the ape already stood still
    float stopDistance = 0.5f;
    // Expected:
    engine::Vector2 move;
    bool jump = false;
    bool face = false;
    float stillAfter = 0;
};

PuppetSteering::Output SteerOnce(PuppetSteering& s, const SteeringRow& row, float tick) {
    s.stopDistance = row.stopDistance;
    s.timeSinceLastMovement = row.stillBefore;
    s.lastPosition = row.position; // the ape has not moved since the last tick
    PuppetSteering::Inputs in;
    in.position = row.position;
    in.target = row.target;
    in.overheadClimbing = row.overhead;
    in.climbing = row.climbing;
    in.tickDuration = tick;
    return s.Step(in);
}

} // namespace

TEST(PuppetSteering, OneTickByCase) {
    const float tick = 1.0f / 60;
    const std::vector<SteeringRow> rows = {
        {"walks along the ground toward the target, no buttons", {0, 0, 0}, {3, 5, 4}, false, false, 0, 0.5f,
         {3 / 7.0711f, 4 / 7.0711f}, false, false, tick},
        {"arrived: stands still facing the target's way", {0, 0, 0}, {0.3f, 0, 0.3f}, false, false, 0.4f, 0.5f,
         {0, 0}, false, true, 0},
        {"stuck long enough: jumps toward the target and the clock restarts", {0, 0, 0}, {0, 0, 2}, false, false,
         0.5f - tick / 2, 0.5f, {0, 1}, true, false, 0},
        {"on a ladder below its target: climbs up", {0, 0, 0}, {0, 3, 1}, false, true, 0, 0.5f, {0, 1}, false, false, tick},
        {"on a ladder above its target: lets go by jumping", {0, 3, 0}, {1, 0, 0}, false, true, 0, 0.5f, {0, 0}, true,
         false, tick},
        {"on a ladder level with its target: holds still", {0, 1, 0}, {2, 1, 0}, false, true, 0, 0.5f, {0, 0}, false,
         false, tick},
        {"hanging overhead: jumps only", {0, 0, 0}, {4, 0, 0}, true, false, 0, 0.5f, {0, 0}, true, false, tick},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PuppetSteering s;
        const auto out = SteerOnce(s, row, tick);
        EXPECT_NEAR(out.input.MoveDirection.x, row.move.x, 1e-3f);
        EXPECT_NEAR(out.input.MoveDirection.y, row.move.y, 1e-3f);
        EXPECT_EQ(out.input.Jump(), row.jump);
        EXPECT_FALSE(out.input.Interact() || out.input.Sprint() || out.input.Drop() || out.input.Exit() || out.input.Item());
        EXPECT_EQ(out.faceTarget, row.face);
        EXPECT_NEAR(s.timeSinceLastMovement, row.stillAfter, 1e-5f);
    }
}

TEST(PuppetSteering, CreepingCountsAsStandingStillAndJumpsOncePerHalfSecond) {
    // 0.01 per tick is no movement: the clock runs, the ape jumps at 0.5 s and starts over.
    PuppetSteering s;
    const float tick = 0.1f;
    std::vector<int> jumps;
    engine::Vector3 at{0, 0, 0};
    s.lastPosition = at;
    for (int i = 0; i < 12; ++i) {
        at.z += 0.01f;
        const auto out = s.Step({at, {0, 0, 10}, false, false, tick});
        if (out.input.Jump()) jumps.push_back(i);
    }
    EXPECT_EQ(jumps, (std::vector<int>{4, 9}));

    // A real step resets the clock.
    s.timeSinceLastMovement = 0.45f;
    s.lastPosition = at;
    at.z += 0.2f;
    EXPECT_FALSE(s.Step({at, {0, 0, 10}, false, false, tick}).input.Jump());
    EXPECT_EQ(s.timeSinceLastMovement, 0);
}

TEST(PuppetSteering, StuckWithNowhereToGoDrawsARandomDirection) {
    // With a stop distance of zero an ape right on its target can still be stuck; it then
    // moves in a random, normalised direction (none when the draw is zero).
    PuppetSteering s;
    s.stopDistance = 0;
    s.timeSinceLastMovement = 1;
    s.randomPair = [] { return engine::Vector2(0.3f, -0.4f); };
    auto out = s.Step({{1, 0, 1}, {1, 0, 1}, false, false, 0.02f});
    // The ape sits exactly on a zero-radius target: it counts as arrived.
    EXPECT_TRUE(out.faceTarget);

    s.stopDistance = -1;
    s.timeSinceLastMovement = 1;
    out = s.Step({{1, 0, 1}, {1, 0, 1}, false, false, 0.02f});
    EXPECT_TRUE(out.randomMove);
    EXPECT_TRUE(out.input.Jump());
    EXPECT_NEAR(out.input.MoveDirection.x, 0.6f, 1e-5f);
    EXPECT_NEAR(out.input.MoveDirection.y, -0.8f, 1e-5f);

    s.randomPair = [] { return engine::Vector2(0, 0); };
    s.timeSinceLastMovement = 1;
    out = s.Step({{1, 0, 1}, {1, 0, 1}, false, false, 0.02f});
    EXPECT_EQ(out.input.MoveDirection.x, 0);
    EXPECT_EQ(out.input.MoveDirection.y, 0);
}
