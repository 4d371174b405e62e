/*
 * Follows the game manager to its match machine and casts the active state to Play, giving null
 * when a link is missing.
 */
#include "game/hud/HudMission.h"

#include "engine/net/NetworkRunner.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/mission/PlayStateBehaviour.h"

namespace Orvane::Hud {

Mission::PlayStateBehaviour* RunningPlayState() {
    auto* gm = Session::GameManager::Instance();
    Mission::GameStateMachine* machine = gm ? Mission::MatchMachine(gm) : nullptr;
    auto* runner = machine ? machine->Runner() : nullptr;
    // Checked first, so a stopped session's state is not read.
    if (!runner || !runner->IsRunning()) return nullptr;
    return dynamic_cast<Mission::PlayStateBehaviour*>(machine->ActiveState());
}

} // namespace Orvane::Hud
