// The pause menu on the shipped map: it offers the respawn only while the match is in its
// lobby or in play (not in the summary), and leaving does nothing without a game manager.
#include "engine/core/GameObject.h"
#include "game/hud/PauseMenu.h"
#include "game/mission/PlayStateBehaviour.h"
#include "game/player/PlayerSystem.h"
#include "game/uicommon/ViewUIController.h"
#include "tests/support/game/SessionPeers.h"
#include "tests/support/game/GameKit.h"

#include <gtest/gtest.h>

namespace {

using Orvane::Hud::PauseMenuLauncher;
using Orvane::Hud::PauseMenuUiController;

TEST(PauseMenu, OffersTheRespawnOnlyInTheLobbyAndInPlay) {
    session_test::Peers p(1);
    ASSERT_TRUE(p.HostAndJoin(1));
    ASSERT_TRUE(p.c.StepUntil([&] { return p.In(0, [] { return PlayerSystem::Instance()->ActivePlayers().size(); }) == 1u; }, 600));
    auto* menu = p.In(0, [] { return engine::FindObjectOfType<PauseMenuUiController>(true); });
    ASSERT_NE(menu, nullptr);
    auto* view = p.In(0, [&] { return menu->GetComponent<KestrumGames::UI::Common::ViewUIController>(); });
    // Opens the menu and answers whether the respawn button shows in it; closes it again.
    auto respawnOffered = [&] {
        p.In(0, [] { engine::FindObjectOfType<PauseMenuLauncher>()->OpenPauseMenu(); });
        EXPECT_TRUE(p.c.StepUntil([&] { return p.In(0, [&] { return view->IsShown; }); }, 300));
        const bool offered = p.In(0, [&] { return menu->respawnButton->activeSelf(); });
        p.In(0, [&] { view->Pop(); });
        EXPECT_TRUE(p.c.StepUntil([&] { return p.In(0, [&] { return view->IsHidden(); }); }, 300));
        return offered;
    };
    EXPECT_TRUE(respawnOffered()) << "in the lobby";
    p.In(0, [&] { p.Machine(0)->Server_SetState<Orvane::Mission::PlayStateBehaviour>(); });
    ASSERT_TRUE(p.c.StepUntil([&] { return p.AllIn(1); }, 600));
    EXPECT_TRUE(respawnOffered()) << "in play";
    p.In(0, [&] { p.Manager(0)->MissionTimeReached(); });
    ASSERT_TRUE(p.c.StepUntil([&] { return p.AllIn(3); }, 60 * 10));
    EXPECT_FALSE(respawnOffered()) << "in the summary";
}

using PauseMenuAlone = testkit::GameWorldFixture;

TEST_F(PauseMenuAlone, WithoutAGameManagerNothingIsLeftAndNoRespawnOffered) {
    auto* respawn = engine::GameObject::Create("Respawn");
    auto* menu = engine::GameObject::Create("Pause")->AddComponent<PauseMenuUiController>();
    menu->respawnButton = respawn;
    menu->SetEnabled(false);
    menu->SetEnabled(true);
    Frames(2);
    EXPECT_FALSE(respawn->activeSelf());
    menu->RequestLeaveGame();
    Frames(2);
    EXPECT_FALSE(Orvane::Session::GameManager::Instance());
}

} // namespace
