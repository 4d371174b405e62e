#pragma once
// Help requests. A player asks for a hand; the request goes to the state authority of the
// `HelpRequestManager` (the master client), which keeps a cooldown per player. An accepted
// request spawns a `HelpRequestComponent` marker in the requester's room for a while: on
// every peer it shows a help pip and writes a line to the action log. Every request makes the
// requester's ape call out: ship-wide when accepted, locally otherwise.
//
// A request is made in the sender's own name only, by a player of the session: the RPC is
// checked against its sender, so no peer can spend another player's cooldown or raise markers
// and call-outs in their name.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkDictionary.h"
#include "engine/net/Networked.h"
#include "engine/net/PlayerRef.h"
#include "engine/net/Rpc.h"
#include "engine/net/TickTimer.h"
#include "game/audio/VocalizationSo.h"
#include "game/core/IHudPipable.h"
#include "game/mission/TaskConfigs.h"
#include "game/ui/HudPips.h"
#include "game/utilities/NetworkedSingleton.h"

#include <cstdint>
#include <string>

namespace Orvane::Hud {

class HelpRequestComponent : public engine::net::NetworkBehaviour, public Core::IHudPipable, public UI::IHudHelpRequestPip {
    ENGINE_COMPONENT(HelpRequestComponent)
public:
    static constexpr std::uint16_t NoRoom = 0xFFFF;

    engine::Ref<::TaskManifestSO> taskManifestSo;
    engine::Ref<UI::HudPipUiElement> helpPipPrefab;
    float lifetimeSeconds = 0;
    engine::Ref<engine::Transform> pipTargetOffset;

    engine::net::Networked<engine::net::PlayerRef> Requester{this, "Requester"};
    engine::net::Networked<std::uint16_t> RoomIndex{this, "RoomIndex", NoRoom};

    // Local to each peer; only the state authority's runs.
    engine::net::TickTimer expirationTimer;

    // On the state authority, before the marker's state is first sent.
    void Initialize(engine::net::PlayerRef requestingPlayer, std::uint16_t roomId);

    Map::RoomSO* PipRoomSO() const override;
    UI::HudPipUiElement* PipHudPipPrefab() const override { return helpPipPrefab.Get(); }
    bool PipIsEmergency() const override { return false; }
    bool PipIsEmergent() const override { return false; }
    bool PipIsHelpRequest() const override { return true; }
    engine::Transform* PipRoot() const override { return pipTargetOffset.Get(); }

    // Filled on each peer when the marker spawns: the requester's nickname and crew hue.
    engine::net::PlayerRef RequestingPlayer() const override { return Requester.Get(); }
    std::string PlayerName() const override { return playerName; }
    float PlayerColorHueInDegrees() const override { return playerColorHueInDegrees; }

    void Spawned() override;
    void Despawned(engine::net::NetworkRunner* runner, bool hasState) override;
    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    std::string playerName;
    float playerColorHueInDegrees = 0;
};

class HelpRequestManager : public Utils::NetworkedSingleton<HelpRequestManager> {
    ENGINE_COMPONENT(HelpRequestManager)
public:
    // Sixteen players fit: the table has one slot more than it holds.
    static constexpr int kCooldownSlots = 17;

    // The marker's template: a networked object with a HelpRequestComponent.
    engine::Ref<engine::GameObject> helpRequestPrefab;
    float helpRequestCooldownSeconds = 0;
    engine::Ref<Orvane::Audio::VocalizationSo> helpVocalizationLocal, helpVocalizationShipWide;

    engine::net::NetworkDictionary<engine::net::PlayerRef, engine::net::TickTimer, kCooldownSlots> HelpRequestCooldowns{
        this, "HelpRequestCooldowns"};

    // Honoured on the state authority only from the requester's own peer.
    engine::net::Rpc<engine::net::PlayerRef, std::uint16_t> Rpc_NotifyPlayerHasRequestedHelp{
        this, "Rpc_NotifyPlayerHasRequestedHelp", engine::net::RpcSources::PlayerArgument(0),
        engine::net::RpcTargets::StateAuthority, &HelpRequestManager::OnNotifyPlayerHasRequestedHelp};
    engine::net::Rpc<engine::net::PlayerRef, bool> Rpc_TriggerHelpVocalization{
        this, "Rpc_TriggerHelpVocalization", engine::net::RpcSources::StateAuthority, engine::net::RpcTargets::All,
        &HelpRequestManager::OnTriggerHelpVocalization};

    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnNotifyPlayerHasRequestedHelp(engine::net::PlayerRef requester, std::uint16_t roomId,
                                        const engine::net::RpcInfo& info);
    void OnTriggerHelpVocalization(engine::net::PlayerRef requester, bool shouldPlayShipWide,
                                   const engine::net::RpcInfo& info);
    // Records an accepted request in the cooldowns; false when refused.
    bool TryStartCooldown(engine::net::PlayerRef requester);
};

} // namespace Orvane::Hud
