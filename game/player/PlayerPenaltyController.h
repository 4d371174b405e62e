#pragma once
// The timed side effects on one ape, held by the ape's own client (its state authority). The
// movement speed asks it for the buffed speed and the vitals for the oxygen regulator; the
// sickness and speed flags are read from the replicated list on every peer. On top of the
// base it turns the sickness screens on and off on the ape's own client, refreshes the
// character's speed when a movement effect starts or ends, and gives the vitals a virus's
// temperature and oxygen units every tick the virus lasts.
#include "engine/core/Ref.h"
#include "engine/net/Networked.h"
#include "game/mission/BasePenaltyController.h"

namespace Orvane::Player {
class PlayerVitalsController;
} // namespace Orvane::Player
class BaseTaskSideEffectSO;
namespace Orvane::Map {
class IRoomStatusListener;
}

class PlayerPenaltyController : public BasePenaltyController {
    ENGINE_COMPONENT(PlayerPenaltyController)
public:
    // The ape's vitals, given the virus's units every tick.
    engine::Ref<Orvane::Player::PlayerVitalsController> vitalsController;

    engine::net::Networked<bool> isSicknessLowOxygenActive{this, "isSicknessLowOxygenActive", false,
                                                           &PlayerPenaltyController::OnSicknessLowOxygenRenderState};
    engine::net::Networked<bool> isSicknessHighOxygenActive{this, "isSicknessHighOxygenActive", false,
                                                            &PlayerPenaltyController::OnSicknessHighOxygenRenderState};

    void FixedUpdateNetwork() override;

    // The single steps of the add and remove hooks.
    void OnSicknessLowOxygenPenaltyAdd(const PenaltyEffect& effect);
    void OnSicknessHighOxygenPenaltyAdd(const PenaltyEffect& effect);
    void OnSicknessLowOxygenPenaltyRemove(const PenaltyEffect& effect);
    void OnSicknessHighOxygenPenaltyRemove(const PenaltyEffect& effect);
    void OnMovementSideEffectAdd(const PenaltyEffect& effect);
    void OnMovementSideEffectRemove(const PenaltyEffect& effect);

    // For scene event lists, on the state authority.
    void AddPenaltyIfNotExists(BaseTaskSideEffectSO* sideEffect);
    void RemovePenaltyIfExists(BaseTaskSideEffectSO* sideEffect);
    // Removes by id every effect whose asset is a T or a subclass of it, newest first.
    template <class T>
    void RemoveTaskPenaltiesOfType() {
        for (int i = ActiveEffects.Count(); i-- > 0;) {
            if (i >= ActiveEffects.Count()) continue;
            const PenaltyEffect effect = ActiveEffects[i];
            if (dynamic_cast<const T*>(AssetOf(effect))) RemoveTaskPenalty(effect.UID);
        }
    }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnAddPenaltyEffect(const PenaltyEffect& effect) override;
    void OnRemovePenaltyEffect(const PenaltyEffect& effect) override;

private:
    void OnSicknessLowOxygenRenderState();
    void OnSicknessHighOxygenRenderState();
    void refreshMovementSpeed();
    static bool isMovementEffect(const BaseTaskSideEffectSO* asset);
    // Where the virus's units go: the configured vitals, else the ape's room listener.
    Orvane::Map::IRoomStatusListener* vitalsListener() const;
};
