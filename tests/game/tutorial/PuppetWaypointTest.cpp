/*
 * Drives a puppet along a route of marks and checks how the route controller hands out targets,
 * times the wait and gives up on a stuck puppet. Nothing walks the puppet here, so a test either
 * places it near a mark to count as arrived or lets the clock run until the failsafe warps it. The
 * route borrows the puppet's target while it runs and must return the earlier one when it ends or
 * is stopped. Log lines are compared word for word, so changing a message in the controller breaks
 * these tests.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/tutorial/PlayerPuppetController.h"
#include "game/tutorial/PuppetWaypointController.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Orvane::Tutorial::PlayerPuppetController;
using Orvane::Tutorial::PuppetWaypointController;

namespace {

// A route of marks along x and a puppet on a plain object (no avatar: a warp moves it directly).
class PuppetWaypointTest : public testkit::WorldFixture {
protected:
    PlayerPuppetController* puppet = nullptr;
    PuppetWaypointController* route = nullptr;
    // The target the puppet has before a route starts. Getting it back afterwards is how the tests
    // see that the route cleaned up.
    engine::Transform* home = nullptr;

    // Replaces puppet, route and home with new objects, and may be called several times in one
    // test. It does not remove the old puppet, so callers that build again destroy that first.
    // Marks stand at x = 10, 20 and so on, far enough from the start at the origin not to count as
    // reached.
    void Build(int marks, bool loop) {
        auto* ape = engine::GameObject::Create("Puppet");
        puppet = ape->AddComponent<PlayerPuppetController>();
        route = ape->AddComponent<PuppetWaypointController>();
        route->loopWaypoints = loop;
        home = engine::GameObject::Create("Home")->transform();
        puppet->SetTarget(home);
        for (int i = 0; i < marks; ++i) {
            auto* mark = engine::GameObject::Create("Mark" + std::to_string(i))->transform();
            mark->SetPosition({10.0f * float(i + 1), 0, 0});
            route->waypoints.emplace_back(mark);
        }
        Frame();
    }
    engine::Transform* Mark(int i) { return route->waypoints[size_t(i)].Get(); }
    // Frames of 0.1 s until `done`, at most `bound`; the frames it took.
    int FramesUntil(const std::function<bool()>& done, int bound = 1000) {
        // The condition is tested before each frame, so 0 means it already held. It is tested once
        // more after the last frame, which returns the bound itself; -1 means it never came true.
        for (int i = 0; i < bound; ++i) {
            if (done()) return i;
            Frame(0.1f);
        }
        return done() ? bound : -1;
    }
};

} // namespace

TEST_F(PuppetWaypointTest, AStuckPuppetIsWarpedOnceAtTheTimeoutAndTheRouteGoesOn) {
    struct Row {
        float timeout;
        bool failsafe;
        int framesToWarp; // -1: never within the bound
    };
    // At 0.1 s a frame, 6 s takes 60 frames and 2.5 s takes 25. A timeout of 0 is raised to 0.1 s
    // and so still waits one frame.
    for (const Row& row : {Row{6, true, 60}, Row{2.5f, true, 25}, Row{0, true, 1}, Row{6, false, -1}}) {
        SCOPED_TRACE("timeout " + std::to_string(row.timeout) + (row.failsafe ? "" : " without failsafe"));
        log.Clear();
        Build(2, false);
        route->enableWarpFailsafe = row.failsafe;
        route->SetWaypointTimeout(row.timeout);
        route->StartWaypointNavigation();
        ASSERT_TRUE(route->IsRunning());
        EXPECT_EQ(puppet->TargetTransform.Get(), Mark(0));
        // 200 frames are 20 s, more than three times the longest timeout, so a -1 in the row
        // without the failsafe is no accident of a short wait.
        const int frames = FramesUntil([&] { return route->CurrentWaypointIndex() == 1; }, 200);
        // A timeout below 0.1 s is taken as 0.1 s.
        EXPECT_NEAR(route->waypointTimeout, std::max(0.1f, row.timeout), 1e-6f);
        if (row.framesToWarp < 0) {
            EXPECT_EQ(frames, -1) << "without the failsafe a stuck puppet waits for ever";
            EXPECT_EQ(route->GetTimeRemainingAtCurrentWaypoint(), std::numeric_limits<float>::max());
        } else {
            // One frame either way is allowed, because summed steps of 0.1 s can land just short
            // of or just past the timeout.
            EXPECT_NEAR(frames, row.framesToWarp, 1);
            EXPECT_EQ(puppet->transform()->position(), Mark(0)->position());
            EXPECT_TRUE(log.Contains(engine::LogType::Warning, "[PuppetWaypointController] Direct warped to waypoint 0 (Mark0)"));
            EXPECT_TRUE(log.Contains(engine::LogType::Log, "[PuppetWaypointController] warped to waypoint 0: Mark0"));
            // The next mark is targeted after the check interval, and its clock starts afresh
            // (the shortest timeout has warped there too by then).
            Frames(3, 0.1f);
            if (row.timeout >= 1) {
                EXPECT_EQ(puppet->TargetTransform.Get(), Mark(1));
                // Three frames of 0.1 s have passed since the warp. A clock carried over from the
                // first mark would show at least 2.5 s here.
                EXPECT_LT(route->GetTimeAtCurrentWaypoint(), 0.35f);
            }
        }
        route->StopWaypointNavigation();
        // Destroyed before the next row builds its own puppet, with a frame in between for the
        // removal to take effect.
        engine::Object::Destroy(puppet->gameObject());
        Frame();
    }
}

TEST_F(PuppetWaypointTest, RoutesEndOrLoopAndGiveThePuppetBackItsTarget) {
    // Without looping: each mark reached in turn, then the route stops and the old target is back.
    Build(2, false);
    route->StartWaypointNavigation();
    for (int i = 0; i < 2; ++i) {
        ASSERT_GE(FramesUntil([&] { return puppet->TargetTransform.Get() == Mark(i); }, 20), 0);
        // Half a unit beside the mark, not on it: arrival is judged by distance, so the puppet
        // need not hit the point exactly.
        puppet->transform()->SetPosition(Mark(i)->position() + engine::Vector3(0.5f, 0, 0));
    }
    ASSERT_GE(FramesUntil([&] { return !route->IsRunning(); }, 20), 0);
    EXPECT_EQ(puppet->TargetTransform.Get(), home);
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "[PuppetWaypointController] reached waypoint 1: Mark1"));
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "[PuppetWaypointController] Reached end of waypoints, stopping navigation"));
    engine::Object::Destroy(puppet->gameObject());
    Frame();

    // Looping: after the last mark the route starts again at the first and never ends by itself.
    log.Clear();
    Build(2, true);
    route->StartWaypointNavigation();
    // Two laps, because the target returning to the first mark in the second lap is what proves
    // the wrap-around.
    for (int lap = 0; lap < 2; ++lap)
        for (int i = 0; i < 2; ++i) {
            ASSERT_GE(FramesUntil([&] { return puppet->TargetTransform.Get() == Mark(i); }, 20), 0);
            puppet->transform()->SetPosition(Mark(i)->position());
        }
    EXPECT_TRUE(route->IsRunning());
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "[PuppetWaypointController] Looping back to waypoint 0"));
    route->StopWaypointNavigation();
    EXPECT_FALSE(route->IsRunning());
    EXPECT_EQ(puppet->TargetTransform.Get(), home);
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "[PuppetWaypointController] Stopped waypoint navigation"));
}

TEST_F(PuppetWaypointTest, StartingTwiceOnlyWarnsAndABadRouteDoesNotStart) {
    Build(1, true);
    route->StartWaypointNavigation();
    route->StartWaypointNavigation();
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "[PuppetWaypointController] Waypoint navigation is already running"));
    // The refused second start leaves the running route as it was, still at its first mark.
    EXPECT_EQ(route->CurrentWaypointIndex(), 0);
    // Emptying the list also stops a running route, which would otherwise be left with an index
    // into nothing.
    route->ClearWaypoints();
    EXPECT_FALSE(route->IsRunning());

    log.Clear();
    route->StartWaypointNavigation();
    EXPECT_FALSE(route->IsRunning());
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "[PuppetWaypointController] No waypoints assigned"));
    EXPECT_TRUE(log.Contains(engine::LogType::Error,
                             "[PuppetWaypointController] Cannot start waypoint navigation - setup validation failed"));

    // The list is no longer empty, so this gets past the check above and reaches the one that
    // looks at the single entries.
    route->waypoints.emplace_back(nullptr);
    log.Clear();
    route->StartWaypointNavigation();
    EXPECT_FALSE(route->IsRunning());
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "[PuppetWaypointController] Waypoint at index 0 is null"));

    // Without debug lines only the errors are written.
    route->showDebugInfo = false;
    route->waypoints = {home};
    log.Clear();
    route->StartWaypointNavigation();
    EXPECT_TRUE(route->IsRunning());
    EXPECT_EQ(log.Count(engine::LogType::Log), 0u);
}
