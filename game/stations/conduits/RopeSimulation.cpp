/*
 * Simulates a rope as a row of points by correcting positions and deriving speed from the result.
 * Step moves the inner nodes by their velocity, repeatedly restores segment lengths and pushes
 * nodes out of colliders, then turns the net movement into the next velocity. The two end nodes
 * are set by the caller on each solved step. A rope that stays near its anchor shape long enough
 * falls asleep and is solved only now and then as a probe, until its ends or its nodes move too
 * far.
 */
#include "game/stations/conduits/RopeSimulation.h"

#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Stations {

using engine::Vector3;

namespace {
// The unit vector of `v`, zero for (almost) no length.
Vector3 Direction(Vector3 v) {
    const float length = v.magnitude();
    return length > 1e-5f ? v / length : Vector3::zero;
}
} // namespace

RopeSimulation::RopeSimulation(int capacity, RopeSettings settings_) : settings(settings_) {
    // At least one node, so that front() and back() below exist.
    capacity = std::max(capacity, 1);
    const int iterations = std::max(settings.numIterations, 1);
    // Split by the iteration count: a strength of 10 with 10 iterations gives -1. Step adds it
    // once per step.
    gravity = Vector3(0, -settings.gravityStrength / static_cast<float>(iterations), 0);
    current.assign(static_cast<size_t>(capacity), Vector3::zero);
    previous = current;
    velocities = current;
    stillAnchor = current;
    probeStart = current;
    inverseMasses.assign(static_cast<size_t>(capacity), 1.0f);
    radii.assign(static_cast<size_t>(capacity), 0.0f);
    // Zero inverse mass means a node takes no share of a length correction. These are the first
    // and last slots of the full capacity.
    inverseMasses.front() = 0;
    inverseMasses.back() = 0;
    nodeCount = capacity;
}

// Changes how many nodes are in use without resizing the arrays, so the count is held between 1
// and the capacity. Added nodes start at rest at the given point, overwriting what an earlier,
// longer rope left there.
void RopeSimulation::SetNodeCount(int count, Vector3 at) {
    count = std::clamp(count, 1, Capacity());
    if (count != nodeCount) Wake();
    for (int i = nodeCount; i < count; ++i) {
        current[static_cast<size_t>(i)] = at;
        previous[static_cast<size_t>(i)] = at;
        velocities[static_cast<size_t>(i)] = Vector3::zero;
    }
    nodeCount = count;
}

void RopeSimulation::LayStraight(Vector3 start, Vector3 end) {
    Wake();
    // Five nodes from 0 to 4 land on 0, 1, 2, 3 and 4. A single node would divide by zero without
    // the floor of 1, and sits at the start.
    const float last = static_cast<float>(std::max(nodeCount - 1, 1));
    for (int i = 0; i < nodeCount; ++i) {
        const Vector3 p = Vector3::LerpUnclamped(start, end, static_cast<float>(i) / last);
        current[static_cast<size_t>(i)] = p;
        previous[static_cast<size_t>(i)] = p;
        velocities[static_cast<size_t>(i)] = Vector3::zero;
    }
}

void RopeSimulation::Step(float dt, Vector3 start, Vector3 end, float rest, bool collide,
                          const engine::render::LineRenderer* widths) {
    if (nodeCount < 1 || dt <= 0) return;
    const bool endsStill = EndsNear(start, end, rest);
    if (!endsStill) Wake();
    // A sleeping rope skips the solve until enough steps have passed, then does one full solve to
    // see whether it would still move.
    if (sleeping && ++stepsSinceProbe < kSleepProbeSteps) return;
    const bool probe = sleeping;
    stepsSinceProbe = 0;
    ++solvedSteps;
    if (probe) std::copy(current.begin(), current.begin() + nodeCount, probeStart.begin());
    // Opens a new still period by recording shape, ends and rest length. Later steps are measured
    // against this record and not against the step before, so slow drift adds up and is noticed.
    if (stillSteps == 0 && !sleeping) {
        std::copy(current.begin(), current.begin() + nodeCount, stillAnchor.begin());
        hasStillEnds = true;
        stillStart = start;
        stillEnd = end;
        stillRest = rest;
    }

    const size_t last = static_cast<size_t>(nodeCount - 1);
    // With two nodes or fewer there is no inner node to collide.
    const bool collisions = collide && widths && nodeCount > 2;
    float largestRadius = 0;
    if (collisions)
        for (size_t i = 1; i < last; ++i) {
            radii[i] = widths->WidthAt(static_cast<float>(i) / static_cast<float>(nodeCount));
            largestRadius = std::max(largestRadius, radii[i]);
        }
    current[0] = start;
    current[last] = end;
    for (size_t i = 1; i < last; ++i) {
        velocities[i] += gravity * dt;
        previous[i] = current[i];
        current[i] += velocities[i] * dt;
    }
    for (int k = 0; k < settings.numIterations; ++k) {
        ApplyDistanceConstraints(rest);
        if (collisions) ApplyCollisionConstraints(largestRadius);
        // Pinned again after every pass. When fewer nodes are in use than the capacity, the last
        // one has normal mass and the length pass moves it.
        current[0] = start;
        current[last] = end;
    }
    for (size_t i = 1; i < last; ++i) {
        // Taken from the corrected positions, so constraints and collisions shape the speed too. A
        // node that moved 0.03 in 0.02 seconds has speed 1.5; with a limit of 1 and a dampen of
        // 0.95 it keeps 0.95.
        Vector3 v = (current[i] - previous[i]) / dt;
        if (v.magnitude() > settings.velocityMax) v = Direction(v) * settings.velocityMax;
        velocities[i] = v * settings.velocityDampen;
    }

    float moved = 0;
    for (size_t i = 0; i <= last; ++i) moved = std::max(moved, (current[i] - stillAnchor[i]).sqrMagnitude());
    if (endsStill && probe && moved > kSleepMotion * kSleepMotion) {
        float probeMoved = 0;
        for (size_t i = 0; i <= last; ++i) probeMoved = std::max(probeMoved, (current[i] - probeStart[i]).sqrMagnitude());
        // Still settling: sleep on from here rather than wake for a few dozen steps.
        if (probeMoved <= kProbeMotion * kProbeMotion) {
            std::copy(current.begin(), current.begin() + nodeCount, stillAnchor.begin());
            moved = 0;
        }
    }
    // Waking resets the count, so the next solved step records a new anchor. A probe that stayed
    // within the limit matches neither branch and the rope sleeps on.
    if (!endsStill || moved > kSleepMotion * kSleepMotion) {
        Wake();
    } else if (!sleeping && ++stillSteps >= kStillStepsToSleep) {
        sleeping = true;
        stepsSinceProbe = 0;
    }
}

bool RopeSimulation::EndsNear(Vector3 start, Vector3 end, float rest) const {
    if (!hasStillEnds) return false;
    const float limit = kSleepMotion * kSleepMotion;
    // The rest length summed over the segments: the whole rope's length may change by no more.
    const float lengthChange = std::abs(rest - stillRest) * static_cast<float>(std::max(nodeCount - 1, 1));
    return (start - stillStart).sqrMagnitude() <= limit && (end - stillEnd).sqrMagnitude() <= limit &&
           lengthChange <= kSleepMotion;
}

void RopeSimulation::Wake() {
    sleeping = false;
    stillSteps = 0;
}

// Moves each pair towards the rest length, using positions already changed by the pair before it.
// At distance 0.15, rest 0.1 and stiffness 0.8, two free nodes move 0.02 each and leave 0.11. If
// one is fixed, the other moves 0.04 for the same result. Pairs that are too close are pushed
// apart.
void RopeSimulation::ApplyDistanceConstraints(float rest) {
    for (size_t i = 0; i + 1 < static_cast<size_t>(nodeCount); ++i) {
        const Vector3 delta = current[i + 1] - current[i];
        const float d = delta.magnitude();
        // Nodes this close have no usable direction to be moved along.
        if (d < 1e-4f) continue;
        const float w1 = inverseMasses[i], w2 = inverseMasses[i + 1];
        if (w1 + w2 < 1e-6f) continue;
        const Vector3 c = delta * ((d - rest) / d);
        if (w1 > 0) current[i] += c * (w1 / (w1 + w2) * settings.stiffness);
        if (w2 > 0) current[i + 1] -= c * (w2 / (w1 + w2) * settings.stiffness);
    }
}

// Needs at least one inner node and the radii filled in by Step. The largest radius widens the box
// so that it holds every node's sphere.
void RopeSimulation::ApplyCollisionConstraints(float largestRadius) {
    const int mask = settings.environmentLayerMask;
    const size_t last = static_cast<size_t>(nodeCount - 1);
    // One query for the box around every node's sphere; most of the time it meets nothing.
    Vector3 lo = current[1], hi = current[1];
    for (size_t i = 2; i < last; ++i) {
        lo = Vector3::Min(lo, current[i]);
        hi = Vector3::Max(hi, current[i]);
    }
    const Vector3 reach(largestRadius, largestRadius, largestRadius);
    if (!engine::physics::Physics::CheckBox((lo + hi) * 0.5f, (hi - lo) * 0.5f + reach, engine::Quaternion::identity, mask)) return;
    for (size_t i = 1; i < last; ++i) {
        const float radius = radii[i];
        ++collisionChecks;
        if (!engine::physics::Physics::CheckSphere(current[i], radius, mask)) continue;
        // The cast follows the node's path from where the step began, which yields the surface
        // point and normal that the overlap test lacks.
        const Vector3 move = current[i] - previous[i];
        const int n = engine::physics::Physics::SphereCastNonAlloc(previous[i], radius, Direction(move), nodeRaycastHits,
                                                         move.magnitude(), mask);
        for (int h = 0; h < n; ++h) {
            const engine::physics::RaycastHit& hit = nodeRaycastHits[static_cast<size_t>(h)];
            // A cast that starts inside a collider reports the zero point: nothing to push out to.
            if (!hit.collider || hit.collider->isTrigger() || hit.point.sqrMagnitude() <= 1e-10f) continue;
            // Set slightly more than a radius off the surface: 0.1 becomes 0.101, so the node does
            // not count as touching at once. With several usable hits the last one decides.
            current[i] = hit.point + hit.normal * (radius * 1.01f);
            // Drops the movement made so far in this step, so the node does not carry its speed
            // into the surface.
            previous[i] = current[i];
        }
    }
}

Vector3 RopeSimulation::NearestPointOnSegment(Vector3 a, Vector3 b, Vector3 point) {
    const Vector3 ab = b - a;
    const float lengthSq = ab.sqrMagnitude();
    if (lengthSq <= 0) return a;
    // Clamping keeps the answer on the segment: from 0 to 4, a point at 6 gives 1.5, cut to 1,
    // which is the far end.
    const float t = engine::Mathf::Clamp01(Vector3::Dot(ab, point - a) / lengthSq);
    return a + ab * t;
}

Vector3 RopeSimulation::NearestPoint(Vector3 point) const {
    if (nodeCount == 0) return Vector3::zero;
    if (nodeCount == 1) return current[0];
    Vector3 best = NearestPointOnSegment(current[0], current[1], point);
    float bestSq = (best - point).sqrMagnitude();
    for (size_t i = 1; i + 1 < static_cast<size_t>(nodeCount); ++i) {
        const Vector3 p = NearestPointOnSegment(current[i], current[i + 1], point);
        const float sq = (p - point).sqrMagnitude();
        // Squared distances order the same way as real ones and save a root. On a tie the earlier
        // segment wins.
        if (sq < bestSq) {
            best = p;
            bestSq = sq;
        }
    }
    return best;
}

} // namespace Orvane::Stations
