#pragma once
// The station of a player-interact task: the assigned player must reach other apes with the
// required tool, by interacting with them, by hitting them with the held item, or either. The
// station takes its state authority on the assigned player's client, listens to that player's
// hands and counts the distinct apes reached. The goal shrinks to the apes there are, so a
// small crew can complete it; the progress it reports then is the whole requirement.
#include "engine/net/NetworkLinkedList.h"
#include "engine/net/PlayerRef.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/PlayerInteractController.h"

#include <memory>
#include <vector>

class PlayerInteractTaskSO;
namespace Player {
class PlayerController;
}

namespace Orvane::Interactable {

class PlayerInteractTaskComponent : public Interactable, public PlayerInteractController::IInteractListener {
    ENGINE_COMPONENT(PlayerInteractTaskComponent)
public:
    static constexpr int kMaxInteractedPlayers = 8;

    engine::net::NetworkLinkedList<engine::net::PlayerRef, kMaxInteractedPlayers> interactedPlayers{this,
                                                                                                   "interactedPlayers"};

    bool IsExitable() const override { return true; }
    PlayerInteractTaskSO* GetConfig();
    std::int32_t GetValue(std::uint16_t taskId) override;
    std::uint16_t GetProgress(std::uint16_t taskId) override;
    // Other apes still to reach for the bound task.
    std::int32_t RequiredPlayers();

    // ---- the assigned player's hands
    void OnDidInteract(IPlayerTargetable* targetable) override;
    void OnDidHitWithPickupable(IPlayerTargetable* targetable) override;

    ::Player::PlayerController* AssignedPlayerController() const { return assignedPlayerController.Get(); }
    bool IsListening() const { return listenerHandle != nullptr; }

    void FixedUpdate() override;
    void Despawned(engine::net::NetworkRunner* runner, bool hasState) override;

protected:
    bool checkCanInteract(PlayerInteractController* player) override {
        (void)player;
        return true;
    }
    void onInteractStart(PlayerInteractController* interactor) override { (void)interactor; }
    void recalculateGoal() override;
    void onReset() override;
    // Counts `targetable` when it is another ape and the assigned player holds the tool.
    virtual void Reach(IPlayerTargetable* targetable);
    // Player count the goal is measured against.
    virtual std::int32_t ActivePlayerCount();

private:
    void FindAssignedPlayer();
    void StopListening();

    bool requestingAuthority = false;
    engine::Ref<::Player::PlayerController> assignedPlayerController;
    std::unique_ptr<PlayerInteractController::PlayerInteractListenerHandle> listenerHandle;
    bool hasPipBeenAdded = false;
};

} // namespace Orvane::Interactable
