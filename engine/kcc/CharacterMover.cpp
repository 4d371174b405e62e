/*
 * Moves the capsule by overlap and correction: Move pushes the start position out of overlaps,
 * then adds the displacement in sub-steps, each followed by Depenetrate. A grounded sub-step that
 * a wall holds back is retried through TryStep. Once the sub-steps are done, ProbeGround looks
 * below, and a downward sweep may settle or snap the capsule before a second probe. Depenetrate
 * and ProbeGround both refill the member contacts_, so its contents last only until the next such
 * call.
 */
#include "engine/kcc/CharacterMover.h"

#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace engine::kcc {
namespace {

constexpr float kSkin = 0.01f;         // sweeps use a capsule this much thinner, starting clear
constexpr float kPenetrationSlop = 1e-4f;
constexpr int kMaxIterations = 6;
constexpr int kMaxSubSteps = 64;

Vector3 Horizontal(Vector3 v) { return {v.x, 0, v.z}; }

} // namespace

CharacterMover::CharacterMover(physics::PhysicsWorld& world, const MoveSettings& settings)
    : world_(world), s_(settings), cosGround_(std::cos(settings.maxGroundAngle * Mathf::Deg2Rad)) {}

// The inset thins the radius but leaves the sphere centres in place, so the lowest point also
// rises by the inset. A height below twice the radius gives a sphere.
physics::QueryShape CharacterMover::CapsuleAt(Vector3 base, float inset) const {
    float r = std::max(0.001f, s_.radius - inset);
    float bottom = s_.radius;
    float top = std::max(bottom, s_.height - s_.radius);
    return physics::QueryShape::Capsule(base + Vector3::up * bottom, base + Vector3::up * top, r);
}

bool CharacterMover::Walkable(Vector3 normal) const { return Vector3::Dot(normal, Vector3::up) >= cosGround_ - 1e-4f; }

Vector3 CharacterMover::Depenetrate(Vector3 position, std::vector<Vector3>* blocking, bool* touchedGround) {
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
        world_.Contacts(CapsuleAt(position, 0), 0, s_.filter, contacts_);
        Vector3 correction;
        bool any = false;
        for (const physics::ShapeContact& c : contacts_) {
            if (c.distance >= -kPenetrationSlop) continue;
            // Counts only the depth that earlier corrections in this pass leave. Two contacts on
            // one wall, 0.02 and 0.03 deep, push 0.02 and then 0.01, not 0.05 in total.
            float depth = -c.distance - Vector3::Dot(correction, c.normal);
            if (depth <= kPenetrationSlop) continue;
            any = true;
            if (Walkable(c.normal)) {
                // Straight up, so a walkable slope holds the capsule where it stands.
                correction += Vector3::up * (depth / Vector3::Dot(c.normal, Vector3::up));
                if (touchedGround) *touchedGround = true;
            } else {
                correction += c.normal * depth;
                if (blocking) blocking->push_back(c.normal);
            }
        }
        if (!any) break;
        position += correction;
    }
    return position;
}

float CharacterMover::FreeDistance(Vector3 base, Vector3 dir, float distance, Vector3* hitNormal) {
    physics::RaycastHit hit;
    if (!world_.Sweep(CapsuleAt(base, kSkin), dir, distance, s_.filter, &hit)) return distance;
    if (hitNormal) *hitNormal = hit.normal;
    return std::max(0.0f, hit.distance);
}

// Tries the move raised, forward and back down; result is written only on success.
bool CharacterMover::TryStep(Vector3 from, Vector3 horizontal, Vector3& result) {
    float length = horizontal.magnitude();
    if (length < 1e-5f || s_.stepHeight <= 0) return false;
    Vector3 dir = horizontal / length;
    float rise = FreeDistance(from, Vector3::up, s_.stepHeight, nullptr);
    if (rise < 0.01f) return false;
    Vector3 raised = from + Vector3::up * rise;
    float ahead = FreeDistance(raised, dir, length, nullptr);
    if (ahead < length * 0.5f) return false;
    Vector3 over = raised + dir * ahead;
    Vector3 groundNormal;
    physics::RaycastHit hit;
    if (!world_.Sweep(CapsuleAt(over, kSkin), Vector3::down, rise + kSkin, s_.filter, &hit)) return false;
    if (hit.distance <= 0 || !Walkable(hit.normal)) return false;
    // The thinned capsule starts 0.01 above the base, so on flat ground a sweep of 0.21 lowers the
    // base by 0.20.
    Vector3 landed = over + Vector3::down * std::max(0.0f, hit.distance - kSkin);
    landed = Depenetrate(landed, nullptr, nullptr);
    if (landed.y - from.y < 0.005f || landed.y - from.y > s_.stepHeight + kSkin) return false;
    result = landed;
    return true;
}

GroundInfo CharacterMover::ProbeGround(Vector3 position) {
    GroundInfo g;
    world_.Contacts(CapsuleAt(position, 0), s_.groundCheckDistance, s_.filter, contacts_);
    float bottomCenter = position.y + s_.radius;
    for (const physics::ShapeContact& c : contacts_) {
        // Contacts above the lower sphere's centre are not ground, even with a walkable normal.
        if (!Walkable(c.normal) || c.point.y > bottomCenter + 1e-3f) continue;
        float d = std::max(0.0f, c.distance);
        // The nearest contact wins; at practically equal distances the flatter one does.
        if (!g.found || d < g.distance - 1e-5f || (std::fabs(d - g.distance) <= 1e-5f && c.normal.y > g.normal.y)) {
            g.found = true;
            g.distance = d;
            g.normal = c.normal;
            g.position = c.point;
        }
    }
    return g;
}

MoveResult CharacterMover::Move(Vector3 from, Vector3 displacement, bool wasGrounded, bool canSnap) {
    MoveResult r;
    Vector3 position = Depenetrate(from, &r.blockingNormals, nullptr);
    float length = displacement.magnitude();
    // Sub-steps are at most half a radius: with radius 0.35, a move of 0.5 gives ceil(0.5 / 0.175)
    // = 3. The lower bound of 1 avoids dividing by zero when there is no displacement; past 64
    // sub-steps, each gets longer instead.
    int steps = std::clamp(static_cast<int>(std::ceil(length / std::max(0.01f, s_.radius * 0.5f))), 1, kMaxSubSteps);
    Vector3 step = displacement / static_cast<float>(steps);
    bool grounded = wasGrounded;
    for (int i = 0; i < steps; ++i) {
        Vector3 start = position;
        size_t blockedBefore = r.blockingNormals.size();
        bool touchedGround = false;
        position = Depenetrate(position + step, &r.blockingNormals, &touchedGround);
        // Stays true once ground is touched, so a landing midway allows steps in the remaining
        // sub-steps.
        grounded = grounded || touchedGround;
        Vector3 wanted = Horizontal(step);
        float wantedLength = wanted.magnitude();
        if (!grounded || wantedLength < 1e-5f || r.blockingNormals.size() == blockedBefore) continue;
        float made = Vector3::Dot(Horizontal(position - start), wanted / wantedLength);
        // With at least half of the wanted progress made, the capsule keeps sliding along the wall
        // instead of climbing.
        if (made >= wantedLength * 0.5f) continue;
        Vector3 stepped;
        // Starts from the position before the push-out, so the whole sub-step is retried over the
        // obstacle.
        if (TryStep(start, wanted, stepped)) {
            position = stepped;
            r.steppedUp = true;
        }
    }

    r.ground = ProbeGround(position);
    if (r.ground.found && r.ground.distance > 1e-3f && canSnap) {
        // Hovering over found ground (after a step or a bump): settle onto it.
        physics::RaycastHit hit;
        if (world_.Sweep(CapsuleAt(position, kSkin), Vector3::down, r.ground.distance + 3 * kSkin, s_.filter, &hit) &&
            hit.distance > 0) {
            position = Depenetrate(position + Vector3::down * std::max(0.0f, hit.distance - kSkin), nullptr, nullptr);
            r.ground = ProbeGround(position);
        }
    }
    // Reached without ground in probe range, as when walking off a ledge; canSnap keeps a jump
    // from being pulled back down.
    if (!r.ground.found && wasGrounded && canSnap && s_.snapDistance > 0) {
        physics::RaycastHit hit;
        if (world_.Sweep(CapsuleAt(position, kSkin), Vector3::down, s_.snapDistance + kSkin, s_.filter, &hit) &&
            hit.distance > 0 && Walkable(hit.normal)) {
            position = Depenetrate(position + Vector3::down * std::max(0.0f, hit.distance - kSkin), nullptr, nullptr);
            r.ground = ProbeGround(position);
            r.snapped = r.ground.found;
        }
    }
    r.position = position;
    return r;
}

} // namespace engine::kcc
