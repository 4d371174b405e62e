#pragma once
// What the base pieces read of the session and match flow, which is built above them:
// the session's game manager (present only during a session) with its leaving flag, and
// the application's run mode. The session code links its GameManager here when the
// manager comes up and AppConstants installs its run mode; both are per world. Without
// a link the game manager counts as absent and the run mode reads Debug.
#include "engine/core/Behaviour.h"

#include <functional>

namespace Orvane::Utilities::SessionLink {

// AppConstants::RunModeType.
enum class RunModeType { Debug = 0, Playtest = 1, Release = 2 };

// Records `gameManager` as the session's game manager; `isLeavingGame` answers its
// IsLeavingGame. The link ends when the manager is destroyed or unlinked.
void LinkGameManager(engine::Behaviour* gameManager, std::function<bool()> isLeavingGame);
void UnlinkGameManager(const engine::Behaviour* gameManager);
// GameManager.Instance is not none.
bool HasGameManager();
// GameManager.Instance.IsLeavingGame (false without a game manager).
bool IsLeavingGame();

void SetRunModeSource(std::function<RunModeType()> source);
// AppConstants.RunMode.
RunModeType RunMode();

} // namespace Orvane::Utilities::SessionLink
