/*
 * Passes the input direction on unchanged as the kinematic direction, then calls
 * SuppressProcessors on the stage.
 */
#include "game/player/MMEnvironmentProcessor.h"

#include "engine/kcc/CharacterData.h"

void MMEnvironmentProcessor::SetKinematicDirection(engine::kcc::StageContext& stage) {
    stage.data.KinematicDirection = stage.data.InputDirection;
    stage.SuppressProcessors();
}
