#pragma once
// The bridge between the ape's simulation and its animation state machine.
//
// The avatar's owner writes the animator parameters once per forward tick (pose, motion,
// movement flags, walk style, skin state) without comparing them with the last ones; the
// networked animator carries them and the triggers to the other peers. On every peer, from
// the replicated state, the frame step smooths the walk speed, times fidgets, curls the tail
// while interacting, switches the ragdoll and settles it on the floor; the physics step counts
// the ragdoll delay down and pulls the ragdoll root back; the carried body hangs on the
// carrier's tracking point.
//
// Emotes are asked on the owner (the emote wheel); a second emote replaces the first through
// a half-second "none". The two personal tasks with poses (bathroom, bed) end in a freeze or
// a sleep when they go inactive while running.
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"

#include <cstdint>
#include <vector>

class BaseTaskSO;
class ConsumableSO;
namespace Orvane::Presentation {
class PlayerSkinVisualsController;
} // namespace Orvane::Presentation
namespace Orvane::Presentation {
class TailController;
}

namespace engine {
class Transform;
} // namespace engine
namespace engine::physics {
class Rigidbody;
} // namespace engine::physics
namespace engine::render {
class Animator;
class NetworkAnimator;
class RagdollUtility;
class SoftBone;
} // namespace engine::render
namespace Player {
class PlayerController;
}

namespace Orvane::Player {

enum class EmoteTypes : std::int32_t {
    None = 0, Dance1 = 1, Dance2 = 2, Victory = 3, Victory2 = 4, ThumbsUp = 5, ThumbsDown = 6, Salute = 7,
    ChestPound = 8, EarTug = 9, Help = 10
};
enum class TaskActiveState : std::int32_t { Inactive = 0, Started = 1, Completed = 2, Cancelled = 3 };

class PlayerAnimatorController : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(PlayerAnimatorController)
public:
    // ---- authored
    engine::Ref<Presentation::PlayerSkinVisualsController> SkinVisualsController;
    engine::Ref<Presentation::TailController> tailController;
    engine::Ref<engine::Transform> monkeyRoot;
    engine::Ref<engine::render::NetworkAnimator> netAnim;
    engine::Ref<::Player::PlayerController> pc;
    engine::Ref<engine::render::SoftBone> tailDynamicBone;
    engine::Ref<engine::render::RagdollUtility> ragdollUtility;
    engine::Ref<engine::physics::Rigidbody> rootRigidbody;
    float yOffset = 0.201f;
    float movementTransitionTime = 0.5f;
    float fidgetCooldownMin = 2.0f;
    float fidgetCooldownMax = 4.0f;
    int figitCount = 4;
    float ragdollSummaryTransitionDelaySeconds = 1.0f;
    float ragdollDelaySeconds = 0.75f;
    float ragdollRootLerpSpeed = 0.5f;
    engine::Vector3 carryOffset;
    // Euler angles, degrees.
    engine::Vector3 carryRotationOffset;
    engine::Ref<BaseTaskSO> bathroomTaskConfig;
    engine::Ref<BaseTaskSO> bedTaskConfig;
    float poopAnimTime = 2.5f;
    float sleepAnimTime = 4.0f;
    float ragdollStillTime = 1.5f;
    // Where the walk styles of heat, cold and too much or too little oxygen begin.
    float hotTemperatureThreshold = 0.666f;
    float coldTemperatureThreshold = -0.666f;
    float highOxygenThreshold = 0.666f;
    float lowOxygenThreshold = -0.666f;

    // ---- reads
    // The smoothed walk speed times the character's real speed.
    float Speed() const;
    engine::Transform* VisualsRoot() const { return monkeyRoot.Get(); }
    engine::render::Animator* AnimatorComponent() const;

    // ---- owner calls
    // The emote wheel: refused for None, while emotes are not allowed, or with move input.
    void PlayEmote(EmoteTypes emote);
    // False while stunned, downed, movement-disabled, airborne, climbing, carried, seated in
    // a ready chair, at a station or on a summary pose.
    virtual bool isEmoteOk() const;
    // The enter-station tasks report their two personal tasks with poses here.
    void SetTaskActive(BaseTaskSO* taskConfig, TaskActiveState state);
    void NotifyConsumableUsed(ConsumableSO* config);
    void NotifyEat();
    void NotifyPush();
    // A visual hit reaction on a peer without authority over the ape (local animator only).
    void ForceAnimationBonkWithoutAuthority();

    // ---- animation events
    void OnFidgetAnimationEnd();
    void OnFidgetAnimationCanStart();

    // ---- every peer
    // Applies the carry parenting now (a carry ended, or the avatar goes).
    void ForceUpdateCarryingVisuals();
    // Every ragdoll body turns kinematic without collisions, its collider off.
    void DisableLimbColliders();

    // ---- state, for the presentation and the tests
    bool IsRagdollEnabled() const { return ragdollEnabled; }
    bool IsBeingCarriedVisually() const { return beingCarried; }
    bool IsTailSoftBoneEnabled() const { return tailSoftBoneEnabled; }
    bool IsBathroomTaskActive() const { return bathroomTaskActive; }
    bool IsBedTaskActive() const { return bedTaskActive; }
    float NextFidgetTriggerTimer() const { return nextFidgetTriggerTimer; }
    float RagdollDelay() const { return ragdollDelay; }
    engine::Vector2 DownedVector() const { return downedVector; }
    engine::Vector2 StunVector() const { return stunVector; }
    const std::vector<engine::Ref<engine::physics::Rigidbody>>& RagdollRigidbodies() const { return ragdollRigidbodies; }
    // A horizontal velocity in the body's frame as one of the four sides: (0, 0) when both
    // horizontal components are below 0.01, else the dominant axis with its sign (+1 for 0).
    static engine::Vector2 DominantDirection(engine::Vector3 localVelocity);

    void Reflect(engine::FieldVisitor& v) override;
    void Spawned() override;
    void FixedUpdateNetwork() override;

protected:
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    void restartFidgetTimer();
    void setRagdollEnabled(bool enabled);
    bool validRagdollState() const;
    bool shouldRagdoll() const;
    bool inSummaryState() const;
    bool inWonSummaryTransition() const;
    bool inSummaryTransition() const;
    bool lostMissionSummary() const;
    void applyCarryParenting();
    void resetRagdollTransforms();
    engine::Vector2 directionFromDynamicVelocity() const;
    void setTrigger(int hash, bool passThroughOnInputAuthority);
    void tickParameters();
    void updateSkinState();
    int locomotionType() const;

    bool initialRagdollDone = false;
    bool ragdollEnabled = true;
    bool tailSoftBoneEnabled = false;
    bool beingCarried = false;
    bool wasInteracting = false;
    std::vector<engine::Ref<engine::physics::Rigidbody>> ragdollRigidbodies;
    float nextFidgetTriggerTimer = 0;
    bool wasLastMoving = false;
    float speed = 0;
    float speedVelocity = 0;
    float ragdollDelay = 0;
    engine::Vector2 downedVector;
    engine::Vector2 stunVector;
    bool bathroomTaskActive = false;
    bool bedTaskActive = false;
    float ragdollStillDelayTimeRemaining = 0;
};

} // namespace Orvane::Player
