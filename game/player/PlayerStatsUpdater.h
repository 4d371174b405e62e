#pragma once
// Notifications about what happened to one player elsewhere in the session, sent to the
// client that owns the player's ape and added up there in its LocalPlayerStatsTracker (when
// one exists). A call from that client runs at once, without the network.
//
// Senders are checked, since the counts feed the player's results: task notifications come
// from the master client's scheduler only; item, consumable and tool-use notifications from
// the player's own hands (its own client) only; a revive credit, a blame or a tool hit from a
// peer that holds an ape of another player. Indices that find nothing change nothing.
#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/Rpc.h"
#include "game/core/IPlayerTaskStats.h"

#include <cstdint>

class BaseTaskSO;
class InteractablesManifest;
class PickupableSO;
class TaskManifestSO;

namespace Orvane::Player {

class PlayerStatsUpdater : public engine::net::NetworkBehaviour, public Core::IPlayerTaskStats {
    ENGINE_COMPONENT(PlayerStatsUpdater)
public:
    engine::Ref<::TaskManifestSO> taskManifestSo;
    engine::Ref<::InteractablesManifest> interactablesManifest;

    engine::net::Rpc<std::uint16_t> Rpc_NotifyTaskAssigned{
        this, "Rpc_NotifyTaskAssigned", engine::net::RpcSources::MasterClient, engine::net::RpcTargets::InputAuthority,
        &PlayerStatsUpdater::OnTaskAssigned};
    engine::net::Rpc<std::uint16_t> Rpc_NotifyTaskCancelled{
        this, "Rpc_NotifyTaskCancelled", engine::net::RpcSources::MasterClient, engine::net::RpcTargets::InputAuthority,
        &PlayerStatsUpdater::OnTaskCancelled};
    engine::net::Rpc<std::uint16_t, float> Rpc_NotifyTaskCompleted{
        this, "Rpc_NotifyTaskCompleted", engine::net::RpcSources::MasterClient, engine::net::RpcTargets::InputAuthority,
        &PlayerStatsUpdater::OnTaskCompleted};
    engine::net::Rpc<std::uint16_t> Rpc_NotifyUsedConsumable{
        this, "Rpc_NotifyUsedConsumable", engine::net::RpcSources::InputAuthority, engine::net::RpcTargets::InputAuthority,
        &PlayerStatsUpdater::OnUsedConsumable};
    engine::net::Rpc<std::uint16_t> Rpc_NotifyGrabbedPickupable{
        this, "Rpc_NotifyGrabbedPickupable", engine::net::RpcSources::InputAuthority,
        engine::net::RpcTargets::InputAuthority, &PlayerStatsUpdater::OnGrabbedPickupable};
    engine::net::Rpc<std::uint16_t> Rpc_NotifyDroppedPickupable{
        this, "Rpc_NotifyDroppedPickupable", engine::net::RpcSources::InputAuthority,
        engine::net::RpcTargets::InputAuthority, &PlayerStatsUpdater::OnDroppedPickupable};
    engine::net::Rpc<> Rpc_NotifyCreditReceivedForRevive{
        this, "Rpc_NotifyCreditReceivedForRevive", engine::net::RpcSources::Anyone("the sender holds another player's ape"),
        engine::net::RpcTargets::InputAuthority, &PlayerStatsUpdater::OnCreditReceivedForRevive};
    engine::net::Rpc<> Rpc_NotifyBlamedForKillingAlly{
        this, "Rpc_NotifyBlamedForKillingAlly", engine::net::RpcSources::Anyone("the sender holds another player's ape"),
        engine::net::RpcTargets::InputAuthority, &PlayerStatsUpdater::OnBlamedForKillingAlly};
    engine::net::Rpc<std::uint16_t> Rpc_NotifyHitAllyWithTool{
        this, "Rpc_NotifyHitAllyWithTool", engine::net::RpcSources::InputAuthority, engine::net::RpcTargets::InputAuthority,
        &PlayerStatsUpdater::OnHitAllyWithTool};
    engine::net::Rpc<std::uint16_t> Rpc_NotifyHitByTool{
        this, "Rpc_NotifyHitByTool", engine::net::RpcSources::Anyone("the sender holds another player's ape"),
        engine::net::RpcTargets::InputAuthority, &PlayerStatsUpdater::OnHitByTool};

    // Whether hitting an ally with `tool` served a task: the first task in the scheduler's
    // list that is not complete, is assigned to nobody or to the local player, and is one
    // of the tool's associated tasks (a configuration counts as its connected task).
    bool HitHadReason(const PickupableSO* tool) const;
    // The task a configuration counts as: its connected task when it has one.
    static const BaseTaskSO* CountedTask(const BaseTaskSO* config);

    // The scheduler's notices, sent to the owner as the RPCs above.
    void NotifyTaskAssigned(std::uint16_t taskSoIndex) override { Rpc_NotifyTaskAssigned(taskSoIndex); }
    void NotifyTaskCancelled(std::uint16_t taskSoIndex) override { Rpc_NotifyTaskCancelled(taskSoIndex); }
    void NotifyTaskCompleted(std::uint16_t taskSoIndex, float remainingSeconds) override {
        Rpc_NotifyTaskCompleted(taskSoIndex, remainingSeconds);
    }

    void Reflect(engine::FieldVisitor& v) override;

private:
    bool senderHoldsAnotherApe(const engine::net::RpcInfo& info, const char* rpc) const;
    void OnTaskAssigned(std::uint16_t taskSoIndex);
    void OnTaskCancelled(std::uint16_t taskSoIndex);
    void OnTaskCompleted(std::uint16_t taskSoIndex, float remainingSeconds);
    void OnUsedConsumable(std::uint16_t consumableIndex);
    void OnGrabbedPickupable(std::uint16_t pickupableIndex);
    void OnDroppedPickupable(std::uint16_t pickupableIndex);
    void OnCreditReceivedForRevive(const engine::net::RpcInfo& info);
    void OnBlamedForKillingAlly(const engine::net::RpcInfo& info);
    void OnHitAllyWithTool(std::uint16_t toolIndex);
    void OnHitByTool(std::uint16_t toolIndex, const engine::net::RpcInfo& info);
};

} // namespace Orvane::Player
