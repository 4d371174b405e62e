#pragma once
// A cable as a chain of point masses, stepped by position-based dynamics: gravity, then a few
// rounds of segment-length constraints and environment collisions, both ends pinned to the
// points the owner gives each step. Each peer runs its own copy from replicated end points, so
// nothing here is networked. Every array is allocated once for `capacity` nodes; a step
// allocates nothing. Conduit wires use all nodes; the hose uses a varying leading part.
//
// A rope whose ends stay put and whose nodes have stopped moving falls asleep: its steps then
// cost nothing but for one probe step every kSleepProbeSteps, which wakes it when something in
// the environment moved it. Moving an end (by more than kSleepMotion from where it was when the
// rope began to keep still), a new rest length, LayStraight or a new node count wake it at
// once; an end that only jitters, as a plug resting on a body does, lets it sleep, and so does
// a probe step that finds the rope only settling a little further. The ship's
// cables hang still most of a match, and their collision checks were most of a frame's cost.
// Collisions test the rope's bounds first, so a rope clear of everything checks no node.
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"

#include <array>
#include <span>
#include <vector>

namespace engine::render {
class LineRenderer;
}

namespace Orvane::Stations {

struct RopeSettings {
    float gravityStrength = 10;
    int numIterations = 10;
    float velocityDampen = 0.95f;
    float stiffness = 0.8f;
    float velocityMax = 1;
    int environmentLayerMask = 0;
};

class RopeSimulation {
public:
    // Inverse mass 1 for every node but the first and the last of the capacity.
    explicit RopeSimulation(int capacity, RopeSettings settings = {});

    int Capacity() const { return static_cast<int>(current.size()); }
    int NodeCount() const { return nodeCount; }
    const RopeSettings& Settings() const { return settings; }
    engine::Vector3 Gravity() const { return gravity; }
    bool IsSleeping() const { return sleeping; }
    // Steps that ran the solver (a sleeping rope's skipped steps do not count).
    long SolvedSteps() const { return solvedSteps; }
    // Node checks against the environment so far.
    long CollisionChecks() const { return collisionChecks; }

    // Largest node move, in metres, from where the rope was when it began to keep still that
    // still counts as keeping still (a rope resting on something jitters by a fraction of it).
    static constexpr float kSleepMotion = 2e-3f;
    // Largest node move of a single probe step that leaves a sleeping rope asleep: a rope that
    // is still settling creeps by less, while one whose support went away falls by more.
    static constexpr float kProbeMotion = kSleepMotion / 8;
    // Still steps in a row before the rope falls asleep.
    static constexpr int kStillStepsToSleep = 30;
    // A sleeping rope steps once in this many steps, to notice the environment moving it.
    static constexpr int kSleepProbeSteps = 30;
    // Nodes in use, from the start end.
    std::span<const engine::Vector3> Nodes() const { return {current.data(), static_cast<size_t>(nodeCount)}; }

    // Resizes the part in use (clamped to 1..capacity); added nodes rest at `at`.
    void SetNodeCount(int count, engine::Vector3 at);
    // Every node in use on the straight line from `start` to `end`, at rest.
    void LayStraight(engine::Vector3 start, engine::Vector3 end);
    // One step of `dt` seconds with segments of rest length `rest`. Collisions need the line's
    // width curve for the node radii (none: no collisions).
    void Step(float dt, engine::Vector3 start, engine::Vector3 end, float rest, bool collide,
              const engine::render::LineRenderer* widths);
    // The point of the rope nearest to `point`: the zero vector without nodes, the node with one;
    // on ties the earlier segment wins.
    engine::Vector3 NearestPoint(engine::Vector3 point) const;
    static engine::Vector3 NearestPointOnSegment(engine::Vector3 a, engine::Vector3 b, engine::Vector3 point);

    // For the tests of the stepping maths.
    engine::Vector3 Velocity(int i) const { return velocities.at(static_cast<size_t>(i)); }
    float InverseMass(int i) const { return inverseMasses.at(static_cast<size_t>(i)); }

private:
    void ApplyDistanceConstraints(float rest);
    void ApplyCollisionConstraints(float largestRadius);
    bool EndsNear(engine::Vector3 start, engine::Vector3 end, float rest) const;
    void Wake();

    RopeSettings settings;
    engine::Vector3 gravity;
    std::vector<engine::Vector3> current, previous, velocities, stillAnchor, probeStart;
    std::vector<float> inverseMasses, radii;
    std::array<engine::physics::RaycastHit, 4> nodeRaycastHits{};
    int nodeCount = 0;
    bool sleeping = false;
    int stillSteps = 0;
    int stepsSinceProbe = 0;
    long solvedSteps = 0;
    long collisionChecks = 0;
    // The ends and rest length when the rope began to keep still.
    bool hasStillEnds = false;
    engine::Vector3 stillStart, stillEnd;
    float stillRest = 0;
};

} // namespace Orvane::Stations
