#pragma once
// The avatar's environment processor: its kinematic direction keeps the whole input direction,
// vertical part included, so the climbing states can move the ape up and down.
#include "engine/kcc/EnvironmentProcessor.h"

namespace Orvane::Player {

class MMEnvironmentProcessor : public engine::kcc::EnvironmentProcessor {
    ENGINE_COMPONENT(MMEnvironmentProcessor)
public:
    void SetKinematicDirection(engine::kcc::StageContext& stage) override;
};

} // namespace Orvane::Player
