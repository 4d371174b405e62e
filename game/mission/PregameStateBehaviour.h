#pragma once
// The lobby on the ship before launch, the first state of the match machine. Players sit in
// ready chairs; the launch starts once every registered player is seated. A public lobby of
// two or more also runs a 60 s countdown with a seat call every 20 s, and when it runs out
// the players still standing are seated by force. Once the launch is decided the master
// client closes the session, and every peer runs the take-off routine; its end moves the
// match to Play. Every peer also sends its own player away after a spell without input in a
// public lobby.
//
// The networked state (IsEndlessMode, launchTimer) is written by the state authority only,
// and the three RPCs are honoured only from it: a seat order, a seat call or a launch from
// any other peer never runs.
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector2.h"
#include "engine/net/Networked.h"
#include "engine/net/PlayerRef.h"
#include "engine/net/Rpc.h"
#include "engine/netfsm/StateBehaviour.h"

#include <cstdint>
#include <vector>

namespace Orvane::UICommon {
class ViewUIReferenceAsset;
} // namespace Orvane::UICommon

namespace Orvane::Core {
class IShipCinematicSequence;
} // namespace Orvane::Core

namespace Orvane::Mission {

class PregameStateBehaviour : public engine::netfsm::StateBehaviour {
    ENGINE_COMPONENT(PregameStateBehaviour)
public:
    static constexpr float LAUNCH_COUNTDOWN = 60;
    static constexpr float TAKE_YOUR_SEATS_SFX_COOLDOWN = 20;
    static constexpr float TAKE_YOUR_SEATS_LAUNCH_BUFFER = 5;
    static constexpr float kInactivityKickSecondsDefault = 120;
    static constexpr float kInactivityKickSecondsWhenMostAreaReady = 30;

    // ---- authored
    // The lobby overlay: shown on every peer when the lobby begins, hidden when it ends.
    engine::Ref<UICommon::ViewUIReferenceAsset> pregameScreen;
    // The take-off cinematic; without one the launch skips straight to space.
    engine::Ref<engine::Behaviour> takeoffSequence;
    engine::Vector2 finalCameraLookRotation{10, 30};
    // The lobby's seats; each implements ILobbyChair.
    std::vector<engine::Ref<engine::net::NetworkBehaviour>> readyChairs;
    // Raised on every peer with the seat call (the voice line hangs here).
    engine::Event<> TakeYourSeats;
    // Raised on every peer when a launch without a cinematic reaches space.
    engine::Event<> EnteredSpace;

    // ---- networked (two words, in this order)
    engine::net::Networked<bool> IsEndlessMode{this, "IsEndlessMode", false};
    engine::net::Networked<float> launchTimer{this, "launchTimer", 0.0f};

    engine::net::Rpc<engine::net::PlayerRef, std::uint32_t> RPC_ForceMonkeyButtInSeat{
        this, "RPC_ForceMonkeyButtInSeat", engine::net::RpcSources::StateAuthority, engine::net::RpcTargets::All,
        &PregameStateBehaviour::OnForceMonkeyButtInSeat};
    engine::net::Rpc<> RPC_PlayTakeYourSeatSfx{this, "RPC_PlayTakeYourSeatSfx", engine::net::RpcSources::StateAuthority,
                                                engine::net::RpcTargets::All, &PregameStateBehaviour::OnPlayTakeYourSeatSfx};
    engine::net::Rpc<> RPC_StartGame{this, "RPC_StartGame", engine::net::RpcSources::StateAuthority,
                                      engine::net::RpcTargets::All, &PregameStateBehaviour::OnStartGame};

    // ---- queries
    // A take-off routine runs or has finished.
    bool IsPerformingTakeoffSequence() const { return transitionCoroutine.IsRunning() || done; }
    float LaunchTime() const { return launchTimer.Get(); }
    // Visible and open: matchmaking can still bring players in.
    bool isPublicGame() const;
    // The registry is active and holds more than one player.
    bool hasMinimumPlayers() const;
    // Every registered player is ready (and there is at least one).
    static bool EveryoneSeated();
    static int ReadyCount();
    bool InactivityKickTriggered() const { return inactivityKickTriggered; }
    // Master client only.
    void ResetLaunchTimer();

    void OnEnterState() override;
    void OnFixedUpdate() override;
    void OnEnterStateRender() override;
    void OnRender() override;
    void OnExitStateRender() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnForceMonkeyButtInSeat(engine::net::PlayerRef playerRef, std::uint32_t readyChairRawId,
                                 const engine::net::RpcInfo& info);
    void OnPlayTakeYourSeatSfx(const engine::net::RpcInfo& info);
    void OnStartGame(const engine::net::RpcInfo& info);
    void seatStandingPlayers();
    void checkInactivity(int readyCount);
    engine::Routine transitionToGameStart();

    float takeYourSeatsSfxTimer = 0;
    engine::Coroutine transitionCoroutine;
    bool done = false;
    float lastLocalInputTime = 0;
    bool inactivityKickTriggered = false;
    bool wasPublicGame = false;
    bool hadMinimumPlayers = false;
};

} // namespace Orvane::Mission
