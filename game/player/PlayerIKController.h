#pragma once
// Puts the ape's hands and feet where its state asks, over its animation: on the resting places
// of the station it uses, on a grab point a station hands over, on the cursor while the own
// player works a station, on the wall while climbing, and on a grab point while carried.
//
// Each fixed step the state is read from the avatar's replicated state, so every peer places
// every ape alike; each state change starts from a cleared solver. Each frame after the
// updates the effectors are set for the state; the limb solver lays them over the pose.
//
// A grab point a station hands over as its use starts survives the change into Interacting that
// follows, and a hand that is given a place (a grab point, the cursor) reaches it even where the
// station has no resting places; a limb with nowhere to go keeps its animated pose.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "game/core/IKTargets.h"

#include <array>
#include <cstdint>

namespace Player {
class PlayerController;
}
namespace engine::render {
class Animator;
class BodyIK;
struct IKEffector;
} // namespace engine::render
namespace Orvane::Core {
class IInteractable;
} // namespace Orvane::Core

namespace Orvane::Player {

class PlayerIKController : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerIKController)
public:
    enum class State : std::int32_t { Idle = 0, Interacting = 1, Climbing = 2, BeingCarried = 3 };
    using IKGrabType = Core::IKGrabType;
    using IKTargets = Core::IKTargets;
    // The limbs handled, in the effectors' order: left foot, right foot, left hand, right hand.
    static constexpr int IKBonesRef = 4;
    static constexpr int LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3;

    // ---- authored
    bool debugDisableCursorTracking = false;
    engine::Ref<::Player::PlayerController> controller;
    engine::Ref<engine::render::Animator> animator;
    engine::Ref<engine::render::BodyIK> bodyIK;
    float centerPointDistance = 1.3f;
    float checkDistance = 3;
    float ikGoalWeight = 1;
    std::array<float, 4> spacingFromContacts{};
    std::array<engine::Quaternion, 4> rotationOffsets{engine::Quaternion::identity, engine::Quaternion::identity,
                                                      engine::Quaternion::identity, engine::Quaternion::identity};

    // The grab point a station hands over (null and ClosestHand to let go).
    void SetGrabIKTarget(engine::Transform* target, IKGrabType grabType);
    // No grab point, every limb free (the grab type stays).
    void ClearIKTarget();

    State state() const { return state_; }
    engine::Transform* currentGrabIKTarget() const { return currentGrabIKTarget_.Get(); }
    IKGrabType grabType() const { return grabType_; }

    // What the IK reads of its avatar.
    struct AvatarView {
        bool valid = false; // spawned and the game not being left
        bool stunned = false;
        bool downed = false;
        bool beingCarried = false;
        bool climbing = false;
        bool inputAuthority = false;
        Core::IInteractable* activeInteractable = nullptr;
        int climbableLayerMask = 0;
    };

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    // From `controller` (tests stand in for the avatar here).
    virtual AvatarView ReadAvatar() const;
    // Where the cursor ray meets the plane through `pointOnPlane` facing the main camera, and
    // the camera's forward direction; false without a main camera or a cursor.
    virtual bool CursorOnCameraFacingPlane(engine::Vector3 pointOnPlane, engine::Vector3& point,
                                           engine::Vector3& cameraForward) const;

private:
    engine::render::IKEffector* Effector(int limb) const;
    engine::Transform* Bone(int limb) const;
    void ClearSolver(bool keepGrabTarget);
    void EnableAllLimbs();
    void Place(int limb, engine::Transform* target);
    void PlaceIdle(int limb, const IKTargets* idle);
    void Free(int limb);
    // The left hand only when strictly nearer.
    bool LeftIsNearer(engine::Vector3 point) const;
    struct GrabHands {
        bool left, right;
    };
    // The hands the grab type gives a grab point.
    GrabHands HandsFor(const engine::Transform& grab) const;
    void CheckState(const AvatarView& avatar);
    void UpdateInteracting(const AvatarView& avatar);
    void FollowCursor(const IKTargets* idle);
    void UpdateClimbing(const AvatarView& avatar);
    void ApplyCarryPlacement();
    static engine::Transform* IdleTarget(const IKTargets* idle, int limb);

    State state_ = State::Idle;
    engine::Ref<engine::Transform> currentGrabIKTarget_;
    IKGrabType grabType_ = IKGrabType::ClosestHand;
};

} // namespace Orvane::Player
