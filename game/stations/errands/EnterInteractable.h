#pragma once
// Tasks done by entering a station and staying inside for a while: a single station, or a hub
// whose entrances all serve the hub's tasks. These stations serve several tasks at once and
// never hold a task id: each finds its task by scanning the scheduler's records for one that
// lists both the station (the hub, for an entrance) and the player, and records the id as
// completed, which the scheduler reads through GetValue. Their configurations must be always
// available for the scheduler to count them.
//
// A stay credits on its first tick. At a hub the credit goes to the hub's state authority,
// which keeps the last eight ids and accepts one only for an active task that lists the hub
// and the player who sent it; a player without a task there credits nothing.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/net/NetworkLinkedList.h"
#include "engine/net/Networked.h"
#include "engine/net/Rpc.h"
#include "engine/net/TickTimer.h"
#include "game/mission/PeerRequestValidator.h"
#include "game/mission/TaskConfigs.h"
#include "game/stations/StationContract.h"

#include <cstdint>
#include <vector>

namespace Orvane::Stations {

class EnterInteractableTaskSO : public BaseTaskSO {
    ENGINE_ASSET(EnterInteractableTaskSO)
public:
    // How long an entering ape stays inside.
    float WaitTimeRequiredSeconds = 3;
    void Reflect(engine::FieldVisitor& v) override;
};

class EnterInteractableTaskRemoteComponent;

// The id of the first record (in any state) that lists `stationId` among its stations and
// `player` among its players; 0 when none.
std::uint16_t FindEnteringTask(engine::net::NetworkId stationId, engine::net::PlayerRef player, bool activeOnly);

class EnterInteractableTaskComponent : public StationInteractable {
    ENGINE_COMPONENT(EnterInteractableTaskComponent)
public:
    engine::net::Networked<engine::net::TickTimer> CurrentWaitTime{
        this, "CurrentWaitTime", {}, &EnterInteractableTaskComponent::onCurrentWaitTimeChanged};
    engine::net::Networked<std::uint8_t> changeNdx{this, "changeNdx", 0,
                                                   &EnterInteractableTaskComponent::handleTaskForPlayerEvents};
    engine::net::Networked<std::uint16_t> lastCompletedTaskId{this, "lastCompletedTaskId", 0};

    engine::EventList<> usingInteractable, notUsingInteractable;

    bool IsExitable() const override { return false; }
    void AssignTask(std::uint16_t taskId) override;
    void Reset() override;
    void CancelTask(std::uint16_t taskId) override;
    std::int32_t GetValue(std::uint16_t taskId) override;
    std::uint16_t GetProgress(std::uint16_t taskId) override { return static_cast<std::uint16_t>(GetValue(taskId)); }
    EnterInteractableTaskSO* getConfig();
    void RefreshTaskView() { handleTaskForPlayerEvents(); }

    void Spawned() override;
    void FixedUpdate() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(Orvane::Interactable::PlayerInteractController* player) override;
    void onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) override;
    void onInteractFinish() override;
    void onReset() override {}
    void handleTaskForPlayerEvents() override;

private:
    void onCurrentWaitTimeChanged();
};

class EnterInteractableTaskHubComponent : public StationInteractable {
    ENGINE_COMPONENT(EnterInteractableTaskHubComponent)
public:
    static constexpr int MaxCompleted = 8;

    engine::net::Networked<std::uint8_t> ChangeNdx{this, "ChangeNdx", 0,
                                                   &EnterInteractableTaskHubComponent::handleTaskForPlayerEvents};
    engine::net::NetworkLinkedList<std::uint16_t, MaxCompleted> LastCompletedTaskIds{this, "LastCompletedTaskIds"};

    // To the hub's state authority: credits the sender's task at the hub, when the peer request
    // validator finds the task running at the hub and given to the sender.
    engine::net::TargetedRpc<std::uint16_t> Rpc_RemoteEnter{
        this, "Rpc_RemoteEnter", engine::net::RpcSources::Anyone(Mission::PeerRequestValidator::Check),
        engine::net::RpcTargets::StateAuthority, &EnterInteractableTaskHubComponent::OnRpcRemoteEnter};

    std::vector<engine::Ref<EnterInteractableTaskRemoteComponent>> RemoteComponents;

    bool IsExitable() const override { return false; }
    void AssignTask(std::uint16_t taskId) override;
    void Reset() override;
    void CancelTask(std::uint16_t taskId) override;
    std::int32_t GetValue(std::uint16_t taskId) override;
    std::uint16_t GetProgress(std::uint16_t taskId) override { return static_cast<std::uint16_t>(GetValue(taskId)); }
    EnterInteractableTaskSO* GetConfig();
    void RefreshTaskView() { handleTaskForPlayerEvents(); }

    // Drops the oldest id when the list is full. State authority.
    void AddLastCompletedTaskId(std::uint16_t taskId);
    // Credits `player`'s task `taskId` (from an entrance on that player's peer).
    void RequestRemoteEnter(std::uint16_t taskId);

    void Spawned() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(Orvane::Interactable::PlayerInteractController*) override { return false; }
    void onReset() override {}
    void handleTaskForPlayerEvents() override;

private:
    void OnRpcRemoteEnter(const engine::net::PlayerRef& target, const std::uint16_t& taskId,
                          const engine::net::RpcInfo& info);
};

class EnterInteractableTaskRemoteComponent : public StationInteractable {
    ENGINE_COMPONENT(EnterInteractableTaskRemoteComponent)
public:
    engine::net::Networked<engine::net::TickTimer> CurrentWaitTime{
        this, "CurrentWaitTime", {}, &EnterInteractableTaskRemoteComponent::OnCurrentWaitTimeChangedRender};

    engine::EventList<> OnUsingInteractable, OnNotUsingInteractable;

    bool IsExitable() const override { return false; }
    void Reset() override;
    void SetHubComponent(EnterInteractableTaskHubComponent* hub) { hubComponent = hub; }
    EnterInteractableTaskHubComponent* HubComponent() const { return hubComponent.Get(); }
    std::uint16_t GetTaskId(engine::net::PlayerRef player) const;

    void Spawned() override;
    void FixedUpdate() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(Orvane::Interactable::PlayerInteractController* player) override;
    void onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) override;
    void onInteractFinish() override;
    void onReset() override {}

private:
    void OnCurrentWaitTimeChangedRender();
    engine::Ref<EnterInteractableTaskHubComponent> hubComponent;
};

} // namespace Orvane::Stations
