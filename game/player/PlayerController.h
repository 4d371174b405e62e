#pragma once
// The networked ape: the spine through which the rest of the game reaches a player. The client
// that spawned it holds its state and input authority and simulates it each tick (pending warp,
// stun clocks, fall guard, then the movement-state selection and the current state's update);
// every other client holds a copy that follows the replicated state.
#include "engine/core/Event.h"
#include "engine/math/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/Networked.h"
#include "engine/net/PlayerRef.h"
#include "engine/net/Rpc.h"
#include "engine/net/SimulationInterfaces.h"
#include "engine/net/TickTimer.h"
#include "engine/assets/LayerMask.h"
#include "engine/physics/PhysicsFields.h"
#include "engine/render/rig/CameraBrain.h"
#include "engine/render/rig/VirtualCamera.h"
#include "engine/ui/Image.h"
#include "game/player/BaseMovementState.h"
#include "game/player/ClimbMovementStates.h"
#include "game/player/GroundMovementStates.h"
#include "game/core/IKTargets.h"
#include "game/core/IRoomOccupant.h"
#include "game/core/PlayerCapabilityServices.h"
#include "game/core/MissionInterfaces.h"
#include "game/session/MissionSettings.h"
#include "game/player/PlayerVitalsController.h"
#include "game/mission/TaskConfigs.h"
#include "game/player/PlayerPenaltyController.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Transform;
} // namespace engine
namespace engine::physics {
class Collider;
} // namespace engine::physics
namespace engine::render {
class Material;
class Renderer;
} // namespace engine::render
namespace engine::kcc {
class CharacterController;
class EnvironmentProcessor;
} // namespace engine::kcc
namespace Orvane::Ship {
class ShipSystem;
}
namespace Orvane::Interactable {
class PlayerInteractController;
} // namespace Orvane::Interactable
namespace Orvane::Session {
class GameManager;
} // namespace Orvane::Session
namespace Orvane::Player {
class PlayerAnimatorController;
class PlayerIKController;
} // namespace Orvane::Player
namespace Orvane::Core {
class IInteractable;
} // namespace Orvane::Core

namespace Orvane::Player {
class PlayerInputBehaviour;
} // namespace Orvane::Player
class PlayerNetworkData;

namespace Player {

class PlayerController : public engine::net::NetworkBehaviour, public engine::net::IAfterSpawned,
                         public Orvane::Core::IMissionCrewMember, public Orvane::Core::IRoomOccupant {
    ENGINE_COMPONENT(PlayerController)
public:
    using MovementStateEnum = Orvane::Player::MovementStateEnum;
    enum class StunTypeEnum : std::int32_t { None = 0, Standard = 1, Bonk = 2, Shock = 3, Sleep = 4, Explosion = 5 };
    enum class SummaryScreenTypeEnum : std::int32_t {
        None = 0, Victory = 1, VictoryAccolade = 2, VictoryMVP = 3, Defeat = 4, Defeat_2 = 5, Defeat_Final = 6
    };
    static constexpr const char* colorShiftString = "_Color_Shift";
    // Which hand a station's grab point takes.
    using IKGrabType = Orvane::Core::IKGrabType;
    // The suit a mission dresses the crew in.
    struct MissionSuitEntry {
        engine::Ref<Orvane::Session::MissionSettingsSO> Mission;
        std::shared_ptr<engine::render::Material> SuitMaterial;
        void Reflect(engine::FieldVisitor& v);
    };

    // The local player's avatar, or none. Per world.
    static PlayerController* Local();
    static void SetLocal(PlayerController* controller);

    // ---- authored
    engine::Ref<engine::kcc::CharacterController> CharacterMotor;
    engine::Ref<engine::kcc::EnvironmentProcessor> Env;
    engine::Ref<Orvane::Player::PlayerInputBehaviour> Input;
    engine::Ref<::PlayerNetworkData> NetworkData;
    // The hands (an Orvane::IPlayerHands).
    engine::Ref<engine::net::NetworkBehaviour> interactController;
    engine::Ref<Orvane::Player::PlayerAnimatorController> animatorController;
    engine::Ref<PlayerPenaltyController> PenaltyController;
    engine::Ref<Orvane::Player::PlayerVitalsController> VitalsController;
    engine::Ref<engine::GameObject> hitColliderObject;
    bool IsDummyPlayer = false;
    bool ForcedPanic = false;
    float colliderRadius = 0.5f;
    float stunnedColliderRadius = 1.0f;
    float additionalStunTime = 0.5f;
    float ThrowForce = 0.5f;
    float throwForceModifier = 1.0f;
    engine::LayerMask colliderMask = ~0;
    float poopCooldown = 90.0f;
    float talkVocalizationDelay = 0.0f;
    bool AllowSelfExitCarryEnabled = true;
    float AllowSelfExitCarryTimeThreshold = 3.0f;
    std::vector<engine::Ref<engine::render::Renderer>> suitRenderers;
    std::shared_ptr<engine::render::Material> defaultSuitMaterial;
    std::shared_ptr<engine::render::Material> deepSpaceSuitMaterial;
    std::vector<MissionSuitEntry> missionSuitMaps;
    // The hands' and feet's IK.
    engine::Ref<Orvane::Player::PlayerIKController> playerIKController;
    // ---- camera and rendering
    engine::Ref<engine::Transform> CameraPivot;
    engine::Ref<engine::Transform> CameraHandle;
    // The follow camera and its brain, taken at spawn on the input authority (the world's
    // PlayerCameraFollow); the local ape places the camera each frame.
    engine::Ref<engine::render::VirtualCamera> camera;
    engine::Ref<engine::render::CameraBrain> cameraBrain;
    float MaxCameraDownAngle = 75;
    float MaxCameraUpAngle = 50;
    float CameraDistanceSmoothTime = 0.25f;
    float CameraDistanceMaxSpeed = 25;
    float stunnedCameraDistanceMultiplier = 1.5f;
    engine::LayerMask cameraCollisionLayerMask = ~0;
    engine::LayerMask cameraRaycastCollisionLayerMask = ~0;
    float cameraAdditionalDistance = 0.3f;
    float cameraSmallCollisionRadius = 0.1f;
    float cameraCollisionRadius = 0.5f;
    float cameraSmoothTime = 0.2f;
    float cameraPivotYPosition = 1.45f;
    std::vector<engine::Ref<engine::render::Renderer>> renderers;
    std::vector<engine::Ref<engine::render::Renderer>> additionalRenderers;
    std::vector<engine::Ref<engine::ui::Image>> additionalImageRenderers;
    bool cameraBasedCullingEnabled = true;
    engine::Ref<engine::Transform> playerTransformModifier;
    bool debugLogSpeed = false;

    // The sixteen states, in MovementStateEnum order.
    Orvane::Player::GroundedMovementState groundedMovementState;
    Orvane::Player::GroundedJumpState groundedJumpState;
    Orvane::Player::ClimbingState climbingState;
    Orvane::Player::OverheadClimbingState overheadClimbState;
    Orvane::Player::ClimbingJumpState climbingJumpState;
    Orvane::Player::OverheadClimbingJumpState overheadClimbingJumpState;
    Orvane::Player::OverheadDropState overheadDropState;
    Orvane::Player::HopToClimbState hopToClimbState;
    Orvane::Player::MantleState mantleState;
    Orvane::Player::CrawlClimbState crawlClimbState;
    Orvane::Player::OverheadBackflipState overheadBackflipState;
    Orvane::Player::CrawlFrontflipState crawlFrontflipState;
    Orvane::Player::WallSlideState wallSlideState;
    Orvane::Player::WallJumpState wallJumpState;
    Orvane::Player::BackflipToJumpState backflipToJumpState;
    Orvane::Player::FrontflipToJumpState frontflipToJumpState;

    // ---- networked (14 words)
    engine::net::Networked<engine::net::PlayerRef> PlayerRef{this, "PlayerRef"};
    engine::net::Networked<engine::net::TickTimer> lastPoopTime{this, "lastPoopTime"};
    engine::net::Networked<engine::net::TickTimer> TalkVocalizationTimer{this, "TalkVocalizationTimer"};
    engine::net::Networked<Orvane::Player::MovementStateEnum> currentStateEnum{this, "currentStateEnum", Orvane::Player::MovementStateEnum::GROUNDED_MOVEMENT};
    engine::net::Networked<engine::Vector2> CameraLookRotation{this, "CameraLookRotation"};
    engine::net::Networked<bool> CameraLookRotationHasOverride{this, "CameraLookRotationHasOverride"};
    engine::net::Networked<engine::Vector2> CameraLookRotationOverrideValue{this, "CameraLookRotationOverrideValue"};
    engine::net::Networked<SummaryScreenTypeEnum> SummaryScreenType{this, "SummaryScreenType", SummaryScreenTypeEnum::None};
    engine::net::Networked<StunTypeEnum> StunType{this, "StunType", StunTypeEnum::None,
                                                  &PlayerController::onStunTypeChangedRender};
    engine::net::Networked<std::int32_t> ColorIndex{this, "ColorIndex", 0, &PlayerController::OnColorChangedRender};
    engine::net::Networked<engine::net::PlayerRef> carryingPlayerRef{this, "carryingPlayerRef", {},
                                                                     &PlayerController::OnCarryingPlayerChanged};
    engine::net::Networked<float> BeingCarriedStartedTime{this, "BeingCarriedStartedTime", -1.0f};

    // Only the avatar's owner or the master client may move it.
    engine::net::Rpc<engine::Vector3> RPC_WarpTo{
        this, "RPC_WarpTo",
        engine::net::RpcSources::StateAuthority | engine::net::RpcSources::InputAuthority | engine::net::RpcSources::MasterClient,
        engine::net::RpcTargets::StateAuthority, &PlayerController::OnWarpTo};
    // Sent by the task scheduler, which runs on the master client.
    engine::net::Rpc<TaskCooldownGroup> Rpc_NotifyTaskWithCooldownGroup{
        this, "Rpc_NotifyTaskWithCooldownGroup", engine::net::RpcSources::MasterClient,
        engine::net::RpcTargets::StateAuthority, &PlayerController::OnNotifyTaskWithCooldownGroup};

    // Knock-back with a stun (or downing); hazards and tools of any peer send it, the owner
    // applies it within kMaxImpulseStunForce and kMaxImpulseStunTime.
    engine::net::Rpc<engine::Vector3, float, float, float, bool, StunTypeEnum, float> Rpc_ApplyImpulseStun{
        this, "Rpc_ApplyImpulseStun",
        engine::net::RpcSources::Anyone("forces and stun time are clamped; only the master client downs"),
        engine::net::RpcTargets::StateAuthority, &PlayerController::OnApplyImpulseStun};
    static constexpr float kMaxImpulseStunForce = 30.0f;
    static constexpr float kMaxImpulseStunTime = 10.0f;
    // Poses the avatar for the summary; only from the owner or the master client, and only
    // on the way to the summary or in it.
    engine::net::Rpc<engine::Vector3, engine::Quaternion, bool, std::int32_t, float, float> RPC_WarpToSummaryScreen{
        this, "RPC_WarpToSummaryScreen",
        engine::net::RpcSources::StateAuthority | engine::net::RpcSources::InputAuthority | engine::net::RpcSources::MasterClient,
        engine::net::RpcTargets::StateAuthority, &PlayerController::OnWarpToSummaryScreen};
    engine::net::Rpc<> RPC_PlayTeleportFX{this, "RPC_PlayTeleportFX", engine::net::RpcSources::StateAuthority,
                                          engine::net::RpcTargets::All, &PlayerController::OnPlayTeleportFX};
    // The summary flow runs on the master client; both count only on the way to the summary
    // or in it.
    engine::net::Rpc<bool> RPC_SetPlayerInputEnabled{this, "RPC_SetPlayerInputEnabled",
                                                     engine::net::RpcSources::MasterClient,
                                                     engine::net::RpcTargets::InputAuthority,
                                                     &PlayerController::OnSetPlayerInputEnabled};
    engine::net::Rpc<> RPC_SummaryStart{this, "RPC_SummaryStart", engine::net::RpcSources::MasterClient,
                                        engine::net::RpcTargets::InputAuthority, &PlayerController::OnSummaryStartRpc};

    // Carrying: the notices run on the named player's own client. A pick-up counts only from
    // the carrier it names (or an ape below in its stack) within kMaxCarryReach; a drop only
    // from the current carrier or the player itself, with the throw's origin within
    // kMaxCarryReach of the carrier and its force at most kMaxThrowForceModifier. The carried
    // ape asks its carrier to let go through the carrier's hands.
    engine::net::Rpc<engine::net::PlayerRef, engine::net::PlayerRef> Rpc_NotifyForcePickupOtherPlayer{
        this, "Rpc_NotifyForcePickupOtherPlayer",
        engine::net::RpcSources::Anyone("only from an ape below this one in its carry stack"),
        engine::net::RpcTargets::StateAuthority, &PlayerController::OnNotifyForcePickupOtherPlayer};
    engine::net::Rpc<engine::net::PlayerRef, engine::net::PlayerRef> Rpc_NotifyPlayerPickedUp{
        this, "Rpc_NotifyPlayerPickedUp", engine::net::RpcSources::PlayerArgument(1), engine::net::RpcTargets::StateAuthority,
        &PlayerController::OnNotifyPlayerPickedUp};
    engine::net::Rpc<engine::net::PlayerRef, engine::Vector3, engine::Vector3, float> RPC_NotifyPlayerDropped{
        this, "RPC_NotifyPlayerDropped",
        engine::net::RpcSources::Anyone("only from the current carrier or the ape itself; origin and force bounded"),
        engine::net::RpcTargets::StateAuthority, &PlayerController::OnNotifyPlayerDropped};
    static constexpr float kMaxCarryReach = 4.0f;
    static constexpr float kMaxThrowForceModifier = 50.0f;

    engine::Event<> ColorChanged;
    engine::Event<> onStunBonk;
    engine::Event<> TeleportFxPlayed;
    engine::Event<> OnTakeoffStart, OnTakeoffEnd, OnLandingStart, OnLandingEnd, OnSummaryStart, OnSummaryEnd;
    // Raised where the player's input map is switched by the summary flow.
    engine::Event<bool> PlayerInputEnabledChanged;

    // ---- queries
    Orvane::Core::IPlayerHands* InteractController() const { return dynamic_cast<Orvane::Core::IPlayerHands*>(interactController.Get()); }
    Orvane::Player::PlayerAnimatorController* AnimatorController() const { return animatorController.Get(); }
    bool IsRunnerRunning() const;
    float BaseKinematicSpeed() const { return baseKinematicSpeed; }
    engine::Vector3 BaseGravity() const { return baseGravity; }
    bool MovementEnabled() const { return movementEnabled; }
    void SetMovementEnabled(bool value) { movementEnabled = value; }
    engine::Vector3 LastWallNormal() const { return lastWallNormal; }
    void SetLastWallNormal(engine::Vector3 value) { lastWallNormal = value; }
    bool IsStunned() const { return StunType.Get() != StunTypeEnum::None; }
    bool IsSleeping() const { return StunType.Get() == StunTypeEnum::Sleep; }
    bool IsDowned() const override;
    bool IsConscious() const { return !IsStunned() && !IsDowned(); }
    bool IsInteracting() const;
    bool IsClimbing() const { return Is(Orvane::Player::MovementStateEnum::CLIMBING) || Is(Orvane::Player::MovementStateEnum::HOP_TO_CLIMB); }
    bool IsCrawling() const { return Is(Orvane::Player::MovementStateEnum::CRAWL_CLIMB); }
    bool IsOverheadClimbing() const { return Is(Orvane::Player::MovementStateEnum::OVERHEAD_CLIMBING); }
    bool IsMantling() const { return Is(Orvane::Player::MovementStateEnum::MANTLE); }
    bool IsBackflipping() const { return Is(Orvane::Player::MovementStateEnum::OVERHEAD_BACKFLIP); }
    bool IsFrontflipping() const { return Is(Orvane::Player::MovementStateEnum::CRAWL_FRONTFLIP); }
    bool IsWallSliding() const { return Is(Orvane::Player::MovementStateEnum::WALL_SLIDE); }
    bool IsJumping() const;
    bool IsBeingCarried() const { return carryingPlayerRef.Get() != engine::net::PlayerRef::None(); }
    bool IsWarping() const { return requestedWarpPosition.has_value(); }
    int ClimbableLayerMask() const { return climbingState.ClimbableLayerMask.value; }
    // The move input of this tick.
    engine::Vector2 MoveInput() const;
    Orvane::Player::BaseMovementState* CurrentState() const { return currentState; }
    Orvane::Player::BaseMovementState* StateOf(Orvane::Player::MovementStateEnum id);
    float FallingTime() const { return fallingTime; }
    // The look the last rendered frame computed (the camera writes it; the tick copies it).
    void SetRenderCameraLookRotation(engine::Vector2 look) { renderCameraLookRotation = look; }

    // ---- movement-state selection and gravity
    void checkState(float deltaTime, bool jumpPress);
    bool checkSharedMovementState(bool grounded, bool jumpPress);
    void setState(Orvane::Player::BaseMovementState* state);
    void ResetMovementState() { setState(&groundedMovementState); }
    void SetGravityEnabled(bool enableGrav);
    void SetGlobalGravityMultiplier(float gravityMult);
    void updateGravityEnabled();
    float GetMovementKinematicSpeed() const;
    // A standing capsule at `point` hits nothing on colliderMask but `ignoreCollider` itself.
    bool IsValidStandPosition(engine::Vector3 point, const engine::physics::Collider* ignoreCollider);
    void ZeroForceAndInertia();
    // Back to the player's spawn point (after a fall that lasted too long).
    void Respawn();

    // ---- carrying
    bool CanBeCarried() const;
    // `playerController`'s hands take this ape (on that player's client).
    void Interact(PlayerController* playerController);
    // The carrier lets go, throwing along its facing or along `throwDirection`.
    void Drop(float forceModifier);
    void Drop(engine::Vector3 throwDirection, float forceModifier);
    void SelfExitFromCarry();
    bool carriedAndCarryingSameMonkey() const;
    PlayerController* BeingCarryPlayer() const { return beingCarryPlayer.Get(); }
    // The carrier's point this ape hangs on while carried (none otherwise).
    engine::Transform* CarryTrackingTransform() const { return BeingCarryTrackingTransform.Get(); }

    // ---- camera and rendering
    // The look after one frame's look input: a delta of (pitch -y, yaw x) once either component
    // reaches 0.01 (per second on a gamepad), pitch clamped to -maxUp..maxDown, yaw in -180..180.
    static engine::Vector2 NextLook(engine::Vector2 look, engine::Vector2 input, bool gamepad, float deltaTime,
                                    float maxDown, float maxUp);
    void EnablePlayerRender(bool showRenderers);
    void SetCameraBasedCullingEnabled(bool shouldCull) override;
    void SetCameraLookRotation(engine::Vector2 look) override {
        CameraLookRotation = look;
        renderCameraLookRotation = look;
    }
    void AddAdditionalRenderer(engine::render::Renderer* renderer);
    void RemoveAdditionalRenderer(engine::render::Renderer* renderer);
    void AddAdditionalImageRenderer(engine::ui::Image* image);
    void RemoveAdditionalImageRenderer(engine::ui::Image* image);
    bool CameraBasedCullingEnabled() const { return cameraBasedCullingEnabled; }
    void SetLocalVisualTransformOverride(engine::Vector3 position, engine::Quaternion rotation);
    void SetLocalVisualTransformOverride(engine::Vector3 position) {
        SetLocalVisualTransformOverride(position, engine::Quaternion::identity);
    }
    void SetLocalVisualTransformOverride(engine::Quaternion rotation) {
        SetLocalVisualTransformOverride(engine::Vector3::zero, rotation);
    }
    void ResetLocalVisualTransformOverride();
    bool IsLocalVisualTransformOverrideApplied() const { return isInteractableTransformOverrideApplied; }
    // The pivot height the frame update aims at, and the pivot-to-handle direction.
    float getTargetCameraYOffset() const;
    engine::Vector3 getCameraDirection() const;
    float TargetCameraDistance() const { return targetCameraDistance; }
    engine::Vector2 RenderCameraLookRotation() const { return renderCameraLookRotation; }
    float CurrentCameraDistance() const { return currentCameraDistance; }
    // Where the follow camera was placed this frame.
    engine::Vector3 CameraPosition() const { return cameraPosition; }
    engine::Quaternion CameraRotation() const { return cameraRotation; }

    // ---- stuns, warps and mission-phase hooks
    void ApplyImpulseStun(engine::Vector3 srcPosition, float directionForce, float upForce, float minStunTime, bool shouldDown,
                          StunTypeEnum stunType, float substractStaminaAmount);
    void NotifyStunned(float stunTime, StunTypeEnum stunType);
    void NotifyMovementFreezeWithNoStun(float freezeTime);
    void PlayBonkHitReactVisualOnly(engine::Vector3 srcPosition, float directionForce, float upForce);
    void PrepareForLaunch() override { SelfExitFromCarry(); }
    void DownIfNotSeated() override;
    void WarpTo(engine::Vector3 position) override { RPC_WarpTo(position); }
    void WarpToSummaryScreen(engine::Vector3 position, engine::Quaternion rotation, bool isForVictory, std::int32_t ndx,
                             float velocity, float rotationVelocity) override {
        RPC_WarpToSummaryScreen(position, rotation, isForVictory, ndx, velocity, rotationVelocity);
    }
    void SetPlayerInputEnabled(bool enabled) override { RPC_SetPlayerInputEnabled(enabled); }
    void StartSummary() override { RPC_SummaryStart(); }
    bool DisableCameraEffects() override;
    void TakeoffStart() override { OnTakeoffStart.Invoke(); }
    void TakeoffEnd() override { OnTakeoffEnd.Invoke(); }
    void LandingStart() { OnLandingStart.Invoke(); }
    void LandingEnd() { OnLandingEnd.Invoke(); }
    void SummaryStart() { OnSummaryStart.Invoke(); }
    void SummaryEnd() { OnSummaryEnd.Invoke(); }
    float FloatRotationVelocity() const { return floatRotationVelocity; }
    float MinStunTimeLeft() const { return minStunTime; }
    float FreezeMoveTimeLeft() const { return freezeMoveTime; }

    // ---- seats, cooldowns, panic, talk
    void SetUsingInteractable(Orvane::Core::IInteractable* interactable, engine::Transform* focusTransform, bool prediction);
    void ClearUsingInteractable(Orvane::Core::IInteractable* interactable, engine::Transform* exitTransform);
    bool CanHaveTask(const BaseTaskSO* taskSo) const override;
    void NotifyTaskWithCooldownGroup(TaskCooldownGroup group) override { Rpc_NotifyTaskWithCooldownGroup(group); }
    // ---- rooms: the volumes report to the vitals (the ape's room status listener)
    bool IsSimulatedHere() const override { return IsValid() && HasStateAuthority(); }
    bool IsLocalOccupant() const override { return Local() == this; }
    Orvane::Map::IRoomStatusListener* RoomStatusListener() const override;
    // The mission's suit (the deep-space suit in an endless run) in the crew colour, on every peer.
    void RefreshSuitMaterialAndColor();
    void cleanupRuntimeSuitMaterial();
    const std::shared_ptr<engine::render::Material>& RuntimeSuitMaterial() const { return runtimeSuitMaterialInstance; }
    // A tool of `playerController` hit this avatar; the hands pass it on.
    void HitWithPickupable(PlayerController* playerController);
    // Where a station wants the hands (none releases them): passed to the avatar's IK.
    void SetGrabIKTarget(engine::Transform* target, IKGrabType type);
    bool IsPanic() const;
    void PlayTalkVocalization();
    int TalkLinesPlayed() const { return talkLinesPlayed; }

    void Spawned() override;
    void AfterSpawned() override;
    void Despawned(engine::net::NetworkRunner* runner, bool hasState) override;
    void FixedUpdateNetwork() override;
    void Render() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool Is(Orvane::Player::MovementStateEnum id) const { return IsValid() && currentStateEnum.Get() == id; }
    void onCharacterMotorSpawn();
    void OnNetworkDataChange();
    void OnColorChangedRender();
    void OnMissionSettingsChangedRender();
    void registerMissionSettingsListener();
    void unregisterMissionSettingsListener();
    void OnWarpTo(engine::Vector3 position, const engine::net::RpcInfo& info);
    void OnApplyImpulseStun(engine::Vector3 srcPosition, float directionForce, float upForce, float minStunTime,
                            bool shouldDown, StunTypeEnum stunType, float substractStaminaAmount,
                            const engine::net::RpcInfo& info);
    void OnWarpToSummaryScreen(engine::Vector3 position, engine::Quaternion rotation, bool isForVictory, std::int32_t ndx,
                               float velocity, float rotationVelocity, const engine::net::RpcInfo& info);
    void OnPlayTeleportFX();
    void OnSetPlayerInputEnabled(bool shouldEnablePlayerInput, const engine::net::RpcInfo& info);
    void OnSummaryStartRpc(const engine::net::RpcInfo& info);
    void onStunTypeChangedRender();
    void handleBounceMovement();
    // An interrupting ship shake stuns the local player briefly.
    void OnShipShaken(float duration, float intensity, bool shouldInterrupt, float delay);
    void ListenToShipShakes();
    void UpdateCamera(float deltaTime);
    void OnCarryingPlayerChanged();
    void OnNotifyForcePickupOtherPlayer(engine::net::PlayerRef playerRef, engine::net::PlayerRef playerRefToPickUp,
                                        const engine::net::RpcInfo& info);
    void OnNotifyPlayerPickedUp(engine::net::PlayerRef target, engine::net::PlayerRef carrier, const engine::net::RpcInfo& info);
    void OnNotifyPlayerDropped(engine::net::PlayerRef player, engine::Vector3 origin, engine::Vector3 throwDirection,
                               float forceModifier, const engine::net::RpcInfo& info);
    void ClearCarry();
    void setCarryPosition(bool applyPredictionSmoothing);
    void refreshCamera();
    bool FromMaster(const engine::net::RpcInfo& info) const;
    // On the way to the summary or in it, as this peer sees the match.
    bool InSummaryFlow() const;
    void OnNotifyTaskWithCooldownGroup(TaskCooldownGroup group, const engine::net::RpcInfo& info);
    void SetCapsuleRadius(float radius);
    std::array<Orvane::Player::BaseMovementState*, 16> States();

    bool movementEnabled = true;
    engine::Vector3 lastWallNormal;
    float baseKinematicSpeed = 0;
    engine::Vector3 baseGravity;
    Orvane::Player::BaseMovementState* currentState = nullptr;
    bool lastClimbCheck = false;
    bool lastOverheadClimateCheck = false;
    float minStunTime = 0, maxStunTime = 0, freezeMoveTime = 0, minStunFromMovingTime = 0;
    float fallingTime = 0;
    bool localGravityEnabled = true;
    float globalGravityMultiplier = 1.0f;
    std::optional<engine::Vector3> requestedWarpPosition;
    std::optional<engine::Quaternion> requestedWarpRotation;
    engine::Vector2 renderCameraLookRotation;
    engine::Ref<engine::Transform> BeingCarryTrackingTransform;
    bool networkDataSubscribed = false;
    int talkLinesPlayed = 0;
    std::shared_ptr<engine::render::Material> runtimeSuitMaterialInstance;
    std::shared_ptr<engine::render::Material> lastSourceSuitMaterial;
    engine::Ref<Orvane::Session::GameManager> missionSettingsSource;
    float floatVelocity = 0;
    engine::Vector3 previousFloatDirection;
    engine::Vector3 floatOriginPosition;
    // When the float's lines may next go to the log.
    float nextBounceLogTime = 0;
    float nextSlowedLogTime = 0;
    float floatRotationVelocity = 0;
    engine::Ref<Orvane::Ship::ShipSystem> shipShakeSource;
    engine::Ref<PlayerController> beingCarryPlayer;
    std::optional<std::pair<engine::Vector3, engine::Vector3>> dropThrowRay;
    float cameraDampVelocity = 0;
    float targetCameraDistance = 0;
    float currentCameraDistance = 0;
    engine::Vector3 cameraVelocity;
    engine::Vector3 lastRaycastPosition;
    std::array<engine::physics::Collider*, 1> colliderCache{};
    // The pivot-to-camera cast length of this frame (the target distance).
    float cameraCastDistance() const;
    engine::Vector3 cameraPosition;
    engine::Quaternion cameraRotation = engine::Quaternion::identity;
    bool isInteractableTransformOverrideApplied = false;
    engine::Vector3 interactableTransformOverridePosition;
    engine::Quaternion interactableTransformOverrideRotation = engine::Quaternion::identity;
};

} // namespace Player
