/*
 * Takes a help request through its checks, spawns a marker for it and broadcasts the call-out.
 * `OnNotifyPlayerHasRequestedHelp` tests the sender first, then the match state, then the
 * cooldown, and hands the outcome to `OnTriggerHelpVocalization` on the peers. The marker gets its
 * requester and room in the spawn callback, and `Spawned` builds the pip's name and hue from that
 * requester. The marker later removes itself when its timer runs out, and `Despawned` takes the
 * pip away again.
 */
#include "game/hud/HelpRequests.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/audio/VocalizationEmitter.h"
#include "game/core/HudFeeds.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/mission/PlayStateBehaviour.h"
#include "game/session/PlayerNetworkData.h"
#include "game/player/PlayerColorMapSO.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"

#include <algorithm>

namespace Orvane::Hud {

namespace {

::Player::PlayerController* AvatarOf(engine::net::PlayerRef player) {
    // Null when there is no player system; callers test the result and carry on without an ape.
    auto* players = PlayerSystem::Instance();
    return players ? players->GetPlayer(player) : nullptr;
}

// A missing manager, machine or active state counts as not playing, since the cast of a null state
// is null too.
bool InPlayState() {
    auto* gm = Session::GameManager::Instance();
    Mission::GameStateMachine* machine = gm ? Mission::MatchMachine(gm) : nullptr;
    return machine && dynamic_cast<Mission::PlayStateBehaviour*>(machine->ActiveState()) != nullptr;
}

} // namespace

// ---- marker

void HelpRequestComponent::Reflect(engine::FieldVisitor& v) {
    v("taskManifestSo", taskManifestSo);
    v("helpPipPrefab", helpPipPrefab);
    v("lifetimeSeconds", lifetimeSeconds);
    v("pipTargetOffset", pipTargetOffset);
}

void HelpRequestComponent::Initialize(engine::net::PlayerRef requestingPlayer, std::uint16_t roomId) {
    Requester = requestingPlayer;
    RoomIndex = roomId;
}

// The index is read once, so the test against `NoRoom` and the lookup use the same value. A marker
// that was never initialized still holds `NoRoom` and gives null.
Map::RoomSO* HelpRequestComponent::PipRoomSO() const {
    const auto* manifest = taskManifestSo.Get();
    const std::uint16_t index = RoomIndex.Get();
    return manifest && index != NoRoom ? manifest->GetRoom(index) : nullptr;
}

void HelpRequestComponent::Spawned() {
    if (HasStateAuthority()) expirationTimer = engine::net::TickTimer::CreateFromSeconds(Runner(), lifetimeSeconds);
    // Name and hue are taken once, here. If the requester's ape is absent on this peer at that
    // moment they stay empty and 0, and the pip and the log line are still made.
    if (auto* avatar = AvatarOf(Requester.Get())) {
        if (auto* data = avatar->NetworkData.Get()) playerName = data->Nickname.Get().Value();
        auto* players = PlayerSystem::Instance();
        if (auto* colours = players ? players->ColorMap.Get() : nullptr)
            playerColorHueInDegrees = colours->GetColor(avatar->ColorIndex.Get());
    }
    // Added last, so the pip manager finds the name and hue already filled in.
    UI::HudPipManager::AddTaskPip(this);
    Core::IActionLogFeed::AddLogEntry(Core::ActionLogType::PlayerHelp, playerName);
}

void HelpRequestComponent::FixedUpdateNetwork() {
    // `Expired` rather than `ExpiredOrNotRunning`: a peer whose timer was never started must not
    // take this branch. The timer is cleared before the despawn so that a further tick cannot ask
    // for it twice.
    if (expirationTimer.Expired(Runner())) {
        expirationTimer = engine::net::TickTimer::None();
        Runner()->Despawn(Object());
    }
}

void HelpRequestComponent::Despawned(engine::net::NetworkRunner* runner, bool hasState) {
    // The pip manager was handed this object in `Spawned`, so it must let go of it before the base
    // class finishes the despawn.
    UI::HudPipManager::RemoveTaskPip(this);
    NetworkBehaviour::Despawned(runner, hasState);
}

// ---- manager

void HelpRequestManager::Reflect(engine::FieldVisitor& v) {
    v("helpRequestPrefab", helpRequestPrefab);
    v("helpRequestCooldownSeconds", helpRequestCooldownSeconds);
    v("helpVocalizationLocal", helpVocalizationLocal);
    v("helpVocalizationShipWide", helpVocalizationShipWide);
}

// Keeps one timer per requester and restarts it only on acceptance, so a refusal neither changes
// the table nor prolongs the wait. With a 10-second cooldown, requests at 0, 4 and 11 seconds are
// accepted, refused and accepted.
bool HelpRequestManager::TryStartCooldown(engine::net::PlayerRef requester) {
    engine::net::NetworkRunner* runner = Runner();
    engine::net::TickTimer timer;
    if (HelpRequestCooldowns.TryGet(requester, timer)) {
        if (!timer.ExpiredOrNotRunning(runner)) return false;
        HelpRequestCooldowns.Set(requester, engine::net::TickTimer::CreateFromSeconds(runner, helpRequestCooldownSeconds));
        return true;
    }
    // Entries of players who left stay in the table until the room is needed; then one of them
    // gives up its slot to the new requester.
    if (HelpRequestCooldowns.IsFull()) {
        const auto& present = runner->ActivePlayers();
        for (const auto& [player, playerTimer] : HelpRequestCooldowns) {
            (void)playerTimer;
            if (std::find(present.begin(), present.end(), player) == present.end()) {
                // The loop must end right after this, because the removal changes the table being
                // walked. One free slot is enough.
                HelpRequestCooldowns.Remove(player);
                break;
            }
        }
        // Sixteen requesters still present: this one cannot be recorded, so it is refused.
        if (HelpRequestCooldowns.IsFull()) return false;
    }
    HelpRequestCooldowns.Set(requester, engine::net::TickTimer::CreateFromSeconds(runner, helpRequestCooldownSeconds));
    return true;
}

void HelpRequestManager::OnNotifyPlayerHasRequestedHelp(engine::net::PlayerRef requester, std::uint16_t roomId,
                                                        const engine::net::RpcInfo& info) {
    engine::net::NetworkRunner* runner = Runner();
    if (!runner || !runner->IsRunning()) return;
    // The sender rule already holds the requester to the sender; a player that has left is no
    // longer one of the session's.
    if (requester != info.Source || !runner->IsPlayerValid(requester)) {
        engine::Debug::LogWarning("Help request refused from player " + std::to_string(info.Source.raw), this);
        return;
    }
    // The match state comes first, so a request made outside Play does not use up the player's
    // cooldown.
    const bool accepted = InPlayState() && TryStartCooldown(requester);
    if (accepted) {
        auto* prefab = helpRequestPrefab.Get();
        auto* avatar = AvatarOf(requester);
        const engine::Vector3 at = avatar ? avatar->transform()->position() : engine::Vector3();
        auto* object = prefab ? prefab->GetComponent<engine::net::NetworkObject>() : nullptr;
        // Requester and room are captured by value, so the callback does not depend on this call's
        // locals.
        if (object)
            runner->Spawn(object, at, engine::Quaternion::identity, engine::net::PlayerRef::None(),
                          [requester, roomId](engine::net::NetworkRunner*, engine::net::NetworkObject* marker) {
                              if (auto* help = marker->gameObject()->GetComponent<HelpRequestComponent>())
                                  help->Initialize(requester, roomId);
                          });
    }
    // Also sent when the match state or the cooldown refused the request; the flag then picks the
    // local line. Requests turned away by the sender check get no call-out.
    Rpc_TriggerHelpVocalization(requester, accepted);
}

void HelpRequestManager::OnTriggerHelpVocalization(engine::net::PlayerRef requester, bool shouldPlayShipWide,
                                                   const engine::net::RpcInfo& info) {
    (void)info;
    // Each peer looks up its own copy of the ape; one that has no ape, emitter or line stays
    // silent.
    auto* avatar = AvatarOf(requester);
    auto* emitter = avatar ? avatar->gameObject()->GetComponentInChildren<Orvane::Audio::VocalizationEmitter>() : nullptr;
    auto* line = (shouldPlayShipWide ? helpVocalizationShipWide : helpVocalizationLocal).Get();
    if (emitter && line) emitter->PlayVocalization(line);
}

} // namespace Orvane::Hud
