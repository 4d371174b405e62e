#pragma once
// A volume that spreads a penalty to the ape standing in it: 4 s after the ape enters, and
// every 4 s while it stays, the ape gets the player penalty and, unless it already has one,
// the penalty task. Each peer keeps only its own ape, whose client it is, and counts in the
// engine's game time at every physics step; leaving resets the count.
#include "engine/core/Ref.h"
#include "engine/kcc/LocalProcessor.h"
#include "game/mission/PeerRequestValidator.h"

#include <vector>

class BaseTaskSO;
class PlayerTaskSideEffectSo;
namespace Player {
class PlayerController;
}

class PenaltySpreaderTriggerComponent : public engine::kcc::LocalProcessor,
                                         public Orvane::Mission::PeerRequestValidator::ITaskSource {
    ENGINE_COMPONENT(PenaltySpreaderTriggerComponent)
public:
    engine::Ref<PlayerTaskSideEffectSo> PlayerPenaltySo;
    engine::Ref<BaseTaskSO> PenaltyTaskSo;
    float SecondsBeforePenaltyApplied = 4.0f;

    bool IsRegistered(const ::Player::PlayerController* player) const;

    void OnEnter(engine::kcc::CharacterController& controller, engine::kcc::CharacterData& data) override;
    void OnExit(engine::kcc::CharacterController& controller, engine::kcc::CharacterData& data) override;
    void Reflect(engine::FieldVisitor& v) override;
    // The master gives the penalty task only for a spreader of its own scene.
    const BaseTaskSO* RequestableTask() const override;

protected:
    void OnEnable() override { Orvane::Mission::PeerRequestValidator::AddTaskSource(this); }
    void OnDisable() override { Orvane::Mission::PeerRequestValidator::RemoveTaskSource(this); }
    void FixedUpdate() override;

private:
    struct Entry {
        engine::Ref<::Player::PlayerController> player;
        double since = 0; // engine time, seconds
    };
    void spreadPenalty(::Player::PlayerController& player);
    std::vector<Entry> playersInTrigger;
};
