/*
 * Steers four limb effectors of a body solver from what the avatar is doing. FixedUpdate reads the
 * avatar and CheckState turns it into one state, clearing and placing limbs when that state
 * changes; LateUpdate reads the avatar again and refreshes the placements that belong to the
 * stored state. The grab point and grab type from SetGrabIKTarget are shared by the interacting
 * and carried states. Limbs either follow a target transform, through Place, or get a position and
 * rotation written directly, as for the cursor and the climbed wall; weights of zero leave a limb
 * to its animation.
 */
#include "game/player/PlayerIKController.h"

#include "engine/core/FieldCodecs.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Camera.h"
#include "engine/render/animation/Animator.h"
#include "engine/render/rig/BodyIK.h"
#include "game/core/IInteractable.h"
#include "game/core/PlayerCapabilityServices.h"
#include "game/input/InputManager.h"
#include "game/player/PlayerController.h"
#include "game/utilities/NetworkExtensions.h"

namespace Orvane::Player {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

void PlayerIKController::Reflect(engine::FieldVisitor& v) {
    v("debugDisableCursorTracking", debugDisableCursorTracking);
    v("controller", controller);
    v("animator", animator);
    v("bodyIK", bodyIK);
    v("centerPointDistance", centerPointDistance);
    v("checkDistance", checkDistance);
    v("ikGoalWeight", ikGoalWeight);
    v("spacingFromContacts", spacingFromContacts);
    v("rotationOffsets", rotationOffsets);
}

// ---- the solver's effectors

engine::render::IKEffector* PlayerIKController::Effector(int limb) const {
    // Without a solver the result is null, which turns Place, Free and the weight changes into
    // no-ops. The limb is used as an index as it stands, so it must be 0 to 3.
    auto* body = bodyIK.Get();
    return body ? &body->effectors()[static_cast<size_t>(limb)] : nullptr;
}

Transform* PlayerIKController::Bone(int limb) const {
    auto* e = Effector(limb);
    return e ? e->bone() : nullptr;
}

// Every limb is released in both cases; keepGrabTarget only saves the stored grab point, and the
// hands have to be placed on it again afterwards.
void PlayerIKController::ClearSolver(bool keepGrabTarget) {
    if (!keepGrabTarget) currentGrabIKTarget_ = nullptr;
    for (int limb = 0; limb < IKBonesRef; ++limb) Free(limb);
}

void PlayerIKController::EnableAllLimbs() {
    for (int limb = 0; limb < IKBonesRef; ++limb)
        if (auto* e = Effector(limb)) e->positionWeight = e->rotationWeight = 1;
}

void PlayerIKController::Place(int limb, Transform* target) {
    if (auto* e = Effector(limb)) {
        e->target = target;
        e->positionWeight = e->rotationWeight = 1;
    }
}

void PlayerIKController::Free(int limb) {
    if (auto* e = Effector(limb)) {
        e->target = nullptr;
        e->positionWeight = e->rotationWeight = 0;
    }
}

Transform* PlayerIKController::IdleTarget(const IKTargets* idle, int limb) {
    if (!idle) return nullptr;
    switch (limb) {
    case LeftFoot: return idle->leftFoot.Get();
    case RightFoot: return idle->rightFoot.Get();
    case LeftHand: return idle->leftHand.Get();
    default: return idle->rightHand.Get();
    }
}

// A limb with a resting place goes there; one without keeps its animated pose (rather than
// reaching for wherever its effector was last put).
void PlayerIKController::PlaceIdle(int limb, const IKTargets* idle) {
    if (Transform* target = IdleTarget(idle, limb)) Place(limb, target);
    else Free(limb);
}

PlayerIKController::GrabHands PlayerIKController::HandsFor(const Transform& grab) const {
    switch (grabType_) {
    case IKGrabType::LeftHand: return {true, false};
    case IKGrabType::RightHand: return {false, true};
    case IKGrabType::BothHands: return {true, true};
    case IKGrabType::ClosestHand: break;
    }
    // ClosestHand picks exactly one hand, from where the bones are at this call: a grab point 0.3
    // from the left hand and 0.4 from the right gives {true, false}, and a tie goes to the right.
    bool left = LeftIsNearer(grab.position());
    return {left, !left};
}

bool PlayerIKController::LeftIsNearer(Vector3 point) const {
    Transform *left = Bone(LeftHand), *right = Bone(RightHand);
    // With one bone missing the other hand wins; with both missing the answer is false, which
    // picks the right hand.
    if (!left || !right) return left != nullptr;
    return Vector3::Distance(point, left->position()) < Vector3::Distance(point, right->position());
}

// ---- calls

void PlayerIKController::SetGrabIKTarget(Transform* target, IKGrabType grabType) {
    // Stored whatever the state, so a point given ahead of a change to Interacting or BeingCarried
    // is there when that state begins.
    currentGrabIKTarget_ = target;
    grabType_ = grabType;
    // Letting go has to move the hands here: with no grab point, UpdateInteracting places hands
    // only when following the cursor, and otherwise they would stay on the old point.
    if (state_ == State::Interacting && !target) {
        AvatarView avatar = ReadAvatar();
        const IKTargets* idle = avatar.activeInteractable ? avatar.activeInteractable->GetIdleIKTargets() : nullptr;
        PlaceIdle(LeftHand, idle);
        PlaceIdle(RightHand, idle);
    } else if (state_ == State::BeingCarried) {
        // ApplyCarryPlacement only adds hands, so one that the new grab type leaves out must be
        // freed first. A null target leaves all four limbs free.
        ClearSolver(true);
        ApplyCarryPlacement();
    }
}

void PlayerIKController::ClearIKTarget() { ClearSolver(false); }

// ---- the state, each fixed step

void PlayerIKController::OnEnable() {
    // Starting from Idle makes the next fixed step see any other state as a change, so the limbs
    // are placed again after re-enabling.
    state_ = State::Idle;
    ClearSolver(false);
}

void PlayerIKController::FixedUpdate() {
    AvatarView avatar = ReadAvatar();
    if (avatar.valid) CheckState(avatar);
}

void PlayerIKController::CheckState(const AvatarView& avatar) {
    State next = State::Idle;
    // The order of these tests is the priority: an ape both downed and carried is Idle, and one
    // with an active station while climbing counts as Interacting.
    if (avatar.stunned || avatar.downed) next = State::Idle;
    else if (avatar.beingCarried) next = State::BeingCarried;
    else if (avatar.activeInteractable) next = State::Interacting;
    else if (avatar.climbing) next = State::Climbing;
    // What follows runs once per change; LateUpdate does the work that must be repeated each
    // frame.
    if (next == state_) return;
    state_ = next;
    switch (next) {
    case State::Idle: ClearSolver(false); break;
    case State::Interacting: {
        // The grab point a station hands over as its use starts is set before this step sees
        // the use: it stays.
        ClearSolver(true);
        const IKTargets* idle = avatar.activeInteractable->GetIdleIKTargets();
        // ClearSolver has just freed all limbs, so those without a resting place need no handling
        // here.
        for (int limb = 0; limb < IKBonesRef; ++limb)
            if (Transform* target = IdleTarget(idle, limb)) Place(limb, target);
        break;
    }
    case State::Climbing:
        ClearSolver(false);
        EnableAllLimbs();
        break;
    case State::BeingCarried:
        // The grab point may have been set before this step saw the carry, so it is kept.
        ClearSolver(true);
        ApplyCarryPlacement();
        break;
    }
}

// ---- the placements, each frame

void PlayerIKController::LateUpdate() {
    AvatarView avatar = ReadAvatar();
    // A stun stops placement at once, even if no fixed step has yet moved the state to Idle.
    if (!avatar.valid || avatar.stunned) return;
    switch (state_) {
    case State::Interacting: UpdateInteracting(avatar); break;
    case State::Climbing: UpdateClimbing(avatar); break;
    case State::BeingCarried: ApplyCarryPlacement(); break;
    case State::Idle: break;
    }
}

void PlayerIKController::UpdateInteracting(const AvatarView& avatar) {
    // The state dates from the last fixed step while this view is fresh, so the station can
    // already be gone.
    Core::IInteractable* station = avatar.activeInteractable;
    const IKTargets* idle = station ? station->GetIdleIKTargets() : nullptr;
    // A grab point takes precedence over the cursor, and a hand it does not use returns to rest.
    if (Transform* grab = currentGrabIKTarget_.Get()) {
        GrabHands hands = HandsFor(*grab);
        if (hands.left) Place(LeftHand, grab);
        else PlaceIdle(LeftHand, idle);
        if (hands.right) Place(RightHand, grab);
        else PlaceIdle(RightHand, idle);
        return;
    }
    // The cursor is local to one peer, so without input authority the hands stay where they were
    // last placed.
    if (avatar.inputAuthority && station && !station->DisablesCursor() && !debugDisableCursorTracking)
        FollowCursor(idle);
}

void PlayerIKController::FollowCursor(const IKTargets* idle) {
    Transform *idleRight = IdleTarget(idle, RightHand), *idleLeft = IdleTarget(idle, LeftHand);
    Transform *boneRight = Bone(RightHand), *boneLeft = Bone(LeftHand);
    // Each hand is judged from its resting place, or from its bone if it has none; with neither
    // there is no distance to compare.
    if ((!idleRight && !boneRight) || (!idleLeft && !boneLeft)) return;
    Vector3 r = (idleRight ? idleRight : boneRight)->position();
    Vector3 l = (idleLeft ? idleLeft : boneLeft)->position();
    Vector3 p, f;
    if (!CursorOnCameraFacingPlane((r + l) * 0.5f, p, f)) return;
    // With the hands at -0.4 and 0.4 on a line and the cursor point at 0.1, the distances are 0.5
    // and 0.3, so the right hand reaches. A tie also goes to the right.
    bool left = Vector3::Distance(p, l) < Vector3::Distance(p, r);
    int hand = left ? LeftHand : RightHand;
    auto* e = Effector(hand);
    if (!e) return;
    e->target = nullptr;
    // Backing off along the camera's forward direction keeps the hand on the camera's side of the
    // plane by its own spacing.
    e->position = p - f * spacingFromContacts[static_cast<size_t>(hand)];
    e->rotation = Quaternion::LookRotation(f, transform()->up()) * rotationOffsets[static_cast<size_t>(hand)];
    e->positionWeight = e->rotationWeight = 1;
    // The cursor can pass from one hand to the other between frames; without this the hand that
    // lost it would stay at its last cursor point.
    PlaceIdle(left ? RightHand : LeftHand, idle);
}

void PlayerIKController::UpdateClimbing(const AvatarView& avatar) {
    EnableAllLimbs();
    Transform* body = transform();
    for (int limb = 0; limb < IKBonesRef; ++limb) {
        auto* e = Effector(limb);
        Transform* bone = e ? e->bone() : nullptr;
        if (!bone) continue;
        Vector3 bonePosition = bone->position();
        // The aim point lies ahead of the body at the bone's own height, so limbs reach inwards as
        // well as forwards. With the body at the origin facing +z, a distance of 1.3 and a hand at
        // (0.5, 1.2, 0.3), the aim is (0, 1.2, 1.3) and v is (-0.5, 0, 1).
        Vector3 aim = body->position();
        aim.y = bonePosition.y;
        aim += body->forward() * centerPointDistance;
        Vector3 v = aim - bonePosition;
        float length = v.magnitude();
        engine::physics::RaycastHit hit;
        // The length test keeps the division from hitting zero when the bone is at the aim point.
        // The ray starts 0.3 behind the bone, so a limb slightly inside the wall can still find
        // its surface, and the distance grows by the same 0.3 to make up for it.
        bool hits = length > 0.00001f &&
                    engine::physics::Physics::Raycast(bonePosition - v / length * 0.3f, v, hit, checkDistance + 0.3f,
                                             avatar.climbableLayerMask);
        e->target = nullptr;
        if (hits) {
            e->position = hit.point + hit.normal * spacingFromContacts[static_cast<size_t>(limb)];
            // The limb faces into the wall, against its normal, before its own offset turns it.
            e->rotation = Quaternion::LookRotation(-hit.normal, body->up()) * rotationOffsets[static_cast<size_t>(limb)];
            e->positionWeight = e->rotationWeight = ikGoalWeight;
        } else {
            e->positionWeight = e->rotationWeight = 0;
        }
    }
}

void PlayerIKController::ApplyCarryPlacement() {
    Transform* grab = currentGrabIKTarget_.Get();
    if (!grab) return;
    GrabHands hands = HandsFor(*grab);
    if (hands.left) Place(LeftHand, grab);
    if (hands.right) Place(RightHand, grab);
}

// ---- the avatar

PlayerIKController::AvatarView PlayerIKController::ReadAvatar() const {
    AvatarView view;
    const ::Player::PlayerController* p = controller.Get();
    // Leaving here keeps `valid` false, so FixedUpdate holds the state and LateUpdate places
    // nothing.
    if (!p) return view;
    view.valid = Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(p);
    if (!view.valid) return view;
    view.stunned = p->IsStunned();
    view.downed = p->IsDowned();
    view.beingCarried = p->IsBeingCarried();
    view.climbing = p->IsClimbing();
    view.inputAuthority = p->HasInputAuthority();
    if (auto* hands = p->InteractController()) view.activeInteractable = hands->ActiveInteractable();
    view.climbableLayerMask = p->ClimbableLayerMask();
    return view;
}

bool PlayerIKController::CursorOnCameraFacingPlane(Vector3 pointOnPlane, Vector3& point, Vector3& cameraForward) const {
    auto* camera = engine::render::Camera::main();
    // A world without the input manager (a headless peer) has no cursor.
    if (!camera || !Input::InputManager::Instance()) return false;
    // The outputs are written only on success, so a caller must not use them after false.
    point = Input::InputManager::RaycastCursorToCameraFacingPlane(pointOnPlane);
    cameraForward = camera->transform()->forward();
    return true;
}

} // namespace Orvane::Player
