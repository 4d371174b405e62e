/*
 * Drives the stations around a match, with the active state of the match's state machine deciding
 * what each one allows. Uses begin and end in the interaction hooks, and the fixed tick carries on
 * the work that belongs to the simulation. LateUpdate turns the resulting state into glows and
 * events, comparing it with a locally remembered value so that a visual changes once per
 * transition and not once per frame. The mission screen holds no interaction: it polls the
 * session's mission index and redraws when the index moves.
 */
#include "game/stations/match/MatchStations.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/text/Format.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"
#include "game/input/InputManager.h"
#include "game/session/GameManager.h"
#include "game/session/GameSessionRunner.h"
#include "game/uicommon/ViewUIReferenceAsset.h"
#include "game/mission/GameStateMachine.h"
#include "game/session/PlayerNetworkData.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInputBehaviour.h"
#include "game/player/PlayerSystem.h"

#include <mutex>

namespace Orvane::Interactable {

using engine::net::PlayerRef;

namespace {

// Gives null while there is no game manager or no machine yet, so callers must accept a missing
// state.
engine::netfsm::StateBehaviour* ActiveMatchState() {
    auto* gm = Session::GameManager::Instance();
    Mission::GameStateMachine* machine = gm ? Mission::MatchMachine(gm) : nullptr;
    return machine ? machine->ActiveState() : nullptr;
}

template <class State>
bool InState() {
    // A dynamic_cast of null gives null, so with no active state the answer is false for whichever
    // state is asked about.
    return dynamic_cast<State*>(ActiveMatchState()) != nullptr;
}

const char* Flag(bool b) { return b ? "True" : "False"; }

} // namespace

// ---- ready chair

void ReadyChair::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("glowyEffectObject", glowyEffectObject);
    v("ForceGlow", ForceGlow);
    v("ForceDisableInteract", ForceDisableInteract);
}

bool ReadyChair::IsExitable() const {
    auto* pregame = dynamic_cast<Mission::PregameStateBehaviour*>(ActiveMatchState());
    // Outside the pregame state the cast fails and standing up is allowed; only a pregame that
    // reports its take-off sequence holds the sitter.
    return !(pregame && pregame->IsPerformingTakeoffSequence());
}

std::uint32_t ReadyChair::ChairObjectRawId() const { return Object() ? Object()->Id().Raw : 0; }

bool ReadyChair::checkCanInteract(PlayerInteractController* player) {
    if (ForceDisableInteract) return false;
    // A player who just stood up may not sit again here before this peer shows them standing.
    return !(player && prevInteractingPlayer.raw > 0 && player->OwnerPlayerRef() == prevInteractingPlayer);
}

void ReadyChair::onInteractStart(PlayerInteractController*) {
    if (auto* local = PlayerNetworkData::Local()) local->SetReady(true);
    // The random start varies which panic pose comes first; FixedUpdateNetwork reduces the number
    // modulo 3 when it picks one.
    currentPanicActionNdx = static_cast<std::uint8_t>(engine::Random::Range(0, 10));
}

void ReadyChair::onInteractFinish() {
    if (auto* local = PlayerNetworkData::Local()) local->SetReady(false);
}

// Places the sitter's visual on the seat and remembers who it was, because the matching finish
// hook receives no interactor. Without a body nothing is remembered; without a seat transform the
// player is remembered but not moved.
void ReadyChair::onInteractStartRender(PlayerInteractController* interactor) {
    ::Player::PlayerController* body = interactor ? interactor->PlayerController.Get() : nullptr;
    if (!body) return;
    if (engine::Transform* seat = focusTransform.Get())
        body->SetLocalVisualTransformOverride(seat->position(), seat->rotation());
    prevInteractingPlayer = interactor->OwnerPlayerRef();
}

void ReadyChair::onInteractFinishRender() {
    auto* players = PlayerSystem::Instance();
    if (auto* body = players ? players->GetPlayer(prevInteractingPlayer) : nullptr) body->ResetLocalVisualTransformOverride();
    // Clearing the remembered player is what lets checkCanInteract accept the same player on this
    // chair again.
    prevInteractingPlayer = PlayerRef::None();
}

void ReadyChair::SeatLocalPlayerForLaunch() {
    ::Player::PlayerController* local = ::Player::PlayerController::Local();
    PlayerInteractController* hands = local ? PlayerInteractController::Of(local) : nullptr;
    if (!hands) {
        engine::Debug::LogWarning("No local ape to seat for the launch", this);
        return;
    }
    local->PrepareForLaunch();
    // A use still running elsewhere is ended before the chair is taken, so the new use does not
    // start on top of the old one.
    if (hands->ActiveInteractable()) hands->EndInteraction();
    Interact(hands);
}

void ReadyChair::FixedUpdateNetwork() {
    if (!HasStateAuthority()) return;
    ::Player::PlayerController* local = ::Player::PlayerController::Local();
    // Goes on only on the peer whose own ape is the chair's focus player, since the buttons read
    // below are that ape's input. An empty chair has no positive focus player and stops here too.
    if (!local || !local->Object() || local->Object()->InputAuthority() != FocusPlayer.Get() || FocusPlayer.Get().raw <= 0)
        return;
    PlayerInteractController* hands = PlayerInteractController::Of(local);
    Player::PlayerInputBehaviour* input = local->Input.Get();
    if (!hands || !input) return;
    Player::PlayerInput tick = input->CurrentFixedInput.Get();
    bool pressed = tick.Interact() || tick.Item() || tick.Jump();
    // Both the press and the release advance the index, while holding the button leaves it alone.
    // From 4, a press gives 5 and pose 5 % 3 = 2, the release gives 6, and the next press gives 7
    // and pose 1, so consecutive presses show different poses. The cast wraps 255 to 0.
    if (pressed != lastActionButtonPressed) {
        lastActionButtonPressed = pressed;
        currentPanicActionNdx = static_cast<std::uint8_t>(currentPanicActionNdx.Get() + 1);
    }
    using Action = PlayerInteractController::InteractActionType;
    // Adds 0, 1 or 2 to SitPanic1, so the three panic actions must stay consecutive in the enum.
    hands->CurrentInteractAction =
        pressed ? static_cast<Action>(static_cast<int>(Action::SitPanic1) + currentPanicActionNdx.Get() % 3) : Action::Sit;
}

void ReadyChair::LateUpdate() { updateGlow(); }

void ReadyChair::updateGlow() {
    engine::GameObject* glow = glowyEffectObject.Get();
    if (!glow) return;
    PlayerNetworkData* local = PlayerNetworkData::Local();
    // A missing or invalid record counts as standing here, which matters only for keeping a lit
    // glow: the test that lights it asks for a valid record itself.
    bool standing = !local || !local->IsValid() || !local->IsReady.Get();
    auto* play = dynamic_cast<Mission::PlayStateBehaviour*>(ActiveMatchState());
    // Sitting down is wanted in the lobby and again during play once the landing has started.
    bool seatTime = InState<Mission::PregameStateBehaviour>() || (play && play->HasLandingStarted());
    // Glow while the local player should sit down; a missing record keeps a lit glow lit.
    if (!isGlowyOnLandingActivated) {
        if (ForceGlow || (local && local->IsValid() && !local->IsReady.Get() && seatTime)) isGlowyOnLandingActivated = true;
    } else if (!ForceGlow && !(standing && seatTime)) {
        isGlowyOnLandingActivated = false;
    }
    if (glow->activeSelf() != isGlowyOnLandingActivated) glow->SetActive(isGlowyOnLandingActivated);
}

// ---- lull console

void InteractableMissionLullComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("onAvailableVisualState", onAvailableVisualState);
    v("onUnavailableVisualState", onUnavailableVisualState);
    v("onInteractionSucceeded", onInteractionSucceeded);
    v("onInteractionFailed", onInteractionFailed);
}

void InteractableMissionLullComponent::Spawned() {
    engine::Debug::Log(std::string("-- Lull -- InteractableMissionLullComponent onSpawn ") + Flag(IsAvailable.Get()), this);
    Interactable::Spawned();
    // Registered after the base class has spawned, and withdrawn in Despawned before the base
    // class goes down, so the current console is one whose base is set up.
    Core::IMissionLullConsole::SetCurrent(this);
}

void InteractableMissionLullComponent::Despawned(engine::net::NetworkRunner* runner, bool hasState) {
    Core::IMissionLullConsole::ClearCurrent(this);
    Interactable::Despawned(runner, hasState);
}

PlayerRef InteractableMissionLullComponent::LullUser() const {
    PlayerRef focus = FocusPlayer.Get();
    if (focus.raw > 0) return focus;
    return Object() ? Object()->StateAuthority() : PlayerRef::None();
}

void InteractableMissionLullComponent::onReset() {
    engine::Debug::Log("-- Lull -- InteractableMissionLullComponent onReset", this);
    Interactable::onReset();
    if (HasStateAuthority()) IsAvailable = false;
}

void InteractableMissionLullComponent::FixedUpdateNetwork() {
    if (!HasStateAuthority()) return;
    bool pregame = InState<Mission::PregameStateBehaviour>();
    // Acts only when the pregame state is entered or left. Writing the value each tick would make
    // a spent lull available again on the next tick of play.
    if (pregame == _wasPregame) return;
    _wasPregame = pregame;
    IsAvailable = !pregame;
}

void InteractableMissionLullComponent::LateUpdate() {
    if (!IsValid()) return;
    bool available = IsAvailable.Get();
    // The remembered value starts as true, so a console that is unavailable when first seen fires
    // its unavailable event at once, while one already available fires nothing until it changes.
    if (available == _wasVisuallyAvailable) return;
    _wasVisuallyAvailable = available;
    (available ? onAvailableVisualState : onUnavailableVisualState).Invoke();
}

void InteractableMissionLullComponent::onInteractStart(PlayerInteractController* interactor) {
    bool pregame = InState<Mission::PregameStateBehaviour>();
    bool input = interactor && interactor->HasInputAuthority();
    bool state = interactor && interactor->HasStateAuthority();
    engine::Debug::Log(engine::Format("Lull - onInteractStart - isAvailable: {0} isPregame {1} interactor hasInputAuthority {2} "
                                      "interactor hasStateAuthority {3}",
                                      Flag(IsAvailable.Get()), Flag(pregame), Flag(input), Flag(state)),
                       this);
    // Only the peer that controls the interactor handles the use; others stop here and learn the
    // outcome from the RPC at the end.
    if (!input) return;
    PlayerRef initiator = interactor->OwnerPlayerRef();
    bool succeeded = false;
    // The empty branch is deliberate control flow: in the lobby and in the summary the use leaves
    // succeeded false and goes straight to the failure events.
    if (pregame || InState<Mission::SummaryStateBehaviour>()) {
    } else if (!IsAvailable.Get()) {
        engine::Debug::Log("Lull - OnInteract start but it is not available", this);
    } else if (auto* play = dynamic_cast<Mission::PlayStateBehaviour*>(ActiveMatchState())) {
        // The availability is this console's own state: only its authority writes it.
        if (HasStateAuthority()) {
            engine::Debug::Log("Lull - State Authority, set As False", this);
            IsAvailable = false;
        } else {
            engine::Debug::Log("Lull - NON State Authority, call to set as false", this);
            RPC_ForceAvailabilityState(false);
        }
        // The availability has been spent, or its spending requested, before the lull itself is
        // asked for.
        play->RPC_RequestLullPhase(initiator, kLullSeconds);
        // Success means that the request was sent from an available console during play; no reply
        // from the play state is awaited.
        succeeded = true;
    } else {
        engine::Debug::Log("Lull - OnInteract start but we have no playstate available", this);
    }
    (succeeded ? onInteractionSucceeded : onInteractionFailed).Invoke();
    // Follows the local events, which is why OnNotifyLullRequestComplete skips the initiator: that
    // player would otherwise see the effects twice.
    RPC_NotifyLullRequestComplete(succeeded, initiator);
}

void InteractableMissionLullComponent::OnNotifyLullRequestComplete(bool wasSuccess, PlayerRef initiator,
                                                                   const engine::net::RpcInfo&) {
    engine::net::NetworkRunner* runner = Runner();
    if (runner && runner->LocalPlayer() == initiator) {
        engine::Debug::Log("Don't playing lull complete effects on the initiator", this);
        return;
    }
    (wasSuccess ? onInteractionSucceeded : onInteractionFailed).Invoke();
}

void InteractableMissionLullComponent::OnForceAvailabilityState(bool targetValue, const engine::net::RpcInfo& info) {
    if (targetValue) {
        engine::Debug::LogWarning("RPC_ForceAvailabilityState(true) refused from player " + std::to_string(info.Source.raw),
                                  this);
        return;
    }
    // Spending twice has the same result as spending once, so a repeated request changes nothing.
    IsAvailable = false;
}

// ---- settings console

bool InteractableSettingsMenuComponent::isLeaderClient() const { return NetworkRunnerExts::IsMasterClient(Runner()); }

bool InteractableSettingsMenuComponent::checkCanInteract(PlayerInteractController*) {
    return InState<Mission::PregameStateBehaviour>() && isLeaderClient();
}

void InteractableSettingsMenuComponent::onInteractStart(PlayerInteractController*) {
    if (auto* view = View.Get()) view->Push();
    // Game input stays off while the settings screen has the player's attention; onInteractFinish
    // must run to turn it back on. Both hooks check that the maps exist, since the input manager
    // may not provide them.
    if (auto* maps = Input::InputManager::Maps(); maps && maps->Player.map) maps->Player.Disable();
}

void InteractableSettingsMenuComponent::onInteractFinish() {
    if (auto* maps = Input::InputManager::Maps(); maps && maps->Player.map) maps->Player.Enable();
}

void InteractableSettingsMenuComponent::FixedUpdateNetwork() {
    // Closing the screen ends the use.
    auto* view = View.Get();
    // Either flag keeps the use alive, so a view reporting just one of them does not count as
    // closed. With no view assigned the condition holds at once and the use ends on the next tick,
    // which also gives the player's input back.
    if (IsInteracting() && !(view && (view->IsShowing() || view->IsShown()))) EndInteract();
}

void InteractableSettingsMenuComponent::Spawned() {
    Interactable::Spawned();
    // Matches isLeaderClientEvent, which starts as false: listeners begin in the non-leader look,
    // and LateUpdate corrects it if this peer is the master client.
    onIsNotLeaderClient.Invoke();
}

void InteractableSettingsMenuComponent::LateUpdate() {
    if (!IsValid()) return;
    bool leader = isLeaderClient();
    // Checked each frame because the master client can change during a session; the events fire
    // only when the answer differs from the last one.
    if (leader != isLeaderClientEvent) {
        isLeaderClientEvent = leader;
        (leader ? onIsLeaderClient : onIsNotLeaderClient).Invoke();
    }
    bool pregame = InState<Mission::PregameStateBehaviour>();
    if (pregame != isVisibleEvent) {
        isVisibleEvent = pregame;
        // The flag starts as true, so a peer that first sees this console outside the lobby gets
        // the event on its first update. Returning to the lobby fires nothing but arms the event
        // for the next match.
        if (!pregame) onMatchStarted.Invoke();
    }
}

void InteractableSettingsMenuComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("View", View);
    v("onMatchStarted", onMatchStarted);
    v("onIsLeaderClient", onIsLeaderClient);
    v("onIsNotLeaderClient", onIsNotLeaderClient);
}

// ---- mission screen

void MissionSelectConsoleScreenController::CheckCurrentMissionSettings() {
    auto* gm = Session::GameManager::Instance();
    Mission::GameStateMachine* machine = gm ? Mission::MatchMachine(gm) : nullptr;
    engine::net::NetworkRunner* runner = machine ? machine->Runner() : nullptr;
    // The networked index is read only once a running network session stands behind the machine.
    if (!runner || !runner->IsRunning()) return;
    std::uint16_t index = gm->OneBasedMissionSettingsIndex.Get();
    // The cache starts at 0, so an index of 0 counts as already shown and leaves the labels
    // untouched.
    if (index == cachedMissionIndex) return;
    auto settings = gm->GetMissionSettings();
    // Returning before the index is cached means the lookup is tried again on the next Update
    // until the settings can be found.
    if (!settings) return;
    cachedMissionIndex = index;
    Session::MissionSettingsSO* raw = settings->RawSettings();
    if (auto* label = missionNameLabel.Get(); label && raw) label->SetText(raw->DisplayName());
    if (auto* image = missionIconImage.Get(); image && raw) image->SetSprite(raw->DestinationImage);
}

void MissionSelectConsoleScreenController::Reflect(engine::FieldVisitor& v) {
    v("missionNameLabel", missionNameLabel);
    v("missionIconImage", missionIconImage);
}

// Repeated calls register nothing more, and a thread that arrives during the first call waits
// until the types are registered.
void RegisterMatchTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterComponent<ReadyChair>();
        engine::RegisterComponent<InteractableMissionLullComponent>();
        engine::RegisterComponent<InteractableSettingsMenuComponent>();
        engine::RegisterComponent<MissionSelectConsoleScreenController>();
    });
}

} // namespace Orvane::Interactable
