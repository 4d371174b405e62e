#pragma once
// Turns changes of an ape's condition (sick, too hot, too cold, panicking, downed, and back to
// normal) into vocalizations on every client, from the ape's replicated state. It keeps only
// edge flags, so an ape that spawns sick or downed voices that at its first step. Without an
// emitter nothing is played but the flags still follow the ape.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/audio/VocalizationEmitter.h"
#include "game/audio/VocalizationSo.h"

namespace Orvane::Player {
class PlayerVitalsController;
} // namespace Orvane::Player
namespace Player {
class PlayerController;
}
namespace Orvane::Player {
class PlayerAnimatorController;
} // namespace Orvane::Player

namespace Orvane::Audio {

class PlayerStateVocalizationPlayer : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerStateVocalizationPlayer)
public:
    void Reflect(engine::FieldVisitor& v) override;

    engine::Ref<::Player::PlayerController> playerController;
    engine::Ref<Player::PlayerVitalsController> playerVitalsController;
    engine::Ref<Player::PlayerAnimatorController> playerAnimatorController;
    engine::Ref<VocalizationEmitter> vocalizationEmitter;
    engine::Ref<VocalizationSo> dyingVocalization;
    engine::Ref<VocalizationSo> happyVocalization;
    engine::Ref<VocalizationSo> mediumPanicVocalization;
    engine::Ref<VocalizationSo> bigPanicVocalization;
    engine::Ref<VocalizationSo> tooHotVocalization;
    engine::Ref<VocalizationSo> tooColdVocalization;
    engine::Ref<VocalizationSo> sickVocalization;
    // Pause between sick vocalizations, drawn uniformly, in game seconds.
    float sicknessVocalizationPeriodMin = 4.0f;
    float sicknessVocalizationPeriodMax = 8.0f;

    bool wasDead = false;
    bool wasPanickedBecauseOfShipIntegrity = false;
    bool wasPanickedBecauseOfGameOver = false;
    bool wasOverheated = false;
    bool wasFreezing = false;
    bool wasSick = false;
    float nextSickVocalizationTime = 0.0f;

protected:
    void FixedUpdate() override;

private:
    void Play(VocalizationSo* so);
    void StepSickness();
    void StepTemperature();
    void StepPanic();
    void StepDowned();
};

} // namespace Orvane::Audio
