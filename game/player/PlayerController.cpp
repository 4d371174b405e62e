/*
 * Runs a player avatar from spawn to despawn: it wires up the motor, camera and suit colour, then
 * simulates the avatar tick by tick on its state authority. Requests such as warps and throws are
 * stored first and applied at the start of a tick, so the motor is moved at one known point. The
 * tick then passes through a chain of early returns (defeat pose, stunned or carried, held,
 * interacting), and movement states run only when none applies. Rendering feeds back into
 * simulation through renderCameraLookRotation, which each tick that gets past the defeat pose
 * copies into the networked look.
 */
#include "game/player/PlayerController.h"

#include "game/player/PlayerAnimatorController.h"
#include "game/player/PlayerIKController.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Material.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "engine/net/NetworkedFields.h"
#include "engine/core/Transform.h"
#include "engine/base/WorldLocal.h"
#include "engine/kcc/CharacterController.h"
#include "engine/kcc/EnvironmentProcessor.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/input/CursorManager.h"
#include "game/core/PlayerCapabilityServices.h"
#include "game/session/GameManager.h"
#include "game/session/GameSessionRunner.h"
#include "game/mission/GameStateMachine.h"
#include "game/session/PlayerNetworkData.h"
#include "game/player/PlayerInputBehaviour.h"
#include "game/player/PlayerSystem.h"
#include "game/presentation/PlayerVisuals.h"
#include "game/ship/ShipSystem.h"
#include "game/presentation/RoomCulling.h"

#include <cmath>

namespace Player {

namespace {
struct LocalSlot {
    engine::Ref<PlayerController> local;
};
} // namespace

PlayerController* PlayerController::Local() { return engine::WorldStatic<LocalSlot>().local.Get(); }

// Keeps two registries in step, this world's slot and the crew member interface's own. Passing
// null clears both, so a change of the local avatar should go through here.
void PlayerController::SetLocal(PlayerController* controller) {
    engine::WorldStatic<LocalSlot>().local = controller;
    Orvane::Core::IMissionCrewMember::SetLocal(controller);
}

bool PlayerController::IsRunnerRunning() const {
    engine::net::NetworkRunner* runner = Runner();
    return runner && runner->IsRunning();
}

// The order of the tests matters: the networked Downed flag is read only once the vitals are known
// to be alive and valid. Missing vitals count as not downed.
bool PlayerController::IsDowned() const { return VitalsController.IsAlive() && VitalsController->IsValid() && VitalsController->Downed.Get(); }

bool PlayerController::IsInteracting() const {
    Orvane::Core::IPlayerHands* hands = InteractController();
    return hands && hands->ActiveInteractable() != nullptr;
}

bool PlayerController::IsJumping() const {
    // An avatar that is not valid counts as grounded, so the answer is false without reading the
    // networked state.
    switch (IsValid() ? currentStateEnum.Get() : Orvane::Player::MovementStateEnum::GROUNDED_MOVEMENT) {
    case Orvane::Player::MovementStateEnum::GROUNDED_JUMP:
    case Orvane::Player::MovementStateEnum::CLIMBING_JUMP:
    case Orvane::Player::MovementStateEnum::OVERHEAD_CLIMBING_JUMP:
    case Orvane::Player::MovementStateEnum::WALL_JUMP:
    case Orvane::Player::MovementStateEnum::BACKFLIP_TO_JUMP:
    case Orvane::Player::MovementStateEnum::FRONTFLIP_TO_JUMP: return true;
    default: return false;
    }
}

engine::Vector2 PlayerController::MoveInput() const {
    return Input.IsAlive() && Input->IsValid() ? Input->FixedInput().MoveDirection : engine::Vector2{};
}

// The position in this array is the numeric value of MovementStateEnum. StateOf indexes by it and
// onCharacterMotorSpawn stamps it into each state, so a new or moved state has to change in the
// enum and here together. The pointers lead to members of this object and live as long as it does.
std::array<Orvane::Player::BaseMovementState*, 16> PlayerController::States() {
    return {&groundedMovementState, &groundedJumpState,   &climbingState,         &overheadClimbState,
            &climbingJumpState,     &overheadClimbingJumpState, &overheadDropState, &hopToClimbState,
            &mantleState,           &crawlClimbState,     &overheadBackflipState, &crawlFrontflipState,
            &wallSlideState,        &wallJumpState,       &backflipToJumpState,   &frontflipToJumpState};
}

Orvane::Player::BaseMovementState* PlayerController::StateOf(Orvane::Player::MovementStateEnum id) {
    auto index = static_cast<size_t>(id);
    // An id outside 0 to 15 yields null, so callers have to test the result.
    return index < 16 ? States()[index] : nullptr;
}

void PlayerController::OnEnable() {
    if (!IsDummyPlayer)
        if (auto* system = PlayerSystem::Instance()) system->RegisterPlayer(this);
}

void PlayerController::OnDisable() {
    if (!IsDummyPlayer)
        if (auto* system = PlayerSystem::Instance()) system->UnregisterPlayer(this);
    // Also called from Despawned, so the cleanup has to tolerate running twice.
    cleanupRuntimeSuitMaterial();
}

void PlayerController::Spawned() {
    engine::net::NetworkRunner* runner = Runner();
    // Dummies skip this block and so never claim the local slot. The hit collider is switched off
    // only on the owner's client; this code leaves it alone on the other peers' copies.
    if (HasStateAuthority() && !IsDummyPlayer) {
        SetLocal(this);
        PlayerRef = runner->LocalPlayer();
        if (hitColliderObject.IsAlive()) hitColliderObject->SetActive(false);
    }
    if (HasInputAuthority()) {
        // Brings the yaw into 0 up to 360: -90 becomes 270, and 400 becomes 40.
        float yaw = std::fmod(transform()->eulerAngles().y + 360.0f, 360.0f);
        CameraLookRotation = engine::Vector2{0, yaw};
        // The render copy needs the same start value, because the tick overwrites
        // CameraLookRotation with it and the spawn yaw would be lost.
        renderCameraLookRotation = engine::Vector2{0, yaw};
        CameraLookRotationHasOverride = false;
        CameraLookRotationOverrideValue = engine::Vector2{};
    }
    if (HasInputAuthority()) {
        if (auto* follow = Orvane::Presentation::PlayerCameraFollow::Instance()) {
            camera = follow->Camera();
            cameraBrain = follow->Brain();
        }
    }
    if (HasStateAuthority() && !IsDummyPlayer)
        if (auto* culling = Orvane::Presentation::OcclusionVolumeManager::Instance()) culling->ForceRecalculate();
    cameraDampVelocity = 0;
    if (CameraPivot.IsAlive() && CameraHandle.IsAlive())
        targetCameraDistance = currentCameraDistance =
            engine::Vector3::Distance(CameraPivot->position(), CameraHandle->position());
    // The movement states are set up from the motor's spawn callback, since that setup uses the
    // motor's collider.
    if (CharacterMotor.IsAlive()) CharacterMotor->InvokeOnSpawn([this](engine::kcc::CharacterController&) { onCharacterMotorSpawn(); });
    if (Env.IsAlive()) {
        // Remembers the unmodified speed and gravity, so that later changes to Env can be worked
        // out from the original values.
        baseKinematicSpeed = Env->KinematicSpeed;
        baseGravity = Env->Gravity;
    }
    SummaryScreenType = SummaryScreenTypeEnum::None;
    if (!IsDummyPlayer && NetworkData.IsAlive()) {
        NetworkData->NameOrStatusUpdated += {this, &PlayerController::OnNetworkDataChange};
        // Despawned removes the handler only when this flag is set, so the two have to change
        // together.
        networkDataSubscribed = true;
        if (HasStateAuthority()) ColorIndex = NetworkData->UniqueIndex.Get();
        RefreshSuitMaterialAndColor();
        registerMissionSettingsListener();
    }
}

void PlayerController::onCharacterMotorSpawn() {
    if (auto* collider = CharacterMotor->collider()) collider->gameObject()->layer = gameObject()->layer;
    auto states = States();
    for (size_t i = 0; i < states.size(); ++i) {
        // The back pointer and index are set before OnSpawned, so a state can already use them
        // there.
        states[i]->PC = this;
        states[i]->StateIndex = static_cast<Orvane::Player::MovementStateEnum>(i);
        states[i]->OnSpawned();
    }
}

void PlayerController::AfterSpawned() {
    if (IsDummyPlayer) return;
    // Reads the index again, so a value assigned since Spawned is still picked up. The listener
    // registration below is also reached from both places and has to cope with a second call.
    if (NetworkData.IsAlive() && HasStateAuthority()) ColorIndex = NetworkData->UniqueIndex.Get();
    RefreshSuitMaterialAndColor();
    registerMissionSettingsListener();
}

void PlayerController::OnNetworkDataChange() {
    // Only the owner writes the index. The repaint follows from the change callback bound to
    // ColorIndex, which is why nothing is refreshed here.
    if (NetworkData.IsAlive() && HasStateAuthority()) ColorIndex = NetworkData->UniqueIndex.Get();
}

void PlayerController::OnColorChangedRender() {
    // The suit is refreshed before the event goes out, so listeners find the new colour in place.
    RefreshSuitMaterialAndColor();
    ColorChanged.Invoke();
}

void PlayerController::Despawned(engine::net::NetworkRunner*, bool) {
    if (IsBeingCarried() && HasStateAuthority()) carryingPlayerRef = engine::net::PlayerRef::None();
    BeingCarryTrackingTransform = nullptr;
    if (auto* animator = animatorController.Get()) animator->ForceUpdateCarryingVisuals();
    if (networkDataSubscribed && NetworkData.IsAlive())
        NetworkData->NameOrStatusUpdated -= {this, &PlayerController::OnNetworkDataChange};
    networkDataSubscribed = false;
    unregisterMissionSettingsListener();
    cleanupRuntimeSuitMaterial();
    if (auto* ship = shipShakeSource.Get()) ship->ShipShaken -= {this, &PlayerController::OnShipShaken};
    shipShakeSource = nullptr;
    if (HasInputAuthority() || Local() == this) {
        // The slot is cleared only if it still holds this avatar, so a late despawn cannot wipe
        // out a successor that has already registered.
        if (Local() == this) SetLocal(nullptr);
        Orvane::Player::SetCursorLayerIfPresent(Orvane::Input::CursorStateLayer::Task, false);
    }
}

// Only stores the target, and the next tick that reaches the warp step moves the motor. A second
// request before then replaces the first, and IsWarping stays true in between.
void PlayerController::OnWarpTo(engine::Vector3 position, const engine::net::RpcInfo&) { requestedWarpPosition = position; }

void PlayerController::SetCapsuleRadius(float radius) {
    // Called on nearly every simulated tick, so the motor is touched only when the radius really
    // differs.
    if (CharacterMotor.IsAlive() && CharacterMotor->radius() != radius) CharacterMotor->SetRadius(radius);
}

void PlayerController::ZeroForceAndInertia() {
    if (!CharacterMotor.IsAlive()) return;
    CharacterMotor->SetExternalForce(engine::Vector3::zero);
    CharacterMotor->SetExternalAcceleration(engine::Vector3::zero);
    CharacterMotor->SetKinematicVelocity(engine::Vector3::zero);
    CharacterMotor->SetDynamicVelocity(engine::Vector3::zero);
}

void PlayerController::Respawn() {
    auto* gm = Orvane::Session::GameManager::Instance();
    Orvane::Session::MapData* map = gm ? gm->GetCurrentMapData() : nullptr;
    // Without network data the first spawn index is used, and without a map the point is a default
    // vector.
    int index = NetworkData.IsAlive() ? NetworkData->UniqueIndex.Get() : 0;
    engine::Vector3 point = map ? map->GetSpawnPosition(index) : engine::Vector3{};
    ZeroForceAndInertia();
    // The warp goes through the same stored request as any other, so the avatar is still at its
    // old position when this returns.
    RPC_WarpTo(point);
    RPC_PlayTeleportFX();
    ResetMovementState();
}

void PlayerController::FixedUpdateNetwork() {
    // Copies on other peers stop here, as does the owner until its motor has spawned. Nothing
    // below tests the motor again.
    if (!HasStateAuthority() || !CharacterMotor.IsAlive() || !CharacterMotor->isSpawned()) return;
    engine::net::NetworkRunner* runner = Runner();
    float dt = runner->DeltaTime();
    engine::kcc::CharacterController& motor = *CharacterMotor;

    // 1. Pending warp and turn.
    if (requestedWarpPosition) {
        motor.SetPosition(*requestedWarpPosition, true);
        requestedWarpPosition.reset();
    }
    if (requestedWarpRotation) {
        motor.SetLookRotation(*requestedWarpRotation);
        requestedWarpRotation.reset();
    }
    // 2. Pending throw.
    if (dropThrowRay) {
        // Runs after the warp, so the throw's origin wins if both are pending. Old kinematic
        // velocity is cleared first to keep it from adding to the throw. With ThrowForce 0.5 and a
        // modifier of 4, the impulse is twice the direction vector. The modifier then returns to 1
        // so it does not carry over to the next throw.
        motor.SetPosition(dropThrowRay->first, true);
        motor.SetKinematicVelocity(engine::Vector3::zero);
        motor.AddExternalImpulse(dropThrowRay->second * (ThrowForce * throwForceModifier));
        dropThrowRay.reset();
        throwForceModifier = 1.0f;
    }
    // 3. A downed player loses its stun.
    if (IsDowned() && IsStunned()) StunType = StunTypeEnum::None;
    // 4. A defeat pose only floats.
    if (static_cast<int>(SummaryScreenType.Get()) >= static_cast<int>(SummaryScreenTypeEnum::Defeat)) {
        // The comparison relies on the enum's order: Defeat and the values after it (4 to 6) stop
        // here, while the victory poses (1 to 3) go on through the tick.
        handleBounceMovement();
        return;
    }
    // 5. The talk line.
    if (TalkVocalizationTimer.Get().Expired(runner)) {
        ++talkLinesPlayed;
        // Clearing the timer keeps one expiry from being counted again on the next tick.
        TalkVocalizationTimer = engine::net::TickTimer::None();
    }
    // 6. The summary look.
    auto* gm = Orvane::Session::GameManager::Instance();
    Orvane::Mission::GameStateMachine* machine = gm ? Orvane::Mission::MatchMachine(gm) : nullptr;
    if (machine && dynamic_cast<Orvane::Mission::SummaryStateBehaviour*>(machine->ActiveState())) {
        // The override is held beside the player's own look and does not replace it, so the copy
        // in the next step still goes ahead.
        CameraLookRotationHasOverride = true;
        CameraLookRotationOverrideValue = engine::Vector2{};
    }
    // 7. The look of the last rendered frame.
    CameraLookRotation = renderCameraLookRotation;
    // 8. Stun clocks.
    minStunTime -= dt;
    maxStunTime -= dt;
    // Recovery time builds up only on the ground, or in the air once maxStunTime has run out. With
    // additionalStunTime 0.5 and ticks of 0.125 s, a count starting at 0 reaches exactly 0.5 on
    // the fourth tick, which is not enough, and the stun ends on the fifth if minStunTime is also
    // used up. A player who is not downed or carried can then move in that same tick.
    if (IsStunned() && (motor.Data().IsGrounded || maxStunTime <= 0)) {
        minStunFromMovingTime += dt;
        if (minStunFromMovingTime > additionalStunTime && minStunTime <= 0) StunType = StunTypeEnum::None;
    }
    // 10. Stunned, downed or carried: no movement state runs.
    if (!IsConscious() || IsBeingCarried()) {
        SetCapsuleRadius(stunnedColliderRadius);
        motor.SetInputDirection(engine::Vector3::zero);
        if (carriedAndCarryingSameMonkey()) {
            SelfExitFromCarry();
            return;
        }
        // The start time is -1 by default, so the test for a positive value rules out a carry with
        // no recorded start. With a threshold of 3 s and a start at 12.0, a jump at 14.9 is
        // ignored and one at 15.1 breaks free.
        if (AllowSelfExitCarryEnabled && IsBeingCarried() && BeingCarriedStartedTime.Get() > 0 &&
            runner->SimulationTime() - BeingCarriedStartedTime.Get() > AllowSelfExitCarryTimeThreshold && Input.IsAlive() &&
            Input->WasActivated(Orvane::Player::PlayerInputAction::Jump))
            SelfExitFromCarry();
        // Motion is zeroed while hanging so that no speed builds up for the moment of release. A
        // stunned player with no carry point skips this and keeps its momentum.
        if (BeingCarryTrackingTransform.IsAlive()) {
            ZeroForceAndInertia();
            setCarryPosition(false);
        }
        return;
    }
    // 11. Conscious and free.
    SetCapsuleRadius(colliderRadius);
    // The networked carrier is already none here, but the carry point may still be set. The avatar
    // stays on it until that reference is cleared.
    if (BeingCarryTrackingTransform.IsAlive()) {
        motor.SetInputDirection(engine::Vector3::zero);
        ZeroForceAndInertia();
        setCarryPosition(false);
        return;
    }
    // Returns ahead of the fall guard, so fallingTime is neither raised nor reset during an
    // interaction.
    if (IsInteracting()) {
        motor.SetInputDirection(engine::Vector3::zero);
        ZeroForceAndInertia();
        return;
    }
    // Counts only real falls: under gravity of -9.81 a speed of -6 counts, while under gravity of
    // -2 no speed does. A tick that reaches this test and fails it sets the count back to zero.
    if (!motor.Data().IsGrounded && Env.IsAlive() && Env->Gravity.y < -4.0f && motor.Data().DynamicVelocity.y < -0.5f) {
        fallingTime += dt;
        if (fallingTime > 10.0f) {
            fallingTime = 0;
            engine::Debug::Log("Falling too long, resetting position");
            Respawn();
        }
    } else {
        fallingTime = 0;
    }
    // Reached only with no carrier and no live carry point, so this clears leftovers of an earlier
    // carry.
    BeingCarryTrackingTransform = nullptr;
    carryingPlayerRef = engine::net::PlayerRef::None();
    beingCarryPlayer = nullptr;
    bool jump = Input.IsAlive() && Input->WasActivated(Orvane::Player::PlayerInputAction::Jump);
    freezeMoveTime -= dt;
    bool frozen = freezeMoveTime > 0 || !movementEnabled;
    if (frozen) {
        motor.SetInputDirection(engine::Vector3::zero);
        // Zero input alone would leave a hanging player its existing velocity. Frozen players in
        // other states keep theirs.
        if (currentState == &overheadClimbState) ZeroForceAndInertia();
        jump = false;
    }
    // State selection runs even while frozen, with the jump suppressed, so the state can still
    // change. Only the state's own update is skipped below.
    checkState(dt, jump);
    if (frozen || !currentState) return;
    currentState->FixedUpdateState(dt);
}

void PlayerController::Render() {
    ListenToShipShakes();
    // Runs once per frame, and the look it produces reaches the simulation at the next tick's
    // copy.
    UpdateCamera(engine::Time::deltaTime());
}

// Lists the authored setup only. The camera and its brain are absent because Spawned fetches them,
// and networked fields and per-tick clocks are left out too.
void PlayerController::Reflect(engine::FieldVisitor& v) {
    v("CharacterMotor", CharacterMotor);
    v("Env", Env);
    v("Input", Input);
    v("NetworkData", NetworkData);
    // The key differs from the member's name in its capital letter, as does the next one, so keys
    // should not be derived from the C++ names.
    v("InteractController", interactController);
    v("AnimatorController", animatorController);
    v("PenaltyController", PenaltyController);
    v("VitalsController", VitalsController);
    v("hitColliderObject", hitColliderObject);
    v("IsDummyPlayer", IsDummyPlayer);
    v("ForcedPanic", ForcedPanic);
    v("colliderRadius", colliderRadius);
    v("stunnedColliderRadius", stunnedColliderRadius);
    v("additionalStunTime", additionalStunTime);
    v("ThrowForce", ThrowForce);
    v("colliderMask", colliderMask);
    v("poopCooldown", poopCooldown);
    v("talkVocalizationDelay", talkVocalizationDelay);
    v("AllowSelfExitCarryEnabled", AllowSelfExitCarryEnabled);
    v("AllowSelfExitCarryTimeThreshold", AllowSelfExitCarryTimeThreshold);
    v("suitRenderers", suitRenderers);
    v("defaultSuitMaterial", defaultSuitMaterial);
    v("deepSpaceSuitMaterial", deepSpaceSuitMaterial);
    v("missionSuitMaps", missionSuitMaps);
    v("playerIKController", playerIKController);
    v("CameraPivot", CameraPivot);
    v("CameraHandle", CameraHandle);
    v("MaxCameraDownAngle", MaxCameraDownAngle);
    v("MaxCameraUpAngle", MaxCameraUpAngle);
    v("CameraDistanceSmoothTime", CameraDistanceSmoothTime);
    v("CameraDistanceMaxSpeed", CameraDistanceMaxSpeed);
    v("stunnedCameraDistanceMultiplier", stunnedCameraDistanceMultiplier);
    v("cameraCollisionLayerMask", cameraCollisionLayerMask);
    v("cameraRaycastCollisionLayerMask", cameraRaycastCollisionLayerMask);
    v("cameraAdditionalDistance", cameraAdditionalDistance);
    v("cameraSmallCollisionRadius", cameraSmallCollisionRadius);
    v("cameraCollisionRadius", cameraCollisionRadius);
    v("cameraSmoothTime", cameraSmoothTime);
    v("cameraPivotYPosition", cameraPivotYPosition);
    v("renderers", renderers);
    v("additionalRenderers", additionalRenderers);
    v("additionalImageRenderers", additionalImageRenderers);
    v("cameraBasedCullingEnabled", cameraBasedCullingEnabled);
    v("debugLogSpeed", debugLogSpeed);
    v("playerTransformModifier", playerTransformModifier);
    // The states are held by value, so their settings are visited as part of this component. Their
    // back pointer and index are filled in at motor spawn.
    v("groundedMovementState", groundedMovementState);
    v("groundedJumpState", groundedJumpState);
    v("climbingState", climbingState);
    v("overheadClimbState", overheadClimbState);
    v("climbingJumpState", climbingJumpState);
    v("overheadClimbingJumpState", overheadClimbingJumpState);
    v("overheadDropState", overheadDropState);
    v("hopToClimbState", hopToClimbState);
    v("mantleState", mantleState);
    v("crawlClimbState", crawlClimbState);
    v("overheadBackflipState", overheadBackflipState);
    v("crawlFrontflipState", crawlFrontflipState);
    v("wallSlideState", wallSlideState);
    v("wallJumpState", wallJumpState);
    v("backflipToJumpState", backflipToJumpState);
    v("frontflipToJumpState", frontflipToJumpState);
}

} // namespace Player
