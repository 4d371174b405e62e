#pragma once
// What each player did in this mission, kept on the master client for the summary's
// accolades and results: one networked entry per player, created on that player's first
// counted event and never removed. Peers report events by RPC; only the state authority
// writes the dictionary.
//
// Senders are checked, since the counts decide awards: task notices come from the master
// client (the scheduler) only; item, consumable and tool notices from the named player's own
// client (the owner of the hands or the tool); a revive credit or a blame from the player whose
// ape was revived or downed, for another player, matched by the peer request validator against
// the revives and downs this peer saw (a claim that comes before the state showing its event
// waits a few seconds for it). An index that names nothing changes nothing.
#include "engine/core/Ref.h"
#include "engine/net/NetworkDictionary.h"
#include "engine/net/PlayerRef.h"
#include "engine/net/Rpc.h"
#include "game/mission/PeerRequestValidator.h"
#include "game/utilities/NetworkedSingleton.h"

#include <cstdint>
#include <tuple>
#include <vector>

class BaseTaskSO;
class ConsumableSO;
class InteractablesManifest;
class PickupableSO;
class TaskManifestSO;

namespace Orvane::Accolades {

// One player's counts; a new entry is all zero.
struct PlayerStatsInfo {
    bool DiedBecauseNotSeated = false;
    std::uint16_t TimesDowned = 0;
    std::uint16_t TimesRevivedAlly = 0;
    std::uint16_t TimesKilledAlly = 0;
    std::uint16_t TimesAssignedAnyMissionTask = 0;
    std::uint16_t TimesCompletedAnyMissionTask = 0;
    std::uint16_t TimesFailedAnyMissionTask = 0;
    float ExtraSecondsAcrossAllMissionTasks = 0;
    std::uint16_t TimesCompletedEmergencyTask = 0;
    float ExtraSecondsAcrossEmergencyTasks = 0;
    std::uint16_t PoopsCreated = 0;
    std::uint16_t BallsThrown = 0;
    std::uint16_t BananasEaten = 0;
    std::uint16_t UnnecessaryBonks = 0;

    static constexpr auto NetworkFields() {
        using S = PlayerStatsInfo;
        return std::tuple{&S::DiedBecauseNotSeated,         &S::TimesDowned,
                          &S::TimesRevivedAlly,             &S::TimesKilledAlly,
                          &S::TimesAssignedAnyMissionTask,  &S::TimesCompletedAnyMissionTask,
                          &S::TimesFailedAnyMissionTask,    &S::ExtraSecondsAcrossAllMissionTasks,
                          &S::TimesCompletedEmergencyTask,  &S::ExtraSecondsAcrossEmergencyTasks,
                          &S::PoopsCreated,                 &S::BallsThrown,
                          &S::BananasEaten,                 &S::UnnecessaryBonks};
    }
};

class NetworkPlayerStatsSystem : public Utils::NetworkedSingleton<NetworkPlayerStatsSystem> {
    ENGINE_COMPONENT(NetworkPlayerStatsSystem)
public:
    using PlayerStatsInfo = Accolades::PlayerStatsInfo;

    // ---- authored
    engine::Ref<::TaskManifestSO> TaskManifestSo;
    engine::Ref<::InteractablesManifest> InteractablesManifest;
    engine::Ref<BaseTaskSO> BathroomTaskSo;
    engine::Ref<PickupableSO> BallPickupableSo;
    engine::Ref<ConsumableSO> BananaConsumableSo;
    engine::Ref<PickupableSO> HammerToolSo;

    engine::net::NetworkDictionary<engine::net::PlayerRef, PlayerStatsInfo, 17> PlayerStatsInfos{this, "PlayerStatsInfos"};

    using Src = engine::net::RpcSources;
    using Tgt = engine::net::RpcTargets;
    engine::net::Rpc<engine::net::PlayerRef, std::uint16_t> Rpc_NotifyTaskAssigned{
        this, "Rpc_NotifyTaskAssigned", Src::MasterClient, Tgt::StateAuthority, &NetworkPlayerStatsSystem::OnTaskAssigned};
    engine::net::Rpc<engine::net::PlayerRef, std::uint16_t> Rpc_NotifyTaskCancelled{
        this, "Rpc_NotifyTaskCancelled", Src::MasterClient, Tgt::StateAuthority, &NetworkPlayerStatsSystem::OnTaskCancelled};
    engine::net::Rpc<engine::net::PlayerRef, std::uint16_t> Rpc_NotifyTaskFailed{
        this, "Rpc_NotifyTaskFailed", Src::MasterClient, Tgt::StateAuthority, &NetworkPlayerStatsSystem::OnTaskFailed};
    engine::net::Rpc<engine::net::PlayerRef, std::uint16_t, float> Rpc_NotifyTaskCompleted{
        this, "Rpc_NotifyTaskCompleted", Src::MasterClient, Tgt::StateAuthority, &NetworkPlayerStatsSystem::OnTaskCompleted};
    engine::net::Rpc<engine::net::PlayerRef, std::uint16_t> Rpc_NotifyUsedConsumable{
        this, "Rpc_NotifyUsedConsumable", Src::PlayerArgument(0), Tgt::StateAuthority,
        &NetworkPlayerStatsSystem::OnUsedConsumable};
    engine::net::Rpc<engine::net::PlayerRef, std::uint16_t> Rpc_NotifyGrabbedPickupable{
        this, "Rpc_NotifyGrabbedPickupable", Src::PlayerArgument(0), Tgt::StateAuthority,
        &NetworkPlayerStatsSystem::OnGrabbedPickupable};
    engine::net::Rpc<engine::net::PlayerRef, std::uint16_t> Rpc_NotifyDroppedPickupable{
        this, "Rpc_NotifyDroppedPickupable", Src::PlayerArgument(0), Tgt::StateAuthority,
        &NetworkPlayerStatsSystem::OnDroppedPickupable};
    engine::net::Rpc<engine::net::PlayerRef> Rpc_NotifyCreditReceivedForRevive{
        this, "Rpc_NotifyCreditReceivedForRevive", Src::Anyone(Mission::PeerRequestValidator::Check),
        Tgt::StateAuthority, &NetworkPlayerStatsSystem::OnCreditReceivedForRevive};
    engine::net::Rpc<engine::net::PlayerRef> Rpc_NotifyBlamedForKillingAlly{
        this, "Rpc_NotifyBlamedForKillingAlly", Src::Anyone(Mission::PeerRequestValidator::Check),
        Tgt::StateAuthority, &NetworkPlayerStatsSystem::OnBlamedForKillingAlly};
    engine::net::Rpc<engine::net::PlayerRef, std::uint16_t> Rpc_NotifyHitAllyWithTool{
        this, "Rpc_NotifyHitAllyWithTool", Src::PlayerArgument(0), Tgt::StateAuthority,
        &NetworkPlayerStatsSystem::OnHitAllyWithTool};
    engine::net::Rpc<engine::net::PlayerRef, std::uint16_t> Rpc_NotifyHitByTool{
        this, "Rpc_NotifyHitByTool", Src::Anyone("it changes nothing"), Tgt::StateAuthority,
        &NetworkPlayerStatsSystem::OnHitByTool};

    // The player's entry; all zero when it has none.
    PlayerStatsInfo StatsOf(engine::net::PlayerRef player) const;
    // The configuration a task counts as: its connected task when it has one.
    static const BaseTaskSO* CountedTask(const BaseTaskSO* config);

    void Reflect(engine::FieldVisitor& v) override;
    void FixedUpdateNetwork() override;

private:
    // A revive credit or a blame whose revive or down this peer has not seen yet.
    struct WaitingClaim {
        bool revive = false;
        engine::net::PlayerRef sender;
        engine::net::PlayerRef player;
        int ticksLeft = 0;
    };
    static constexpr size_t kMaxWaitingClaims = 32;
    std::vector<WaitingClaim> waitingClaims;
    // Applies the claim when the validator accepts it; true once it is decided either way.
    bool decideClaim(WaitingClaim& claim, bool lastTry);
    void waitOrDecide(WaitingClaim claim);

    template <class F>
    void change(engine::net::PlayerRef player, F&& f);
    const BaseTaskSO* taskAt(std::uint16_t index) const;
    bool hitHadReason(engine::net::PlayerRef hitter, const PickupableSO* tool) const;

    void OnTaskAssigned(engine::net::PlayerRef player, std::uint16_t taskSoIndex);
    void OnTaskCancelled(engine::net::PlayerRef player, std::uint16_t taskSoIndex);
    void OnTaskFailed(engine::net::PlayerRef player, std::uint16_t taskSoIndex);
    void OnTaskCompleted(engine::net::PlayerRef player, std::uint16_t taskSoIndex, float remainingSeconds);
    void OnUsedConsumable(engine::net::PlayerRef player, std::uint16_t consumableIndex);
    void OnGrabbedPickupable(engine::net::PlayerRef player, std::uint16_t pickupableIndex);
    void OnDroppedPickupable(engine::net::PlayerRef player, std::uint16_t pickupableIndex);
    void OnCreditReceivedForRevive(engine::net::PlayerRef player, const engine::net::RpcInfo& info);
    void OnBlamedForKillingAlly(engine::net::PlayerRef player, const engine::net::RpcInfo& info);
    void OnHitAllyWithTool(engine::net::PlayerRef player, std::uint16_t toolIndex);
    void OnHitByTool(engine::net::PlayerRef player, std::uint16_t toolIndex);
};

} // namespace Orvane::Accolades
