// The conduit cable's rope: stepping maths, collisions with a box, the nearest point, the middle
// pose, and break detection against a box wall.
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/LineRenderer.h"
#include "game/stations/conduits/RopeSimulation.h"
#include "game/stations/conduits/WireBreakProbe.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Vector3;
using Orvane::Stations::RopeSettings;
using Orvane::Stations::RopeSimulation;
using Orvane::Stations::WireBreakProbe;
using Orvane::Stations::WireBreakSettings;

namespace {

// Fixture for the rope and wire-break tests. GoogleTest builds a new one for each test, so boxes
// placed by one test are not there for the next, but cases looped over inside a single test share
// one world and must remove what they add. The line made here is what the tests hand to Step and
// Check.
class Rope : public testkit::WorldFixture {
protected:
    Rope() {
        engine::physics::PhysicsWorld::Get(world);
        line = engine::GameObject::Create("Line")->AddComponent<engine::render::LineRenderer>();
        line->widthCurve = engine::AnimationCurve::Constant(0, 1, 0.05f);
    }
    // The size is the full extent, centred on the position: height 1 at y 0 puts the top at y 0.5.
    // Nothing is synced here, so the wall tests call SyncTransforms themselves before probing.
    engine::physics::BoxCollider* Box(const std::string& name, Vector3 at, Vector3 size, bool trigger = false) {
        auto* go = engine::GameObject::Create(name);
        go->transform()->SetPosition(at);
        auto* c = go->AddComponent<engine::physics::BoxCollider>();
        c->SetSize(size);
        c->SetIsTrigger(trigger);
        return c;
    }
    // Both ends are included, so n points make n - 1 equal gaps: 40 points over 8 m lie 8/39,
    // about 0.205, apart. n must be at least 2, as n = 1 would divide zero by zero.
    static std::vector<Vector3> Straight(Vector3 a, Vector3 b, int n) {
        std::vector<Vector3> out;
        for (int i = 0; i < n; ++i) out.push_back(Vector3::LerpUnclamped(a, b, float(i) / float(n - 1)));
        return out;
    }
    engine::render::LineRenderer* line = nullptr;
};

TEST_F(Rope, TwoNodesStayStraightAndFortyHangBetweenPinnedEnds) {
    const Vector3 s{0, 1, 0}, e{4, 1, 0};
    RopeSimulation straight(2);
    straight.LayStraight(s, e);
    RopeSimulation hanging(40);
    hanging.LayStraight(s, e);
    // An inverse mass of 0 marks a pinned node that the solver cannot move; only the two ends have
    // it.
    EXPECT_EQ(hanging.InverseMass(0), 0);
    EXPECT_EQ(hanging.InverseMass(39), 0);
    EXPECT_EQ(hanging.InverseMass(20), 1);
    EXPECT_FLOAT_EQ(hanging.Gravity().y, -1.0f) << "gravity spread over the iterations";
    // A segment 20 % longer than the straight span leaves slack to sag.
    const float rest = 1.2f * Vector3::Distance(s, e) / 39.0f;
    // 300 steps of 0.02 s are 6 s of simulated time. The two-node rope gets a rest length of 4.8
    // for a span of 4, but both its nodes are pinned, so the slack has nowhere to go and it stays
    // straight.
    for (int i = 0; i < 300; ++i) {
        straight.Step(0.02f, s, e, 1.2f * 4.0f, false, line);
        hanging.Step(0.02f, s, e, rest, false, line);
    }
    ASSERT_EQ(straight.Nodes().size(), 2u);
    EXPECT_EQ(straight.Nodes()[0], s);
    EXPECT_EQ(straight.Nodes()[1], e);
    ASSERT_EQ(hanging.Nodes().size(), 40u);
    EXPECT_EQ(hanging.Nodes().front(), s);
    EXPECT_EQ(hanging.Nodes().back(), e);
    EXPECT_LT(hanging.Nodes()[20].y, 0.5f) << "the middle sags";
    // Ends are left out: they stay at exactly y 1, which the strict comparison would reject.
    for (int i = 1; i < 39; ++i) {
        EXPECT_LT(hanging.Nodes()[static_cast<size_t>(i)].y, 1.0f) << i;
        EXPECT_LE(hanging.Velocity(i).magnitude(), 0.95f + 1e-4f) << "capped, then damped";
    }
}

TEST_F(Rope, CollisionsHoldTheRopeOnABoxThatItWouldOtherwiseSinkInto) {
    Box("Table", {2, 0, 0}, {6, 1, 2}); // top at y 0.5
    const Vector3 s{0, 1, 0}, e{4, 1, 0};
    RopeSettings settings;
    settings.environmentLayerMask = engine::physics::Physics::AllLayers;
    // The run without collisions is the control: it shows that this much slack really carries the
    // rope below y 0.3, so staying above 0.5 in the other run is due to the collisions.
    for (bool collide : {false, true}) {
        SCOPED_TRACE(collide ? "colliding" : "passing through");
        RopeSimulation rope(40, settings);
        rope.LayStraight(s, e);
        // 6 m of cable over a 4 m span, split over the 39 segments between 40 nodes: about 0.154
        // each.
        const float rest = 1.5f * 4.0f / 39.0f;
        for (int i = 0; i < 300; ++i) rope.Step(0.02f, s, e, rest, collide, line);
        float lowest = 10;
        for (const Vector3& p : rope.Nodes()) lowest = std::min(lowest, p.y);
        if (collide)
            EXPECT_GT(lowest, 0.5f);
        else
            EXPECT_LT(lowest, 0.3f);
    }
}

// A still rope sleeps; a moved end wakes it at once, and its support taken away wakes it at a
// probe step, so it follows both as if it had never slept.
TEST_F(Rope, AStillRopeSleepsAndWakesWhenAnEndOrTheEnvironmentMovesIt) {
    RopeSettings settings;
    settings.environmentLayerMask = engine::physics::Physics::AllLayers;
    const Vector3 s{0, 1, 0}, e{4, 1, 0};
    const float rest = 1.2f * 4.0f / 39.0f;
    RopeSimulation rope(40, settings);
    rope.LayStraight(s, e);
    auto lowest = [&] {
        float y = 10;
        for (const Vector3& p : rope.Nodes()) y = std::min(y, p.y);
        return y;
    };
    // Gives up silently after 3000 steps, 60 simulated seconds, so callers assert IsSleeping
    // afterwards. It takes no step at all on a rope that is already asleep, which is why the moved
    // end below is first fed through a Step of its own.
    auto settle = [&](Vector3 end) {
        for (int i = 0; i < 3000 && !rope.IsSleeping(); ++i) rope.Step(0.02f, s, end, rest, true, line);
    };
    settle(e);
    ASSERT_TRUE(rope.IsSleeping()) << "hanging still between fixed ends";

    // The far end moves sideways: the rope wakes on that step and swings after it.
    const Vector3 moved{4, 1, 1};
    rope.Step(0.02f, s, moved, rest, true, line);
    EXPECT_FALSE(rope.IsSleeping());
    settle(moved);
    ASSERT_TRUE(rope.IsSleeping());
    EXPECT_EQ(rope.Nodes().back(), moved);
    // The ends are at z 0 and 1, and node 20 of 0 to 39 sits at 20/39, about 0.51 of the way,
    // hence the tolerance around 0.5.
    EXPECT_NEAR(rope.Nodes()[20].z, 0.5f, 0.05f);

    // A table under it, the rope laid on it anew; then the table goes: a probe step notices.
    auto* table = Box("Table", {2, -0.4f, 1}, {6, 1, 4}); // top at y 0.1
    rope.LayStraight(s, moved);
    settle(moved);
    ASSERT_TRUE(rope.IsSleeping());
    ASSERT_GT(lowest(), 0.1f);
    // Both ends stay where they were, so no end movement can wake the rope; only a probe step can
    // find the support gone.
    table->transform()->SetPosition({2, -50, 0});
    engine::physics::Physics::SyncTransforms();
    // Twenty probe intervals leave the rope time to fall after the probe that notices. Ending
    // below y 0 proves that the table, with its top at 0.1, had been holding it.
    for (int i = 0; i < 20 * RopeSimulation::kSleepProbeSteps; ++i) rope.Step(0.02f, s, moved, rest, true, line);
    EXPECT_LT(lowest(), 0.0f);
}

// Ends on resting bodies jitter by a fraction of a millimetre; a rope between them sleeps, while
// one whose end creeps away still follows it to within the sleep threshold at every step.
TEST_F(Rope, JitteringEndsLetTheRopeSleepAndACreepingEndIsFollowed) {
    const Vector3 s{0, 1, 0}, e{4, 1, 0};
    const float rest = 1.2f * 4.0f / 39.0f;
    struct Case {
        const char* label;
        Vector3 perStep; // the end's move each step; jitter flips its sign every step
        bool jitter;
        bool sleeps;
    } cases[] = {
        {"jittering", {0, 4e-4f, 3e-4f}, true, true},
        {"creeping", {0, 0, 4e-4f}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RopeSimulation rope(40);
        rope.LayStraight(s, e);
        for (int i = 0; i < 600; ++i) rope.Step(0.02f, s, e, rest, false, line);
        ASSERT_TRUE(rope.IsSleeping());
        // Baseline taken once asleep, so the steps spent settling are not counted.
        const long before = rope.SolvedSteps();
        Vector3 end = e;
        const int steps = 20 * RopeSimulation::kSleepProbeSteps;
        for (int i = 0; i < steps; ++i) {
            // Jitter is always measured from e, so it never adds up: even steps are 0.5 mm off
            // (0.4 and 0.3 mm on two axes), odd steps are back at e. Creep builds on the previous
            // end, 0.4 mm further each step, so it must pass any fixed threshold in time.
            end = c.jitter ? (i % 2 ? e : e + c.perStep) : end + c.perStep;
            rope.Step(0.02f, s, end, rest, false, line);
            // A sleeping rope may leave its last node behind the given end, but by no more than
            // the sleep threshold plus float error.
            EXPECT_LE(Vector3::Distance(rope.Nodes().back(), end), RopeSimulation::kSleepMotion + 1e-5f) << i;
        }
        const long solved = rope.SolvedSteps() - before;
        if (c.sleeps) {
            EXPECT_TRUE(rope.IsSleeping());
            // One solved step per probe interval gives 20; the extra one allows for the probe
            // count being partway through an interval when the loop starts.
            EXPECT_LE(solved, steps / RopeSimulation::kSleepProbeSteps + 1);
        } else {
            EXPECT_GT(solved, steps / 2) << "woken again each time the end has gone past the threshold";
        }
    }
}

// Collisions look at the rope's bounds first: a cable in open air checks no node, one that
// reaches a box checks its nodes and rests on it.
TEST_F(Rope, OnlyARopeThatReachesSomethingChecksItsNodes) {
    Box("Table", {2, 0, 0}, {6, 1, 2}); // top at y 0.5
    RopeSettings settings;
    settings.environmentLayerMask = engine::physics::Physics::AllLayers;
    struct Case {
        const char* label;
        float height; // of both ends
        bool checks;
    } cases[] = {{"well above the table", 3.0f, false}, {"just above it", 1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Vector3 s{0, c.height, 0}, e{4, c.height, 0};
        RopeSimulation rope(40, settings);
        rope.LayStraight(s, e);
        // Without stretching, 6 m of cable over a 4 m span can hang at most √(3² - 2²), about
        // 2.24, below its ends. From height 3 it stays above 0.76, clear of the table top at 0.5;
        // from height 1 it would sink well past it.
        for (int i = 0; i < 300; ++i) rope.Step(0.02f, s, e, 1.5f * 4.0f / 39.0f, true, line);
        float lowest = 10;
        for (const Vector3& p : rope.Nodes()) lowest = std::min(lowest, p.y);
        // Only whether any node was checked matters, not how often; the count is printed on
        // failure.
        EXPECT_EQ(rope.CollisionChecks() > 0, c.checks) << rope.CollisionChecks();
        EXPECT_GT(lowest, 0.5f) << "never through the table";
    }
}

TEST_F(Rope, NearestPointAndNodeCountChanges) {
    RopeSimulation rope(8);
    // Shrinks from 8 nodes to 3 before laying, so the nodes land at x 0, 1 and 2.
    rope.SetNodeCount(3, {});
    rope.LayStraight({0, 0, 0}, {2, 0, 0});
    struct Case {
        Vector3 p, expected;
    } cases[] = {{{0.5f, 1, 0}, {0.5f, 0, 0}}, {{-3, 0, 0}, {0, 0, 0}}, {{5, 2, 0}, {2, 0, 0}}, {{1, -1, 0}, {1, 0, 0}}};
    // The nearest point lies on the segments, not just at nodes: {0.5, 1, 0} gives x 0.5, between
    // two nodes. Points beyond either end clamp to that end node.
    for (const auto& c : cases) EXPECT_EQ(rope.NearestPoint(c.p), c.expected);
    rope.SetNodeCount(5, {7, 7, 7});
    ASSERT_EQ(rope.Nodes().size(), 5u);
    EXPECT_EQ(rope.Nodes()[2], (Vector3{2, 0, 0})) << "existing nodes stay";
    EXPECT_EQ(rope.Nodes()[4], (Vector3{7, 7, 7})) << "new ones start at the given point";
    // A single node has no segment to project on, so the node itself is the answer for any query.
    rope.SetNodeCount(1, {});
    EXPECT_EQ(rope.NearestPoint({9, 9, 9}), (Vector3{0, 0, 0}));
}

// With an odd count the middle is a point, and its direction is that of the segment arriving
// there: x here, though the next segment turns to y. With an even count it is the midpoint of the
// two central points, {1, 0, 0} and {1, 2, 0}, and the direction between them, normalised.
TEST(WireMiddle, OddAndEvenPointCounts) {
    const std::vector<Vector3> odd{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}};
    const std::vector<Vector3> even{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 2, 0}};
    const auto o = Orvane::Stations::GetWireMiddlePose(odd);
    EXPECT_EQ(o.position, (Vector3{1, 0, 0}));
    EXPECT_EQ(o.direction, (Vector3{1, 0, 0}));
    const auto e = Orvane::Stations::GetWireMiddlePose(even);
    EXPECT_EQ(e.position, (Vector3{1, 1, 0}));
    EXPECT_EQ(e.direction, (Vector3{0, 1, 0}));
}

// The walls are 0.5 thick. At x 0.6 one covers 0.35 to 0.85, and at 7.5 one covers 7.25 to 7.75,
// so each lies wholly within a metre of an end of the 8 m cable.
TEST_F(Rope, ACableDrawnAcrossABoxWallBreaksUnlessNearAnEndIgnoredOrATrigger) {
    struct Case {
        const char* label;
        float wallX;
        bool trigger, ignored;
        int breaks;
    } cases[] = {
        {"across the middle", 4, false, false, 1},
        {"within a metre of the start", 0.6f, false, false, 0},
        {"within a metre of the end", 7.5f, false, false, 0},
        {"a trigger", 4, true, false, 0},
        {"an ignored collider", 4, false, true, 0},
    };
    const Vector3 s{0, 0, 0}, e{8, 0, 0};
    const auto points = Straight(s, e, 40);
    WireBreakSettings settings;
    settings.environmentLayerMask = engine::physics::Physics::AllLayers;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto* wall = Box("Wall", {c.wallX, 0, 0}, {0.5f, 3, 3}, c.trigger);
        // Brings the new wall's placement into the physics scene before the probe queries it.
        engine::physics::Physics::SyncTransforms();
        std::vector<engine::physics::Collider*> ignore;
        if (c.ignored) ignore.push_back(wall);
        // A new probe for each case, so nothing it may remember from one wall reaches the next.
        WireBreakProbe probe;
        std::vector<std::string> seen;
        const int n = probe.Check(points, s, e, Vector3::up, Vector3::forward, line, 40, settings, ignore,
                                  [&](engine::physics::Collider* hit, Vector3) { seen.push_back(hit->name()); });
        EXPECT_EQ(n, c.breaks);
        // The returned count and the number of callbacks must agree.
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.breaks));
        // Destroyed at once, because the next case runs in the same world and would otherwise meet
        // this wall too.
        engine::Object::DestroyImmediate(wall->gameObject());
    }
}

// The cable runs along y 0, z 0, while the post covers 0.05 to 0.15 on both axes, so the centre
// line misses it.
TEST_F(Rope, TwoWallsBreakOncePerSegmentAndAPostBesideTheCableDoesNot) {
    Box("WallA", {3, 0, 0}, {0.5f, 3, 3});
    Box("WallB", {5, 0, 0}, {0.5f, 3, 3});
    // Only one side ray reaches this thin post: the cable brushes past it.
    Box("Post", {6.2f, 0.1f, 0.1f}, {0.1f, 0.1f, 0.1f});
    engine::physics::Physics::SyncTransforms();
    const Vector3 s{0, 0, 0}, e{8, 0, 0};
    WireBreakSettings settings;
    settings.environmentLayerMask = engine::physics::Physics::AllLayers;
    WireBreakProbe probe;
    std::vector<std::string> seen;
    probe.Check(Straight(s, e, 40), s, e, Vector3::up, Vector3::forward, line, 40, settings, {},
                [&](engine::physics::Collider* hit, Vector3) { seen.push_back(hit->name()); });
    // The exact list checks three things: the post is absent, the walls come in order from start
    // to end, and each appears once although 0.5 of thickness spans more than two of the 0.205
    // gaps between points.
    EXPECT_EQ(seen, (std::vector<std::string>{"WallA", "WallB"}));
}

} // namespace
