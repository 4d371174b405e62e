#include "game/utilities/SessionLink.h"

#include "engine/core/Ref.h"
#include "engine/base/WorldLocal.h"

namespace Orvane::SessionLink {
namespace {

struct Links {
    engine::Ref<engine::Behaviour> gameManager;
    std::function<bool()> isLeavingGame;
    std::function<RunModeType()> runMode;
};

Links& State() { return engine::WorldStatic<Links>(); }

} // namespace

void LinkGameManager(engine::Behaviour* gameManager, std::function<bool()> isLeavingGame) {
    auto& s = State();
    s.gameManager = gameManager;
    s.isLeavingGame = gameManager ? std::move(isLeavingGame) : nullptr;
}

void UnlinkGameManager(const engine::Behaviour* gameManager) {
    auto& s = State();
    if (s.gameManager.UncheckedPtr() != gameManager) return;
    s.gameManager = nullptr;
    s.isLeavingGame = nullptr;
}

bool HasGameManager() { return static_cast<bool>(State().gameManager); }

bool IsLeavingGame() {
    auto& s = State();
    return s.gameManager && s.isLeavingGame && s.isLeavingGame();
}

void SetRunModeSource(std::function<RunModeType()> source) { State().runMode = std::move(source); }

RunModeType RunMode() {
    auto& s = State();
    return s.runMode ? s.runMode() : RunModeType::Debug;
}

} // namespace Orvane::SessionLink
