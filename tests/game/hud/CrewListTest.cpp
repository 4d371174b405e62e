// The pause menu's crew list on three peers of the shipped map: one row per player in the
// order they came, the own row and the leader marked, each row in its ape's colour; a join
// appends a row, and when the master leaves its row goes, the other rows stay and the
// leader's mark moves to the ape that took the role. A row shows one status at a time.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"
#include "game/hud/PauseMenu.h"
#include "game/hud/PlayerItemUIController.h"
#include "game/hud/PlayerListUIController.h"
#include "game/player/PlayerColorMapSO.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "game/player/PlayerVitalsController.h"
#include "game/ui/HudPips.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Orvane::Hud::PauseMenuLauncher;
using Orvane::Hud::PlayerItemUIController;
using Orvane::Hud::PlayerListUIController;

struct CrewListRow {
    std::string name;
    bool you = false, leader = false;
    const PlayerItemUIController* row = nullptr;
};

struct CrewListPeers : session_test::Peers {
    CrewListPeers() : Peers(3) {}

    static PlayerListUIController* List() { return engine::FindObjectOfType<PlayerListUIController>(true); }

    // Opens peer i's pause menu as its pause action would.
    void OpenMenu(int i) {
        In(i, [] {
            auto* launcher = engine::FindObjectOfType<PauseMenuLauncher>();
            ASSERT_NE(launcher, nullptr) << "the map's HUD holds the pause menu";
            launcher->OpenPauseMenu();
        });
        ASSERT_TRUE(c.StepUntil([&] { return In(i, [] { return List() && List()->isActiveAndEnabled(); }); }, 300))
            << "the crew list shows with the menu";
    }

    std::vector<CrewListRow> Rows(int i) {
        return In(i, [] {
            std::vector<CrewListRow> rows;
            for (const auto& ref : List()->playerItems) {
                auto* row = ref.Get();
                if (!row) continue;
                auto* t = row->transform();
                rows.push_back({row->playerNameText->text(), t->Find("You")->gameObject()->activeSelf(),
                                t->Find("Leader")->gameObject()->activeSelf(), row});
            }
            return rows;
        });
    }

    // Steps until peer i's rows are named `names` in that order, with the leader's mark on
    // `leader` and the own mark on `you`.
    bool RowsAre(int i, const std::vector<std::string>& names, const std::string& leader, const std::string& you) {
        return c.StepUntil(
            [&] {
                auto rows = Rows(i);
                if (rows.size() != names.size()) return false;
                for (size_t k = 0; k < rows.size(); ++k)
                    if (rows[k].name != names[k] || rows[k].leader != (names[k] == leader) || rows[k].you != (names[k] == you))
                        return false;
                return true;
            },
            900);
    }
};

std::string CrewListDescribe(const std::vector<CrewListRow>& rows) {
    std::string s;
    for (const auto& r : rows) s += r.name + (r.leader ? "*" : "") + (r.you ? "(you)" : "") + " ";
    return s;
}

TEST(CrewList, FollowsJoinsALeavingMasterAndTheHandOver) {
    CrewListPeers p;
    ASSERT_TRUE(p.HostAndJoin(2));
    p.OpenMenu(1);
    ASSERT_TRUE(p.RowsAre(1, {"Ape0", "Ape1"}, "Ape0", "Ape1")) << CrewListDescribe(p.Rows(1));

    // Each row sits in the list and its accents take its ape's colour.
    p.In(1, [&] {
        for (const auto& ref : CrewListPeers::List()->playerItems) {
            auto* row = ref.Get();
            EXPECT_EQ(row->transform()->parent(), CrewListPeers::List()->ListRoot.Get());
            auto* ape = row->player->gameObject()->GetComponent<Player::PlayerController>();
            const float hue = PlayerSystem::Instance()->ColorMap->GetColor(ape->ColorIndex.Get());
            EXPECT_EQ(row->colorAccents[0]->color(), Orvane::UI::PlayerTint(row->playerColorFilter, hue)) << row->playerNameText->text();
        }
    });

    // A third ape joins: its row comes last, the others stay as they were.
    const auto before = p.Rows(1);
    p.Start(2, false, false, p.Code(0));
    ASSERT_TRUE(p.c.StepUntil([&] { return p.Joined(2); }, 1200));
    ASSERT_TRUE(p.RowsAre(1, {"Ape0", "Ape1", "Ape2"}, "Ape0", "Ape1")) << CrewListDescribe(p.Rows(1));
    EXPECT_EQ(p.Rows(1)[0].row, before[0].row);
    EXPECT_EQ(p.Rows(1)[1].row, before[1].row);
    p.OpenMenu(2);
    ASSERT_TRUE(p.RowsAre(2, {"Ape0", "Ape1", "Ape2"}, "Ape0", "Ape2")) << CrewListDescribe(p.Rows(2));

    // The master leaves: its row goes on both who stay, and the most experienced ape (peer 2)
    // leads now.
    const auto three = p.Rows(1);
    p.In(0, [&] { p.Manager(0)->LeaveGame(Orvane::Session::GameManager::LeaveGameSource::GamePause); });
    ASSERT_TRUE(p.RowsAre(1, {"Ape1", "Ape2"}, "Ape2", "Ape1")) << CrewListDescribe(p.Rows(1));
    ASSERT_TRUE(p.RowsAre(2, {"Ape1", "Ape2"}, "Ape2", "Ape2")) << CrewListDescribe(p.Rows(2));
    EXPECT_EQ(p.Rows(1)[0].row, three[1].row) << "the rows of those who stay are kept";
    EXPECT_EQ(p.Rows(1)[1].row, three[2].row);
}

TEST(CrewList, ARowShowsOneStatusAtATime) {
    CrewListPeers p;
    ASSERT_TRUE(p.HostAndJoin(1));
    p.OpenMenu(0);
    ASSERT_TRUE(p.RowsAre(0, {"Ape0"}, "Ape0", "Ape0"));
    struct Case {
        const char* name;
        bool downed;
        float temperature, oxygen;
        bool sitPhase, assigned;
        const char* shown; // the one status object that shows
    };
    const Case cases[] = {
        {"ready check in the lobby", false, 0, 0, true, false, "NotReady"},
        {"downed wins over unwell and a task", true, 0.5f, -0.5f, false, true, "Downed"},
        {"a temperature of 0.02 is unwell", false, 0.02f, 0, false, true, "Unwell"},
        {"short of oxygen", false, 0, -0.3f, true, false, "Unwell"},
        {"busy with a mission task", false, 0.005f, -0.005f, false, true, "Busy"},
        {"fine", false, 0, 0, false, false, "Healthy"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Written and read in one go: the ship's rooms move the vitals back over the next ticks.
        p.In(0, [&] {
            auto* vitals = Player::PlayerController::Local()->VitalsController.Get();
            vitals->SetDowned(k.downed);
            vitals->Temperature = k.temperature;
            vitals->Oxygen = k.oxygen;
            auto* row = CrewListPeers::List()->playerItems.at(0).Get();
            row->isInPlayerSitPhase = k.sitPhase;
            row->isPlayerAssignedTask = k.assigned;
            row->UpdateVisuals();
            std::vector<std::string> shown;
            for (const char* status : {"Ready", "NotReady", "Healthy", "Unwell", "Downed", "Busy"})
                if (row->transform()->Find("Status")->Find(status)->gameObject()->activeSelf()) shown.push_back(status);
            EXPECT_EQ(shown, std::vector<std::string>{k.shown});
            EXPECT_TRUE(row->containerStatusObjects->gameObject()->activeSelf());
        });
    }
}

} // namespace
