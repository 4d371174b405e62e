// The research screen in mirror mode across a host and a client of one session: the client
// shows the host's record, balance, page and selection, never buys with them, and cannot
// steer the host; the ship's research objects follow the host's published record everywhere.
#include "engine/render/MeshRenderer.h"
#include "game/research/ResearchCockpitHologramController.h"
#include "game/research/ResearchProgressManager.h"
#include "game/mission/SummaryStates.h"
#include "tests/game/research/ResearchScreenKit.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace research_test;
using session_test::Peers;
using RPD = ResearchProgressData;

// Runs two peers in one process, peer 0 as the host and peer 1 as the client. Singletons and
// object searches depend on the peer whose turn it is, so such work goes through p.In(i, ...). The
// usual order in a test is to seed Progress, call OpenScreens, then step the session until the
// client has caught up.
class ResearchMirrorTest : public ::testing::Test {
protected:
    ResearchMirrorTest() : p(2) {
        // EXPECT and not ASSERT, because the fatal googletest macros return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(p.HostAndJoin(2));
        p.c.Step(10);
    }
    // Looks the instance up inside peer i's turn, since Instance() called outside it would not be
    // tied to that peer. The tests then use the returned pointer directly to seed and read that
    // peer's own saved progress.
    Orvane::Session::PlayerProgressSystem* Progress(int i) {
        return p.In(i, [] { return Orvane::Session::PlayerProgressSystem::Instance(); });
    }
    // Opens the host's screen before the client's, both with the mirror flag set and one level at
    // 12 for every upgrade. Balances and records that the screens should open with have to be
    // seeded before this call.
    void OpenScreens() {
        for (int i = 0; i < 2; ++i)
            p.In(i, [&, i] { screens[static_cast<size_t>(i)] = std::make_unique<Screen>(GeneratedConfig({12}), true); });
    }
    // Valid only after OpenScreens; until then the entry is a null pointer.
    Screen& S(int i) { return *screens[static_cast<size_t>(i)]; }
    Orvane::Mission::SummaryStateBehaviour* Summary(int i) {
        return p.In(i, [] { return engine::FindObjectOfType<Orvane::Mission::SummaryStateBehaviour>(true); });
    }

    // Declared before screens, so it is destroyed after them: the peers outlive the Screen structs
    // that point into their worlds.
    Peers p;
    std::array<std::unique_ptr<Screen>, 2> screens;
};

TEST_F(ResearchMirrorTest, TheClientShowsTheHostsResearchAndFollowsItsPageAndSelection) {
    RPD hostResearch;
    hostResearch.kitchenUnlocked = true;
    Progress(0)->researchBalance = 40;
    Progress(0)->research = hostResearch;
    // Deliberately far from the host's 40, so a screen reading the client's own balance would be
    // caught by the checks on 41 and on the saved 1000.
    Progress(1)->researchBalance = 1000;
    OpenScreens(); // the host's screen publishes its research as it opens
    ASSERT_TRUE(p.c.StepUntil([&] { return p.Manager(1)->NetworkedResearchBalance.Get() == 40; }, 600));
    p.In(1, [&] {
        EXPECT_TRUE(S(1).ui->IsMirroringHost());
        EXPECT_TRUE(S(1).ui->getResearchProgressData().kitchenUnlocked);
        EXPECT_TRUE(S(1).ui->canAffordCost(40));
        EXPECT_FALSE(S(1).ui->canAffordCost(41)) << "the host's balance, not the client's 1000";
    });
    p.In(0, [&] {
        // Both screens were built with the mirror flag, yet only the client's reports mirroring.
        // The flag alone does not make the host a follower.
        EXPECT_FALSE(S(0).ui->IsMirroringHost());
        S(0).ui->SetCurrentView(static_cast<std::uint8_t>(ResearchView::Kitchen));
        // Selects the first kitchen upgrade and leaves an offer of 12 pending on the host. The
        // client is expected to pick this up as view Kitchen and selection 1.
        S(0).ui->PurchaseKitchenFoodOMatics();
    });
    ASSERT_TRUE(p.c.StepUntil([&] {
        return p.In(1, [&] { return S(1).ui->GetCurrentView() == ResearchView::Kitchen && S(1).ui->GetUpgradeSelected() == 1; });
    }, 600));
    p.In(1, [&] {
        EXPECT_EQ(S(1).Cost(), "12") << "the host's offer shows on the client";
        EXPECT_FALSE(S(1).ui->pendingPurchase) << "but the client keeps no confirm";
        // With nothing pending this has to be a no-op: the client's own 1000 points and empty
        // record are compared right after.
        S(1).ui->ConfirmPurchase();
    });
    EXPECT_EQ(Progress(1)->GetPlayerResearch(), 1000);
    EXPECT_EQ(Progress(1)->GetResearchProgress(), RPD{});

    p.In(0, [&] { S(0).ui->ConfirmPurchase(); });
    // 40 points less the price of 12 leaves 28. The upgrade has a single level, so the client's
    // slot should then read 1/1.
    EXPECT_EQ(Progress(0)->GetPlayerResearch(), 28);
    EXPECT_EQ(Progress(0)->GetResearchProgress().kitchenFoodOMaticsPurchased, 1);
    ASSERT_TRUE(p.c.StepUntil([&] {
        return p.In(1, [&] { return S(1).slots[0]->currentPurchaseAmount->text() == "1/1"; });
    }, 600)) << "the client redraws the host's new count";
    EXPECT_EQ(p.Manager(1)->NetworkedResearchBalance.Get(), 28);
}

TEST_F(ResearchMirrorTest, AClientCanNeitherBuyNorSteerTheHost) {
    Progress(0)->researchBalance = 40;
    Progress(1)->researchBalance = 40;
    OpenScreens();
    ASSERT_TRUE(p.c.StepUntil([&] { return p.Manager(1)->NetworkedResearchBalance.Get() == 40; }, 600));
    // Cockpit is view 1, which is the number awaited in the client's copy of the summary state.
    // Waiting for it here makes sure the later forged writes hit a value that has already been
    // replicated.
    p.In(0, [&] { S(0).ui->SetCurrentView(static_cast<std::uint8_t>(ResearchView::Cockpit)); });
    ASSERT_TRUE(p.c.StepUntil([&] { return Summary(1)->ResearchViewState.Get() == 1; }, 600));
    // A forged confirm: the client's screen holds an action it should never have had.
    bool ran = false;
    p.In(1, [&] {
        // Sets the action directly, past the normal offer path, so only a refusal inside
        // ConfirmPurchase itself can keep ran false.
        S(1).ui->pendingPurchase = [&] { ran = true; };
        S(1).ui->ConfirmPurchase();
    });
    EXPECT_FALSE(ran);
    // Forged mirror and balance writes from the client never replicate to the host.
    p.In(1, [&] {
        // These assignments change the client's copies only. The host must keep view 1, selection
        // 0 and balance 40, and its screen must stay on the cockpit.
        Summary(1)->ResearchViewState = 8;
        Summary(1)->ResearchViewItemSelectNdx = 3;
        p.Manager(1)->NetworkedResearchBalance = 9999;
    });
    // A fixed number of steps, because there is no event to wait for when the expected outcome is
    // that nothing arrives.
    p.c.Step(60);
    EXPECT_EQ(Summary(0)->ResearchViewState.Get(), 1);
    EXPECT_EQ(Summary(0)->ResearchViewItemSelectNdx.Get(), 0);
    EXPECT_EQ(p.Manager(0)->NetworkedResearchBalance.Get(), 40);
    p.In(0, [&] { EXPECT_EQ(S(0).ui->GetCurrentView(), ResearchView::Cockpit); });
}

TEST_F(ResearchMirrorTest, TheShipsResearchObjectsFollowThePublishedRecordOnEveryPeer) {
    std::array<std::vector<engine::GameObject*>, 2> plants;
    std::array<int, 2> refreshed{};
    for (int i = 0; i < 2; ++i)
        p.In(i, [&, i] {
            auto* manager = ResearchProgressManager::Instance();
            ASSERT_NE(manager, nullptr);
            for (int n = 0; n < 2; ++n) {
                // Both peers get two plants of their own. One purchased level should leave plant 0
                // active and plant 1 inactive, so the count works as the number of leading objects
                // to show.
                plants[static_cast<size_t>(i)].push_back(engine::GameObject::Create("Plant" + std::to_string(n)));
                manager->cockpitPlantsObjects.emplace_back(plants[static_cast<size_t>(i)].back());
            }
            // Subscribed inside each peer's turn so that refreshes are counted per peer. The
            // lambda takes i by value because the loop variable is gone by the time the event
            // fires.
            ResearchProgressManager::OnUpgradeObjectsRefreshed() += engine::Unowned([&refreshed, i] { ++refreshed[static_cast<size_t>(i)]; });
        });
    RPD d;
    d.cockpitPlantsPurchased = 1;
    // The record is changed on the host alone, and the refresh on the host's manager is what
    // publishes it. The client's Progress is left untouched, so its plants can only follow the
    // published record.
    Progress(0)->research = d;
    p.In(0, [&] { p.Manager(0)->RefreshResearchProgress(); });
    ASSERT_TRUE(p.c.StepUntil([&] { return refreshed[0] > 0 && refreshed[1] > 0; }, 600));
    // A refresh count above zero shows only that some refresh ran, so the client's plants get a
    // wait of their own.
    ASSERT_TRUE(p.c.StepUntil([&] {
        return p.In(1, [&] { return plants[1][0]->activeSelf() && !plants[1][1]->activeSelf(); });
    }, 600));
    EXPECT_TRUE(plants[0][0]->activeSelf());
    EXPECT_FALSE(plants[0][1]->activeSelf());
}

} // namespace

namespace {

using namespace research_test;
using RPD = ResearchProgressData;

// The lobby's hologram paints the rooms the host's research has not opened as locked, and
// repaints once the published record opens one.
TEST_F(ResearchMirrorTest, TheLobbyHologramPaintsClosedRoomsLockedUntilResearchOpensThem) {
    // Two separate materials, told apart by pointer: a renderer is open or locked according to
    // which of them it holds.
    auto open = std::make_shared<engine::render::Material>(), locked = std::make_shared<engine::render::Material>();
    ResearchCockpitHologramController* hologram = nullptr;
    engine::render::Renderer *cockpit = nullptr, *kitchen = nullptr, *engines = nullptr;
    p.In(1, [&] {
        auto* go = engine::GameObject::Create("Hologram");
        // Kept inactive while the materials and renderers are bound, so the controller does not
        // start work with half its fields empty.
        go->SetActive(false);
        hologram = go->AddComponent<ResearchCockpitHologramController>();
        hologram->defaultMaterial = open;
        hologram->lockedMaterial = locked;
        auto renderer = [&](const char* name) {
            return static_cast<engine::render::Renderer*>(engine::GameObject::Create(name)->AddComponent<engine::render::MeshRenderer>());
        };
        cockpit = renderer("Cockpit");
        kitchen = renderer("Kitchen");
        engines = renderer("Engines");
        // The cockpit and kitchen are bound through roomRenderer and the engines through
        // iconRenderer, so both ways of painting a room are exercised.
        hologram->cockpit.roomRenderer = cockpit;
        hologram->kitchen.roomRenderer = kitchen;
        hologram->engines.iconRenderer = engines;
        go->SetActive(true);
    });
    ASSERT_TRUE(p.c.StepUntil([&] { return p.In(1, [&] { return hologram->hasAppliedAtLeastOnce; }); }, 600))
        << "the session starts in the lobby";
    p.In(1, [&] {
        EXPECT_EQ(cockpit->sharedMaterial(), open);
        EXPECT_EQ(kitchen->sharedMaterial(), locked);
        EXPECT_EQ(engines->sharedMaterial(), locked);
        // One bit per open room: bit 0 is the cockpit, which is open without any flag in the
        // record. Once the kitchen opens, bit 1 joins it and the mask becomes 0b11, while the
        // engines stay locked.
        EXPECT_EQ(hologram->lastRoomStateMask, 1);
    });
    RPD d;
    d.kitchenUnlocked = true;
    Progress(0)->research = d;
    p.In(0, [&] { p.Manager(0)->RefreshResearchProgress(); });
    ASSERT_TRUE(p.c.StepUntil([&] { return p.In(1, [&] { return kitchen->sharedMaterial() == open; }); }, 600));
    p.In(1, [&] {
        EXPECT_EQ(engines->sharedMaterial(), locked);
        EXPECT_EQ(hologram->lastRoomStateMask, 0b11);
    });
}

} // namespace
