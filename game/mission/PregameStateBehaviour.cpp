/*
 * Runs the lobby as two loops joined by launchTimer. The fixed tick counts it down on the master
 * client and closes the session; the render pass on the state authority reads a negative value, or
 * a full set of ready players, as the order to launch and sends RPC_StartGame. That call starts
 * the same coroutine on each receiving peer, and only the authority's copy goes on to call
 * Server_StartGame. transitionCoroutine and done together form the latch that stops a second
 * launch, so both must be checked wherever one could begin.
 */
#include "game/mission/PregameStateBehaviour.h"

#include "game/session/FrontEndSeams.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/core/MissionInterfaces.h"
#include "game/input/CursorManager.h"
#include "game/input/InputManager.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/session/GameSessionRunner.h"
#include "game/session/PlayerNetworkData.h"
#include "game/session/PlayerRegistryManager.h"
#include "game/session/SceneStateManager.h"
#include "game/uicommon/ViewUIReferenceAsset.h"
#include "vellora/telemetry/TelemetryManager.h"

#include <stack>
#include <string>

namespace Orvane::Mission {

using engine::net::PlayerRef;

namespace {

Managers::PlayerRegistryManager* Registry() { return Managers::PlayerRegistryManager::Instance(); }

// Counts only entries whose reference resolves, so a slot with no live player object affects
// neither the minimum, the idle limit nor the reported party size.
int RegisteredCount() {
    auto* registry = Registry();
    if (!registry) return 0;
    int n = 0;
    for (const auto& ref : registry->Players)
        if (ref.Get()) ++n;
    return n;
}

// Gives null both for an empty reference and for a behaviour that is not a chair, so callers need
// one test for either case.
Core::ILobbyChair* ChairOf(const engine::Ref<engine::net::NetworkBehaviour>& ref) { return dynamic_cast<Core::ILobbyChair*>(ref.Get()); }

} // namespace

void PregameStateBehaviour::Reflect(engine::FieldVisitor& v) {
    v("pregameScreen", pregameScreen);
    v("takeoffSequence", takeoffSequence);
    v("finalCameraLookRotation", finalCameraLookRotation);
    v("readyChairs", readyChairs);
}

bool PregameStateBehaviour::isPublicGame() const {
    const engine::net::NetworkRunner* runner = Runner();
    return runner && runner->SessionInfo().IsVisible() && runner->SessionInfo().IsOpen();
}

bool PregameStateBehaviour::hasMinimumPlayers() const {
    auto* registry = Registry();
    return registry && registry->isActiveAndEnabled() && RegisteredCount() > 1;
}

bool PregameStateBehaviour::EveryoneSeated() {
    auto* registry = Registry();
    if (!registry) return false;
    int seen = 0;
    for (const auto& ref : registry->Players) {
        PlayerNetworkData* data = ref.Get();
        if (!data) continue;
        ++seen;
        if (!data->IsReady.Get()) return false;
    }
    // Without this test an empty registry would pass the loop untouched and count as fully seated,
    // launching with nobody aboard.
    return seen > 0;
}

int PregameStateBehaviour::ReadyCount() {
    auto* registry = Registry();
    if (!registry) return 0;
    int n = 0;
    for (const auto& ref : registry->Players)
        if (ref.Get() && ref.Get()->IsReady.Get()) ++n;
    return n;
}

void PregameStateBehaviour::ResetLaunchTimer() {
    if (!NetworkRunnerExts::IsMasterClient(Runner())) return;
    launchTimer = LAUNCH_COUNTDOWN;
    // Zero rather than the cooldown makes the first counted tick drop below zero, so a fresh
    // countdown opens with a seat call.
    takeYourSeatsSfxTimer = 0;
}

// ---- the lobby on the master client

void PregameStateBehaviour::OnEnterState() {
    if (auto* gm = Session::GameManager::Instance()) {
        auto settings = gm->GetMissionSettings();
        if (settings && settings->RawSettings()) IsEndlessMode = settings->RawSettings()->IsEndlessMode;
    }
    ResetLaunchTimer();
    // Primed here so the first tick compares against the real visibility and does not take it for
    // a change.
    wasPublicGame = isPublicGame();
}

void PregameStateBehaviour::OnFixedUpdate() {
    engine::net::NetworkRunner* runner = Runner();
    if (!runner) return;
    float dt = runner->DeltaTime();
    bool everyoneSeated = EveryoneSeated();
    bool publicGame = isPublicGame();
    bool minimum = hasMinimumPlayers();
    if (runner->IsSharedModeMasterClient() && !transitionCoroutine.IsRunning()) {
        // A countdown that ran out stays run out until the launch: the session it closed no longer
        // reads as public, and a frame whose ticks ran past that moment would otherwise never
        // see the launch time below zero.
        const bool ranOut = launchTimer.Get() < 0;
        // Falling below two players restarts the count, but rising to two needs no reset because
        // the timer stands still without the minimum. With 25 s left, a drop from two players to
        // one puts it back to 60.
        if (!ranOut && (publicGame != wasPublicGame || (!minimum && hadMinimumPlayers))) ResetLaunchTimer();
        if (launchTimer.Get() >= 0 && publicGame && minimum) {
            launchTimer = launchTimer.Get() - dt;
            // The timer is only reduced while it is at or above zero, so this crossing happens
            // once per countdown and the seat orders go out once. Exactly 0 has not expired yet;
            // the next tick takes it below.
            if (launchTimer.Get() < 0) seatStandingPlayers();
        }
        if (takeYourSeatsSfxTimer >= 0 && publicGame && minimum) {
            takeYourSeatsSfxTimer -= dt;
            if (takeYourSeatsSfxTimer < 0) RPC_PlayTakeYourSeatSfx();
        }
    }
    // A full set of ready players closes the session too, with no countdown involved, which is how
    // a private lobby gets shut. The IsOpen test keeps the two writes from repeating on later
    // ticks.
    if ((everyoneSeated || launchTimer.Get() < 0) && runner->SessionInfo().IsOpen()) {
        runner->SessionInfo().SetIsOpen(false);
        runner->SessionInfo().SetIsVisible(false);
    }
    // Saved last, after the comparisons above, so the next tick can detect a change in either
    // value.
    wasPublicGame = publicGame;
    hadMinimumPlayers = minimum;
}

// Pairs each standing player with a different free chair. Chairs come off a stack, so the last
// free one in readyChairs goes first: with chairs 0, 2 and 3 free, the first standing player gets
// 3 and the next gets 2.
void PregameStateBehaviour::seatStandingPlayers() {
    std::stack<Core::ILobbyChair*> free;
    for (const auto& ref : readyChairs)
        if (Core::ILobbyChair* chair = ChairOf(ref); chair && !chair->IsChairInUse()) free.push(chair);
    auto* registry = Registry();
    if (!registry) return;
    for (const auto& ref : registry->Players) {
        PlayerNetworkData* data = ref.Get();
        if (!data || data->IsReady.Get()) continue;
        // With fewer free chairs than standing players, the rest launch standing.
        if (free.empty()) {
            engine::Debug::LogWarning("No free ready chair left for player " + std::to_string(data->Player().raw), this);
            continue;
        }
        Core::ILobbyChair* chair = free.top();
        free.pop();
        RPC_ForceMonkeyButtInSeat(data->Player(), chair->ChairObjectRawId());
    }
}

// ---- every peer

void PregameStateBehaviour::OnEnterStateRender() {
    if (auto* gm = Session::GameManager::Instance()) gm->SetSkyboxNormalizedTime(0);
    if (auto* maps = Input::InputManager::Maps(); maps && maps->Player.map) maps->Player.Enable();
    if (auto* screen = pregameScreen.Get()) screen->Show();
    inactivityKickTriggered = false;
    // Entering the lobby starts a full idle allowance, whatever the player did before it.
    lastLocalInputTime = engine::Time::unscaledTime();
}

void PregameStateBehaviour::OnRender() {
    if (done) return;
    // The tutorial plays in the lobby's room without the match: no lobby overlay, no launch.
    if (Session::TutorialSeam::Running()) {
        if (auto* screen = pregameScreen.Get(); screen && screen->IsShowingOrShown()) screen->Hide();
        return;
    }
    bool everyoneSeated = EveryoneSeated();
    checkInactivity(ReadyCount());
    // This can pass on several frames before the coroutine is running; OnStartGame drops the
    // repeats.
    if (HasStateAuthority() && (everyoneSeated || launchTimer.Get() < 0) && !transitionCoroutine.IsRunning())
        RPC_StartGame();
}

void PregameStateBehaviour::OnExitStateRender() {
    if (auto* screen = pregameScreen.Get()) screen->Hide();
}

void PregameStateBehaviour::checkInactivity(int readyCount) {
    float now = engine::Time::unscaledTime();
    if (!isPublicGame()) {
        // Time spent in a non-public lobby never counts as idle, so the allowance starts afresh
        // when the lobby turns public.
        lastLocalInputTime = now;
        return;
    }
    auto* sessionRunner = GameSessionRunner::Instance();
    if (inactivityKickTriggered || !PlayerNetworkData::Local() || (sessionRunner && sessionRunner->IsEnding())) return;
    // The later of the two times wins, so input older than the lobby entry cannot shorten the
    // allowance: entry at 150 with last input at 100 stays 150.
    if (Input::InputManager::Instance()) lastLocalInputTime = std::max(lastLocalInputTime, Input::InputManager::LastInputTime());
    int registered = RegisteredCount();
    // A player alone in the lobby or already seated holds nobody up and is not sent away.
    if (registered == 1 || PlayerNetworkData::Local()->IsReady.Get()) return;
    // The short limit applies when the local player, not ready at this point, is the only one
    // missing. With 4 registered and 3 ready it is 30 s; with 2 ready it is 120 s.
    float limit = registered == readyCount + 1 ? kInactivityKickSecondsWhenMostAreaReady : kInactivityKickSecondsDefault;
    if (now - lastLocalInputTime < limit) return;
    inactivityKickTriggered = true;
    engine::Debug::Log("Leaving the lobby after " + std::to_string(static_cast<int>(limit)) + "s without input", this);
    GameSessionRunner::EndSession(nullptr, false);
    SceneStateManager::EnterMenuWithError(
        KestrumGames::Localization::LocalizationUtilities::Translate("popup_kicked_inactivity_body"), nullptr);
}

void PregameStateBehaviour::OnForceMonkeyButtInSeat(PlayerRef playerRef, std::uint32_t readyChairRawId,
                                                     const engine::net::RpcInfo&) {
    engine::net::NetworkRunner* runner = Runner();
    // The order reaches all peers, but only the one whose local player is named acts on it.
    if (!runner || runner->LocalPlayer() != playerRef) return;
    for (const auto& ref : readyChairs) {
        Core::ILobbyChair* chair = ChairOf(ref);
        if (chair && chair->ChairObjectRawId() == readyChairRawId) {
            chair->SeatLocalPlayerForLaunch();
            return;
        }
    }
    engine::Debug::LogWarning("No ready chair " + std::to_string(readyChairRawId) + " to seat the local player in", this);
}

void PregameStateBehaviour::OnPlayTakeYourSeatSfx(const engine::net::RpcInfo&) {
    // Returning here leaves the call timer negative, and the tick only counts it from zero up, so
    // calls stop until ResetLaunchTimer. In an unbroken countdown they come with about 60, 40 and
    // 20 s left, and one falling due near 0 is refused.
    if (launchTimer.Get() < TAKE_YOUR_SEATS_LAUNCH_BUFFER) return;
    TakeYourSeats.Invoke();
    takeYourSeatsSfxTimer = TAKE_YOUR_SEATS_SFX_COOLDOWN;
}

void PregameStateBehaviour::OnStartGame(const engine::net::RpcInfo&) {
    // The running test covers repeats during the takeoff and done covers those arriving after it,
    // when the coroutine no longer runs.
    if (transitionCoroutine.IsRunning() || done) return;
    if (auto* local = Core::IMissionCrewMember::Local()) local->SetCameraBasedCullingEnabled(false);
    transitionCoroutine = StartCoroutine(transitionToGameStart());
}

engine::Routine PregameStateBehaviour::transitionToGameStart() {
    using Input::CursorManager;
    CursorManager::SetCursorState(Input::CursorStateLayer::Game, Input::MouseCursorState::HiddenAndConfinedToWindow,
                                  Input::VirtualCursorState::Disabled);
    auto* sequence = dynamic_cast<Core::IShipCinematicSequence*>(takeoffSequence.Get());
    auto* sessionRunner = GameSessionRunner::Instance();
    bool fastStart = sessionRunner && sessionRunner->DebugFastStart;
    if (sequence && !fastStart) {
        if (auto* local = Core::IMissionCrewMember::Local()) {
            local->SetCameraLookRotation(finalCameraLookRotation);
            local->TakeoffStart();
        }
        co_yield sequence->PerformSequence();
    } else {
        EnteredSpace.Invoke();
    }
    // Set once the wait is over, this stops OnRender from launching again and keeps
    // IsPerformingTakeoffSequence true after the coroutine ends.
    done = true;
    // Looked up again because the crew member found before the wait may be gone. This branch also
    // restores the culling that OnStartGame switched off, so it must run with or without a
    // cinematic.
    if (auto* local = Core::IMissionCrewMember::Local()) {
        local->SetCameraLookRotation(finalCameraLookRotation);
        local->TakeoffEnd();
        local->SetCameraBasedCullingEnabled(true);
    }
    engine::net::NetworkRunner* runner = Runner();
    if (HasStateAuthority())
        if (auto* gm = Session::GameManager::Instance()) gm->Server_StartGame();
    // The cinematic may have gone with its scene while it played.
    if (auto* still = dynamic_cast<Core::IShipCinematicSequence*>(takeoffSequence.Get())) still->Cleanup();
    CursorManager::ResetCursorState(Input::CursorStateLayer::Game);

    std::string roomCode = runner ? runner->SessionInfo().Name() : std::string();
    std::string partySize = std::to_string(RegisteredCount());
    auto* gm = Session::GameManager::Instance();
    auto settings = gm ? gm->GetMissionSettings() : std::nullopt;
    using Vellora::Telemetry::TelemetryManager;
    // Settings can only be present when gm is non-null, which makes the use of gm below valid.
    if (settings) {
        TelemetryManager::AddEvent("mission.start", {{"destination_id", gm->GetDifficultyNameKey()},
                                                     {"room_code", roomCode},
                                                     {"party_size", partySize}});
        TelemetryManager::AddEvent("party.start_mission_attempt", {{"party_size", partySize}, {"room_code", roomCode}});
    } else {
        engine::Debug::LogWarning("<b>MissionSettingsWrapper</b> is null", this);
        // Sends one error for each of the two events that could not be reported, naming the event
        // it replaces.
        for (const char* original : {"mission.start", "party.start_mission_attempt"})
            TelemetryManager::AddEvent("app.error", {{"message", "MissionSettingsWrapper is null during transitionToGameStart"},
                                                     {"original_event_name", original},
                                                     {"room_code", roomCode}});
    }
}

} // namespace Orvane::Mission
