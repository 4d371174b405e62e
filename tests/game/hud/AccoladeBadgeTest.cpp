// The badges over the apes at the summary, on every peer: the MVP badge wins, an ape with an
// accolade shows its icon and name, an accolade index past the manifest shows the accolade
// look with the old image and text, an ape without results shows nothing; turning the badge
// on twice shows it once, and turning it off hides it.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"
#include "game/hud/PlayerAccoladeController.h"
#include "game/mission/Accolades.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Orvane::Accolades::AccoladeSystem;
using Orvane::Hud::PlayerAccoladeController;

struct AccoladeBadgeLook {
    bool mvp = false, accolade = false;
    std::string name;
    bool operator==(const AccoladeBadgeLook&) const = default;
};

std::ostream& operator<<(std::ostream& os, const AccoladeBadgeLook& l) {
    return os << "{mvp " << l.mvp << ", accolade " << l.accolade << ", \"" << l.name << "\"}";
}

PlayerAccoladeController* AccoladeBadgeOf(Player::PlayerController* ape) {
    return ape ? ape->GetComponentInChildren<PlayerAccoladeController>(true) : nullptr;
}

AccoladeBadgeLook AccoladeBadgeLookOf(PlayerAccoladeController* badge) {
    auto* t = badge->transform();
    return {t->Find("MVP")->gameObject()->activeSelf(), t->Find("Accolade")->gameObject()->activeSelf(),
            badge->AccoladeText->text()};
}

TEST(AccoladeBadge, EachApeShowsItsAwardOnEveryPeer) {
    struct Case {
        const char* what;
        std::optional<Orvane::Accolades::PlayerAccoladeInfo> result; // none: no entry
        AccoladeBadgeLook look;
    };
    auto info = [](bool mvp, bool has, std::uint16_t index) {
        Orvane::Accolades::PlayerAccoladeInfo i;
        i.IsMVP = mvp;
        i.HasAccoladeToShow = has;
        i.AccoladeToShow = index;
        return i;
    };
    const std::vector<Case> cases = {
        {"the MVP badge wins over an accolade", info(true, true, 3), {true, false, ""}},
        {"an accolade shows its name", info(false, true, 3), {false, true, "Lifesaver"}},
        {"an index past the manifest keeps the old text", info(false, true, 99), {false, true, ""}},
        {"no results, no badge", std::nullopt, {false, false, ""}},
    };
    const int n = static_cast<int>(cases.size());
    session_test::Peers p(n);
    ASSERT_TRUE(p.HostAndJoin(n));
    ASSERT_TRUE(p.c.StepUntil([&] { return p.In(0, [] { return PlayerSystem::Instance()->ActivePlayers().size(); }) == size_t(n); }, 900));

    std::vector<engine::net::PlayerRef> players;
    for (int i = 0; i < n; ++i) players.push_back(p.In(i, [&] { return p.Net(i)->LocalPlayer(); }));
    p.In(0, [&] {
        auto* awards = AccoladeSystem::Instance();
        ASSERT_TRUE(awards && awards->HasStateAuthority());
        for (int i = 0; i < n; ++i)
            if (cases[size_t(i)].result) awards->PlayerAccolades.Set(players[size_t(i)], *cases[size_t(i)].result);
    });
    p.c.Step(10);

    // Counts the shows on the last peer's copy of the accolade ape.
    int shown = 0;
    p.In(n - 1, [&] {
        AccoladeBadgeOf(PlayerSystem::Instance()->GetPlayer(players[1]))->ShowAccolade.AddListener(engine::Unowned([&] { ++shown; }));
    });
    // Each ape's own peer starts its summary (twice for the accolade ape).
    for (int i = 0; i < n; ++i)
        p.In(i, [&] {
            Player::PlayerController::Local()->SummaryStart();
            if (i == 1) Player::PlayerController::Local()->SummaryStart();
        });
    auto looks = [&](int viewer) {
        return p.In(viewer, [&] {
            std::vector<AccoladeBadgeLook> all;
            for (auto player : players) {
                auto* badge = AccoladeBadgeOf(PlayerSystem::Instance()->GetPlayer(player));
                all.push_back(badge ? AccoladeBadgeLookOf(badge) : AccoladeBadgeLook{false, false, "no badge"});
            }
            return all;
        });
    };
    std::vector<AccoladeBadgeLook> expected;
    for (const auto& k : cases) expected.push_back(k.look);
    for (int viewer = 0; viewer < n; ++viewer) {
        SCOPED_TRACE("seen by peer " + std::to_string(viewer));
        ASSERT_TRUE(p.c.StepUntil([&] { return looks(viewer) == expected; }, 300)) << ::testing::PrintToString(looks(viewer));
    }
    EXPECT_EQ(shown, 1) << "a second start raises no second change";
    EXPECT_TRUE(p.In(n - 1, [&] {
        auto* badge = AccoladeBadgeOf(PlayerSystem::Instance()->GetPlayer(players[1]));
        return badge->AccoladeImage->overrideSprite() != nullptr;
    })) << "the accolade's icon";

    // The summary ends: every badge hides.
    for (int i = 0; i < n; ++i) p.In(i, [&] { Player::PlayerController::Local()->SummaryEnd(); });
    const std::vector<AccoladeBadgeLook> none(size_t(n), AccoladeBadgeLook{false, false, ""});
    auto hidden = [&](int viewer) {
        auto l = looks(viewer);
        for (auto& x : l) x.name.clear();
        return l == none;
    };
    EXPECT_TRUE(p.c.StepUntil([&] { return hidden(0) && hidden(n - 1); }, 300));
}

} // namespace
