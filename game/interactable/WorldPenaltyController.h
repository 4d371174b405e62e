#pragma once
// The side effects that belong to the whole ship: the ship-wide low and high oxygen. The
// world's state authority holds them; every peer shows their screens through its main camera's
// penalty controller as the replicated flags change. Reached through WorldSystem.
#include "engine/net/Networked.h"
#include "engine/net/Rpc.h"
#include "game/mission/BasePenaltyController.h"

#include <cstdint>

class WorldPenaltyController : public BasePenaltyController {
    ENGINE_COMPONENT(WorldPenaltyController)
public:
    engine::net::Networked<bool> isLowOxygenActive{this, "isLowOxygenActive", false,
                                                   &WorldPenaltyController::OnLowOxygenRenderState};
    engine::net::Networked<bool> isHighOxygenActive{this, "isHighOxygenActive", false,
                                                    &WorldPenaltyController::OnHighOxygenRenderState};

    // A peer asks the world's authority to add the world side effect at `index` of the
    // manifest, decided by the peer request validator (the sender holds a station of a live
    // task that names it); anything else adds nothing. No reply.
    engine::net::Rpc<std::int32_t> Rpc_RequestAddTaskPenalty{
        this, "Rpc_RequestAddTaskPenalty", engine::net::RpcSources::Anyone(Orvane::Mission::PeerRequestValidator::Check),
        engine::net::RpcTargets::StateAuthority, &WorldPenaltyController::OnRequestAddWorldPenalty};

    void OnLowOxygenPenaltyAdd(const PenaltyEffect& effect);
    void OnHighOxygenPenaltyAdd(const PenaltyEffect& effect);
    void OnLowOxygenPenaltyRemove(const PenaltyEffect& effect);
    void OnHighOxygenPenaltyRemove(const PenaltyEffect& effect);

protected:
    void OnAddPenaltyEffect(const PenaltyEffect& effect) override;
    void OnRemovePenaltyEffect(const PenaltyEffect& effect) override;

private:
    void OnRequestAddWorldPenalty(std::int32_t index, const engine::net::RpcInfo& info);
    void OnLowOxygenRenderState();
    void OnHighOxygenRenderState();
};
