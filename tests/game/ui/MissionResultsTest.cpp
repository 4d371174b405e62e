// The results screen between two peers, from the map's own summary: the master's outcome
// reaches the client, each peer stores its own player's grant once when the summary opens its
// results, and shows the outcome, its own merits and its new level, with "Play again" for the
// crew's leader only.
#include "game/mission/GameStateMachine.h"
#include "game/mission/PlayStateBehaviour.h"
#include "game/mission/SummaryStates.h"
#include "game/mission/XpMerits.h"
#include "game/player/PlayerSystem.h"
#include "game/ui/MissionResults.h"
#include "game/ui/ProgressLabels.h"
#include "game/uicommon/UIPopupManager.h"
#include "engine/text/Format.h"
#include "engine/core/Transform.h"
#include "engine/ui/TextComponent.h"
#include "framework/localization/LocalizationUtilities.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Orvane;
using namespace Orvane::Session;
using namespace Orvane::Mission;

namespace {

// Two joined peers already in play. The order matters: the host starts play only once it counts
// two active players, otherwise the mission could begin without the second one. A constructor
// cannot use the ASSERT macros, so a failed setup is recorded and the test goes on.
struct Crew : session_test::Peers {
    Crew() : Peers(2) {
        EXPECT_TRUE(HostAndJoin(2));
        EXPECT_TRUE(c.StepUntil([&] { return In(0, [] { return PlayerSystem::Instance()->ActivePlayers().size(); }) == 2u; },
                                600));
        // Only the host sets the state; the wait that follows lets it reach the other peer.
        In(0, [&] { Machine(0)->Server_SetState<PlayStateBehaviour>(); });
        EXPECT_TRUE(c.StepUntil([&] { return AllIn(1); }, 600));
    }
    // The search includes inactive objects, so the controller is found even while its screen is
    // closed. The result can be null, which the waiting loop below checks before it reads
    // anything.
    UI::MissionResultsUIController* Results(int i) {
        return In(i, [] { return engine::FindObjectOfType<UI::MissionResultsUIController>(true); });
    }
};

TEST(MissionResults, EachPeerShowsTheOutcomeAndTheMeritsAndLevelOfTheGrantItStoresOnce) {
    for (bool win : {true, false}) {
        SCOPED_TRACE(win ? "win" : "loss");
        // A new crew for each outcome, so the win leaves no session or summary behind for the
        // loss.
        Crew m;
        // The values from before the mission ends. Level and XP are inputs of the grant, and
        // research is the base that the grant is added to.
        struct Before {
            int level, xp, research;
        };
        std::vector<Before> before;
        // Has to run before the mission ends, because each peer stores its grant during the
        // summary and a later reading would already contain it.
        for (int i = 0; i < 2; ++i)
            before.push_back(m.In(i, [] {
                auto* p = PlayerProgressSystem::Instance();
                return Before{p->GetPlayerLevel(), p->GetPlayerXP(), p->GetPlayerResearch()};
            }));
        // Only the master ends the mission. The client gets no hint from the test, so what it
        // shows has to come from the replicated outcome.
        m.In(0, [&] {
            if (win)
                m.Manager(0)->MissionTimeReached();
            else
                m.Manager(0)->MissionFailed();
        });
        ASSERT_TRUE(m.c.StepUntil([&] { return m.AllIn(3); }, 60 * 10));
        // The stored grant stays empty until the peer has saved it, so this waits for the save
        // itself and not just for the screen to exist.
        ASSERT_TRUE(m.c.StepUntil(
            [&] {
                for (int i = 0; i < 2; ++i)
                    if (!m.Results(i) || !m.In(i, [&] { return m.Results(i)->storedGrant.has_value(); })) return false;
                return true;
            },
            600))
            << "the summary opens the results on every peer";
        // A separate wait, because the level block checked further down shows only once the awards
        // begin.
        ASSERT_TRUE(m.c.StepUntil(
            [&] {
                for (int i = 0; i < 2; ++i)
                    if (!m.In(i, [&] { return m.Results(i)->hasEnteredAwardSequence; })) return false;
                return true;
            },
            600))
            << "the award sequence starts on every peer";
        m.c.Step(120); // later frames store nothing more
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            // Runs in the context of one peer, so the singletons and the local player below are
            // that peer's own. An assertion that fails in here ends this function only, and the
            // other peer is still checked.
            m.In(i, [&] {
                auto* results = m.Results(i);
                auto* progress = PlayerProgressSystem::Instance();
                // The lines this peer works out from the replicated outcome and its own counters.
                auto lines = Mission::XpSystem::Instance()->GetItemizedXpForPlayer(PlayerNetworkData::Local());
                const std::string completed =
                    KestrumGames::Localization::LocalizationUtilities::Translate("merit_mission_completed");
                // The completed merit is recognised by its translated title. It must be listed
                // after a win and missing after a loss, hence the comparison with the outcome.
                const bool listed = std::any_of(lines.begin(), lines.end(),
                                                [&](const Mission::XpMeritResult& l) { return l.MeritTitle == completed; });
                EXPECT_EQ(listed, win) << "the client sees the master's outcome";
                // Repeats the calculation from the values read earlier, with the curve and
                // multipliers of the screen itself, so tuning those does not break the test.
                const auto expected = UI::MissionResultsUIController::ComputeGrant(
                    before[static_cast<size_t>(i)].level, before[static_cast<size_t>(i)].xp,
                    results->playerLevelCurve.Get(), lines, results->missionXpMultiplier, results->roomXpMultiplier,
                    results->playerXpMultiplier);
                EXPECT_EQ(*results->storedGrant, expected);
                // The grant carries the resulting level and XP as totals, while its research is an
                // amount to add. From 10 research, a grant of 50 must give 60; storing it twice
                // would give 110.
                EXPECT_EQ(progress->GetPlayerLevel(), expected.level);
                EXPECT_EQ(progress->GetPlayerXP(), expected.xp);
                EXPECT_EQ(progress->GetPlayerResearch(), before[static_cast<size_t>(i)].research + expected.research)
                    << "granted once";
                if (win) {
                    EXPECT_GT(expected.research, 0);
                }

                // What the screen shows of it.
                EXPECT_EQ(results->successTxt->activeInHierarchy(), win);
                EXPECT_EQ(results->failureTxt->activeInHierarchy(), !win);
                // The neutral title stays hidden after a win as well as after a loss.
                EXPECT_FALSE(results->completeTxt->activeInHierarchy());
                std::vector<std::string> rows;
                // Children without the row component are skipped, so other objects under the list
                // do not upset the count.
                for (int r = 0; r < results->meritListRoot->childCount(); ++r)
                    if (auto* row = results->meritListRoot->GetChild(r)->GetComponent<UI::XpMeritListItemUiController>())
                        rows.push_back(row->MeritDescriptionLabel()->text());
                ASSERT_EQ(rows.size(), lines.size() + 3) << "a row for each merit and the three bonuses";
                // Searching backwards from position 0 can match only at the start, so each row
                // must begin with its merit's title. The merits come first in the order of the
                // lines, with the bonuses after them.
                for (size_t l = 0; l < lines.size(); ++l) EXPECT_EQ(rows[l].rfind(lines[l].MeritTitle, 0), 0u) << rows[l];
                const std::string home = KestrumGames::Localization::LocalizationUtilities::Translate("merit_survived");
                for (const auto& row : rows)
                    if (!win) {
                        EXPECT_EQ(row.find(home), std::string::npos) << "a lost crew did not make it home";
                    }
                auto* levels = engine::FindObjectOfType<UI::PlayerXpInfoSetter>(true);
                ASSERT_NE(levels, nullptr);
                EXPECT_TRUE(levels->isActiveAndEnabled()) << "the new level shows once the awards begin";
                // The expected text is built from the same translated template as the label, so
                // the check does not depend on the language or the wording.
                EXPECT_EQ(levels->currentLevelLabel->text(),
                          engine::Format(KestrumGames::Localization::LocalizationUtilities::Translate("progress_level_label"),
                                         expected.level));
                EXPECT_EQ(levels->currentXpLabel->text(),
                          engine::Format(KestrumGames::Localization::LocalizationUtilities::Translate("progress_xp_label"),
                                         expected.xp));
                // Peer 0 hosts the session and leads the crew.
                EXPECT_EQ(results->summaryNextButton->activeSelf(), i == 0) << "only the leader plays again";
            });
        }
        // Leaving is tried after the loss only, which is enough because it does not depend on the
        // outcome being checked.
        if (win) continue;
        // A crewmate who confirms "Leave crew" ends its session; the leader's summary stays.
        m.In(1, [&] {
            // Pressing the button does not leave yet: it queues one popup, and the session ends
            // when that popup's primary callback runs.
            m.Results(1)->OnLeaveCrewPressed();
            auto& queue = KestrumGames::UI::Common::UIPopupManager::PopupQueue();
            ASSERT_EQ(queue.size(), 1u);
            EXPECT_EQ(queue.front().Title, "summary_exit_popup_title");
            // Copied out first, since clearing the queue destroys the popup that holds the
            // callback. The queue is static, so it is emptied to leave no popup for later code.
            auto confirm = queue.front().OnPrimaryButtonClicked;
            queue.clear();
            ASSERT_TRUE(confirm);
            confirm();
        });
        // The network object may be gone or merely stopped; either one counts as having left.
        EXPECT_TRUE(m.c.StepUntil([&] { return !m.In(1, [&] { return m.Net(1) && m.Net(1)->IsRunning(); }); }, 600))
            << "the crewmate is still in the session";
        EXPECT_TRUE(m.In(0, [&] { return m.Machine(0)->IsInSummary(); }));
    }
}

} // namespace
