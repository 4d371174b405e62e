/*
 * Carries one player's use of a station from the local request to its end on the peers. Interact
 * shows the use at once and asks the AuthorityHandler for state authority; the granted callback
 * records a focus-camera user in FocusPlayer and runs the start hooks, the refused one rolls back.
 * EndInteract clears FocusPlayer through the same handshake. onFocusPlayerChanged brings a peer's
 * view in line with FocusPlayer, and FixedUpdate settles what is left over: a joiner's first view,
 * highlights nobody renews and a user whose end was refused.
 */
#include "game/presentation/OutlineMesh.h"
#include "game/interactable/Interactable.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/render/rig/VirtualCamera.h"
#include "game/core/ControllerGuidePromptSo.h"
#include "game/input/CursorManager.h"
#include "game/input/InputManager.h"
#include "game/interactable/InteractablePenaltyController.h"
#include "game/interactable/InteractableSideEffectSpawner.h"
#include "game/mission/ItemDefinitions.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/mission/TaskSideEffects.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "game/ui/HudPips.h"
#include "game/utilities/AuthorityHandler.h"
#include "game/utilities/NetworkExtensions.h"

#include <exception>

namespace Orvane::Interactable {

using engine::net::PlayerRef;

namespace {

::Player::PlayerController* LocalAvatar() { return ::Player::PlayerController::Local(); }

PlayerInteractController* LocalHands() {
    ::Player::PlayerController* avatar = LocalAvatar();
    // The avatar may be null here, so callers test the returned hands before using them.
    return PlayerInteractController::Of(avatar);
}

} // namespace

// ---- lifecycle

void Interactable::Awake() {
    originalTaskConfig_ = TaskConfig;
    SetLookingHighlight(false);
    SetInterestHighlight(false);
}

void Interactable::Spawned() {
    if (Object() && Object()->DestroyWhenStateAuthorityLeaves)
        engine::Debug::LogError("DestroyWhenStateAuthorityLeaves is set on " + Name(), this);
    // The queries on FocusPlayer, EndInteract and onFocusPlayerChanged test this flag first, so
    // they do nothing useful before this point.
    isSpawned = true;
}

::AuthorityHandler* Interactable::AuthorityHandler() {
    // Looked up on first need; while nothing is found the reference stays unset and the next call
    // searches again, so callers must handle null.
    if (!authorityHandler.IsSet()) authorityHandler = GetComponent<::AuthorityHandler>();
    return authorityHandler.Get();
}

bool Interactable::IsValid() const { return Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(this); }

bool Interactable::IsActivePlayer(PlayerRef player) const {
    engine::net::NetworkRunner* runner = Runner();
    return runner && runner->IsPlayerValid(player);
}

bool Interactable::IsLocalActiveInteractable() const {
    PlayerInteractController* hands = LocalHands();
    // The cast gives both sides the same interface type. This asks what the local hands hold now,
    // which can differ from FocusPlayer while a handshake is under way.
    return hands && hands->ActiveInteractable() == static_cast<const Core::IInteractable*>(this);
}

std::string Interactable::Name() const { return gameObject() ? gameObject()->name() : std::string("?"); }

// ---- queries

bool Interactable::IsInteracting() const { return Runner() && isSpawned && !FocusPlayer.Get().IsNone(); }

// Goes by the networked user, so during the predicted part of Interact it is still false.
bool Interactable::IsLocalPlayerInteracting() const {
    engine::net::NetworkRunner* runner = Runner();
    return runner && isSpawned && FocusPlayer.Get() == runner->LocalPlayer();
}

bool Interactable::ShouldRenderPlayer() const {
    return !focusCamera.IsSet() || InteractionAction != Core::IPlayerHands::InteractActionType::None;
}

bool Interactable::IsLockedOut() const {
    auto* controller = InteractablePenaltyController.Get();
    return controller && controller->HasPenaltyEffectOfType<LockoutTaskSideEffectSo>();
}

bool Interactable::IsBroken() const {
    auto* controller = InteractablePenaltyController.Get();
    return controller && controller->HasPenaltyEffectOfType<BrokenTaskSideEffectSo>();
}

// The first failing test decides the reported reason: an unresearched station that is also in use
// reports NeedsResearch. The spawn test stands before the one that reads FocusPlayer. A current
// user is refused too, even when it is the one asking. An empty requiredPickupables demands
// nothing, while a null player fails any non-empty list.
bool Interactable::CanInteract(PlayerInteractController* player, InteractFailureType& failureType) {
    failureType = InteractFailureType::None;
    if (!isResearchEnabled) failureType = InteractFailureType::NeedsResearch;
    else if (!isSpawned) failureType = InteractFailureType::IsSpawned;
    else if (!checkCanInteract(player)) failureType = InteractFailureType::CheckCanInteract;
    // A user who has left the session blocks nobody.
    else if (IsActivePlayer(FocusPlayer.Get())) failureType = InteractFailureType::FocusPlayer;
    else if (!requiredPickupables.empty() && (!player || !player->HasPickupable(&requiredPickupables)))
        failureType = InteractFailureType::RequiredPickupable;
    else if (IsLockedOut()) failureType = InteractFailureType::Lockout;
    else if (IsBroken()) failureType = InteractFailureType::Broken;
    return failureType == InteractFailureType::None;
}

void Interactable::SetResearchEnabled(bool isEnabled) {
    // The flag is stored before the event, so a listener that calls CanInteract sees the new
    // state. The event fires on each call, even when the value has not changed.
    isResearchEnabled = isEnabled;
    if (isEnabled) onIsResearchEnabled.Invoke();
    else onIsResearchDisabled.Invoke();
}

// ---- the use cycle

void Interactable::SetFocusCameraActive(bool active) {
    if (focusCamera.IsAlive()) focusCamera->gameObject()->SetActive(active);
}

void Interactable::RemovePip() { UI::HudPipManager::RemoveTaskPip(this); }

// Works in two phases: a prediction shown before authority is granted, then the real start in the
// callback. Whatever the prediction sets up must be undone on refusal, by
// onPredictiveRollbackInteractStart or EndInteract.
void Interactable::Interact(PlayerInteractController* interactor) {
    InteractFailureType failure;
    if (!interactor) return;
    // Only a missing item reaches the player; every other refusal is silent.
    if (!CanInteract(interactor, failure)) {
        if (failure == InteractFailureType::RequiredPickupable) interactor->ShowInteractableRequiresPickupable(this);
        return;
    }
    ::AuthorityHandler* handler = AuthorityHandler();
    if (!handler) {
        engine::Debug::LogError("Interactable " + Name() + " has no AuthorityHandler", this);
        return;
    }

    const bool focused = ShouldUseFocusCamera(interactor);
    // Only local things are touched here; FocusPlayer waits for the grant. The last argument of
    // SetUsingInteractable is true for this predicted call and false for the confirmed one.
    if (focused) {
        SetFocusCameraActive(true);
        RemovePip();
        if (::Player::PlayerController* avatar = LocalAvatar()) avatar->SetUsingInteractable(this, focusTransform.Get(), true);
    } else if (InteractionAction != Core::IPlayerHands::InteractActionType::None) {
        interactor->CurrentInteractAction = InteractionAction;
    }
    onLocalPlayerPredictiveInteractStart.Invoke();
    onPredictiveInteractStart(interactor);

    // The answer may come after the station or the user is destroyed, so the callbacks hold
    // references and not raw pointers. A lost station ends the callback, but a lost user is passed
    // to the hooks as null.
    engine::Ref<Interactable> self(this);
    engine::Ref<PlayerInteractController> user(interactor);
    handler->RequestAuthority(
        [self, user] {
            Interactable* me = self.Get();
            PlayerInteractController* who = user.Get();
            if (!me) return;
            // Asked again because the answer may have changed while the request was pending.
            // Without a focus camera FocusPlayer is not written, so such an action does not occupy
            // the station for others.
            if (me->ShouldUseFocusCamera(who)) {
                if (engine::net::NetworkRunner* runner = me->Runner()) me->FocusPlayer = runner->LocalPlayer();
                me->onLocalPlayerInteracting.Invoke();
                me->SetFocusCameraActive(true);
                me->RemovePip();
                me->onDoesNotHaveTaskForPlayer.Invoke();
                if (::Player::PlayerController* avatar = LocalAvatar())
                    avatar->SetUsingInteractable(me, me->focusTransform.Get(), false);
            }
            // Both hooks share one try: if the first throws, onInteractStart is skipped. The error
            // is logged and FocusPlayer stays as set above.
            try {
                me->onPredictiveCompleteInteractStart(who);
                me->onInteractStart(who);
            } catch (const std::exception& e) {
                engine::Debug::LogError(std::string("Error while starting interact: ") + e.what(), me);
            }
        },
        [self, user] {
            Interactable* me = self.Get();
            if (!me) return;
            // The hook undoes the station's own prediction first; EndInteract then switches off
            // the camera and frees the avatar.
            me->onPredictiveRollbackInteractStart(user.Get());
            me->EndInteract();
        });
}

// The local side is taken down at once, while clearing FocusPlayer and calling onInteractFinish
// wait for authority. A refusal has no callback, so the old user stays on record until FixedUpdate
// lets it go.
void Interactable::EndInteract() {
    if (!isSpawned) return;
    // Must come before the request: a grant that arrives at once would already have cleared
    // FocusPlayer, and the event would be lost.
    if (IsLocalPlayerInteracting()) onLocalPlayerDoneInteracting.Invoke();
    if (::AuthorityHandler* handler = AuthorityHandler()) {
        engine::Ref<Interactable> self(this);
        handler->RequestAuthority(
            [self] {
                Interactable* me = self.Get();
                if (!me) return;
                me->FocusPlayer = PlayerRef::None();
                try {
                    me->onInteractFinish();
                } catch (const std::exception& e) {
                    engine::Debug::LogError(std::string("Error while ending interact: ") + e.what(), me);
                }
            },
            nullptr);
    }
    handleTaskForPlayerEvents();
    SetFocusCameraActive(false);
    // The avatar is released only while it still uses this object, so a late end cannot pull it
    // off another station.
    if (IsLocalActiveInteractable())
        if (::Player::PlayerController* avatar = LocalAvatar()) avatar->ClearUsingInteractable(this, exitTransform.Get());
}

// Handles three cases: nobody uses the object now, another player took it from the local one, or a
// user is to be shown. The local player's own start falls into the third, as focus then equals
// LocalPlayer.
void Interactable::onFocusPlayerChanged() {
    if (!isSpawned) return;
    engine::net::NetworkRunner* runner = Runner();
    const PlayerRef focus = FocusPlayer.Get();
    const bool localUses = IsLocalActiveInteractable();
    if (focus.IsNone()) {
        if (localUses) EndInteract();
        onInteractFinishRender();
        onAnyPlayerDoneInteracting.Invoke();
        return;
    }
    if (runner && focus != runner->LocalPlayer() && localUses) {
        // Somebody else took the object over: the local use ends here.
        onLocalPlayerDoneInteracting.Invoke();
        // EndInteract would be wrong here: it requests authority and sets FocusPlayer to none,
        // which would throw out the new user. So the local steps are done one by one.
        onInteractFinishRender();
        onInteractFinish();
        SetFocusCameraActive(false);
        if (::Player::PlayerController* avatar = LocalAvatar()) avatar->ClearUsingInteractable(this, exitTransform.Get());
        handleTaskForPlayerEvents();
        return;
    }
    // A user whose avatar is already gone has nobody to show.
    ::Player::PlayerController* avatar = PlayerSystem::Instance() ? PlayerSystem::Instance()->GetPlayer(focus) : nullptr;
    if (PlayerInteractController* hands = PlayerInteractController::Of(avatar)) onInteractStartRender(hands);
    onAnyPlayerInteracting.Invoke();
}

// A single action with no prediction and no entry in FocusPlayer, so a refusal has nothing to roll
// back and is dropped.
void Interactable::HitWithPickupable(PlayerInteractController* interactor) {
    InteractFailureType failure;
    if (!interactor || !CanInteract(interactor, failure)) return;
    ::AuthorityHandler* handler = AuthorityHandler();
    if (!handler) return;
    engine::Ref<Interactable> self(this);
    engine::Ref<PlayerInteractController> user(interactor);
    handler->RequestAuthority(
        [self, user] {
            Interactable* me = self.Get();
            if (!me) return;
            try {
                me->onHitWithPickupable(user.Get());
            } catch (const std::exception& e) {
                engine::Debug::LogError(std::string("Error while handling interactable hit with pickupable: ") + e.what(), me);
            }
        },
        nullptr);
}

void Interactable::OnNotifyComplete(bool wasSuccess, const engine::net::RpcInfo&) {
    // The general event comes before the one for the outcome, so listeners of both see completion
    // first.
    onCompletedTask.Invoke();
    if (wasSuccess) onSucceededTask.Invoke();
    else onFailedTask.Invoke();
}

// ---- targeting

engine::Vector3 Interactable::GetUIAttachPosition() const { return transform()->position(); }

bool Interactable::IsPickable(PlayerInteractController* player) {
    InteractFailureType failure;
    return CanInteract(player, failure);
}

void Interactable::SetLookingHighlight(bool highlight) {
    engine::net::NetworkRunner* runner = Runner();
    // The highlight has to be renewed or it expires. Set at tick 100 it stores 101, and
    // FixedUpdate switches it off once the tick reaches 103, the first with a difference above 1.
    // Zero means no highlight, so without a running runner 1 is stored to keep the mark non-zero.
    lastHightlightTick = highlight ? (runner && runner->IsRunning() ? runner->Tick() + 1 : 1) : 0;
    if (Presentation::OutlineMesh* o = outline.Get()) {
        o->SetEnabled(highlight);
        o->SetIsLooking(true);
    }
}

void Interactable::SetInterestHighlight(bool highlight) {
    engine::net::NetworkRunner* runner = Runner();
    // Shares the mark and the outline with the looking highlight: the later call decides the
    // style, and switching either off removes both.
    lastHightlightTick = highlight ? (runner && runner->IsRunning() ? runner->Tick() + 1 : 1) : 0;
    if (Presentation::OutlineMesh* o = outline.Get()) {
        o->SetEnabled(highlight);
        o->SetIsLooking(false);
    }
}

void Interactable::UpdateCursorUsingGamepad(bool isLocalPlayerInteracting) {
    if (!DisableCursorUsingGamepad) return;
    using Input::CursorManager;
    using Input::CursorStateLayer;
    // The flag lets the Task layer be set once per use and reset only if it was set here. A player
    // who changes from gamepad to mouse during the use reaches the second branch and gets the
    // cursor back.
    if (isLocalPlayerInteracting && Input::InputManager::CurrentDeviceTypeIsGamepad()) {
        if (isCursorDisabledUsingGamepad) return;
        if (CursorManager::Instance())
            CursorManager::SetCursorState(CursorStateLayer::Task, Input::MouseCursorState::LockedWithoutCursor,
                                          Input::VirtualCursorState::Disabled);
        isCursorDisabledUsingGamepad = true;
    } else if (isCursorDisabledUsingGamepad) {
        if (CursorManager::Instance()) CursorManager::ResetCursorState(CursorStateLayer::Task);
        isCursorDisabledUsingGamepad = false;
    }
}

// ---- the physics step

void Interactable::FixedUpdate() {
    // Tried on each physics step until the player system and the local avatar exist, since
    // onFocusPlayerChanged looks the user up there; then done once.
    if (!focusPlayerInitialized && isSpawned && PlayerSystem::Instance() && LocalAvatar()) {
        // A joining peer shows the current user; a use this peer began before its first step
        // here is its own, and is not ended for the unset user it has not heard back about yet.
        if (!IsLocalActiveInteractable()) onFocusPlayerChanged();
        focusPlayerInitialized = true;
    }
    if (lastHightlightTick != 0) {
        engine::net::NetworkRunner* runner = Runner();
        // With no running runner there is no tick to measure age by, so the highlight goes out on
        // the next step.
        if (!runner || !runner->IsRunning() || runner->Tick() - lastHightlightTick > 1) {
            SetInterestHighlight(false);
            lastHightlightTick = 0;
        }
    }
    if (!isSpawned) return;
    if (IsLocalPlayerInteracting()) {
        UpdateCursorUsingGamepad(true);
        // An end whose handshake was refused left this peer's player on record as the user
        // although it has left the object: the owner lets the object go.
        ::AuthorityHandler* handler = AuthorityHandler();
        PlayerInteractController* hands = LocalHands();
        // Each condition matters: only the state authority may write FocusPlayer, and during a
        // pending request a difference between the record and the hands is normal. Without the
        // IsRequestPending test, an end still waiting for its answer would be finished here and
        // again in its callback.
        if (HasStateAuthority() && hands && !IsLocalActiveInteractable() && handler && !handler->IsRequestPending()) {
            FocusPlayer = PlayerRef::None();
            try {
                // The refused end never reached its callback, so the station's finish hook has not
                // run yet and is called here.
                onInteractFinish();
            } catch (const std::exception& e) {
                engine::Debug::LogError(std::string("Error while ending interact: ") + e.what(), this);
            }
        }
    }
}

// Covers configuration only; running state such as FocusPlayer, isSpawned and the highlight mark
// is not visited here.
void Interactable::Reflect(engine::FieldVisitor& v) {
    v("RoomSO", RoomSO);
    v("TaskConfig", TaskConfig);
    v("requiredPickupables", requiredPickupables);
    v("ControllerGuide", ControllerGuide);
    v("hudPipPrefab", hudPipPrefab);
    v("hudIndicatorRoot", hudIndicatorRoot);
    v("InteractionAction", InteractionAction);
    v("focusCamera", focusCamera);
    v("outline", outline);
    v("focusTransform", focusTransform);
    v("exitTransform", exitTransform);
    v("InteractablePenaltyController", InteractablePenaltyController);
    v("InteractableSideEffectSpawner", InteractableSideEffectSpawner);
    v("IdleIKTargets", IdleIKTargets);
    v("DisableCursor", DisableCursor);
    v("DisableCursorUsingGamepad", DisableCursorUsingGamepad);
    v("AllowCameraLook", AllowCameraLook);
    v("AllowEmote", AllowEmote);
}

} // namespace Orvane::Interactable
