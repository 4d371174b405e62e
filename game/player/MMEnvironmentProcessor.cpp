/*
 * Passes the input direction on unchanged and suppresses the other processors for this stage, so
 * they do not alter it.
 */
#include "game/player/MMEnvironmentProcessor.h"

#include "engine/kcc/CharacterData.h"

namespace Orvane::Player {

void MMEnvironmentProcessor::SetKinematicDirection(engine::kcc::StageContext& stage) {
    stage.data.KinematicDirection = stage.data.InputDirection;
    stage.SuppressProcessors();
}

} // namespace Orvane::Player
