#include "game/hud/HudMission.h"

#include "engine/net/NetworkRunner.h"
#include "game/managers/GameManager.h"
#include "game/managers/GameStateMachine.h"
#include "game/managers/PlayStateBehaviour.h"

namespace Orvane::Hud {

PlayStateBehaviour* RunningPlayState() {
    auto* gm = GameManager::Instance();
    GameStateMachine* machine = gm ? gm->StateMachine.Get() : nullptr;
    auto* runner = machine ? machine->Runner() : nullptr;
    if (!runner || !runner->IsRunning()) return nullptr;
    return dynamic_cast<PlayStateBehaviour*>(machine->ActiveState());
}

} // namespace Orvane::Hud
