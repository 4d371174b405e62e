/*
 * Holds one record per world with the linked manager, its leaving callback and the run mode
 * callback. Queries call these callbacks afresh each time, so answers follow the current state.
 */
#include "game/utilities/SessionLink.h"

#include "engine/core/Ref.h"
#include "engine/base/WorldLocal.h"

namespace Orvane::Utilities::SessionLink {
namespace {

struct Links {
    engine::Ref<engine::Behaviour> gameManager;
    std::function<bool()> isLeavingGame;
    std::function<RunModeType()> runMode;
};

Links& LinkState() { return engine::WorldStatic<Links>(); }

} // namespace

void LinkGameManager(engine::Behaviour* gameManager, std::function<bool()> isLeavingGame) {
    auto& s = LinkState();
    s.gameManager = gameManager;
    // Linking null also drops the callback, so none is kept without a manager.
    s.isLeavingGame = gameManager ? std::move(isLeavingGame) : nullptr;
}

void UnlinkGameManager(const engine::Behaviour* gameManager) {
    auto& s = LinkState();
    // A late unlink from a replaced manager must not clear its successor's link.
    if (s.gameManager.UncheckedPtr() != gameManager) return;
    s.gameManager = nullptr;
    s.isLeavingGame = nullptr;
}

bool HasGameManager() { return static_cast<bool>(LinkState().gameManager); }

bool IsLeavingGame() {
    auto& s = LinkState();
    // The manager is tested first, so its callback is not called once it is gone.
    return s.gameManager && s.isLeavingGame && s.isLeavingGame();
}

void SetRunModeSource(std::function<RunModeType()> source) { LinkState().runMode = std::move(source); }

RunModeType RunMode() {
    auto& s = LinkState();
    return s.runMode ? s.runMode() : RunModeType::Debug;
}

} // namespace Orvane::Utilities::SessionLink
