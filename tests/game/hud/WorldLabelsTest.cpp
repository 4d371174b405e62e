// Name labels over the other apes on the shipped map: each peer sees a label with the other
// ape's name (as plain text) at its label point and none over its own ape; a label follows
// its ape, and goes about 3 s after the ape has left.
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/TextComponent.h"
#include "game/hud/WorldLabels.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "tests/support/ExpectNear.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Orvane::Hud::PlayerWorldHUDUIController;
using Orvane::Hud::WorldUIManager;

std::vector<PlayerWorldHUDUIController*> WorldLabelsShown() {
    std::vector<PlayerWorldHUDUIController*> shown;
    for (auto* label : engine::FindObjectsOfType<PlayerWorldHUDUIController>())
        if (label->isActiveAndEnabled()) shown.push_back(label);
    return shown;
}

TEST(WorldLabels, EachPeerSeesTheOtherApesNameOverItsHead) {
    session_test::Peers p(2);
    ASSERT_TRUE(p.HostAndJoin(2));
    ASSERT_TRUE(p.c.StepUntil([&] { return p.In(0, [] { return PlayerSystem::Instance()->ActivePlayers().size(); }) == 2u; }, 600));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("peer " + std::to_string(i));
        const std::string other = "Ape" + std::to_string(1 - i);
        ASSERT_TRUE(p.c.StepUntil(
            [&] {
                return p.In(i, [&] {
                    auto shown = WorldLabelsShown();
                    return shown.size() == 1 && shown[0]->worldNicknameText->text() == other;
                });
            },
            300));
        p.c.Step(2); // a new label follows from its first late update on
        p.In(i, [&] {
            auto* label = WorldLabelsShown()[0];
            EXPECT_FALSE(label->worldNicknameText->richText()) << "a name is plain text";
            auto* ape = Player::PlayerController::Local();
            ASSERT_NE(label->target.Get(), nullptr);
            EXPECT_NE(label->target->GetComponentInParent<Player::PlayerController>(), ape) << "no label over one's own ape";
            EXPECT_EQ(label->target->name(), WorldUIManager::kLabelPoint);
            testkit::ExpectNear(label->transform()->position(), label->target->position() + label->offset, 1e-2f);
        });
    }

    // The crewmate leaves: its label on the host goes after about 3 s.
    p.In(1, [&] { p.Manager(1)->LeaveGame(Orvane::Session::GameManager::LeaveGameSource::GamePause); });
    ASSERT_TRUE(p.c.StepUntil([&] { return p.In(0, [] { return PlayerSystem::Instance()->ActivePlayers().size(); }) == 1u; }, 900));
    const float left = p.In(0, [] { return engine::Time::time(); });
    ASSERT_TRUE(p.c.StepUntil([&] { return p.In(0, [] { return engine::FindObjectsOfType<PlayerWorldHUDUIController>().empty(); }); }, 600));
    const float gone = p.In(0, [] { return engine::Time::time(); });
    EXPECT_GT(gone - left, 2.5f);
    EXPECT_LT(gone - left, 3.6f);
}

} // namespace
