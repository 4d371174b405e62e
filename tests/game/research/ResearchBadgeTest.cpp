// The affordability badge: what it counts from the local progress, and that it speaks only on
// a change (or when forced), at most twice a second.
#include "game/research/ResearchUIBadgeController.h"
#include "game/session/PlayerProgress.h"
#include "tests/game/research/ResearchScreenKit.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace research_test;
using Orvane::Session::PlayerProgressSystem;

// Tests the badge's count and the timing of its events against a local player's progress. The
// fixture wakes the badge only once its prices, text and listeners are in place, and the two
// listeners count how often each event is raised. The first test asks for the count directly,
// without frames, while the second steps time to see when the badge checks, when it stays silent
// and what forcing it does.
class ResearchBadgeTest : public testkit::WorldFixture {
protected:
    ResearchBadgeTest() {
        progress = engine::GameObject::Create("Main")->AddComponent<PlayerProgressSystem>();
        auto* go = engine::GameObject::Create("Badge");
        go->SetActive(false);
        badge = go->AddComponent<ResearchUIBadgeController>();
        badge->researchConfig = GeneratedConfig({10}, {20, 20, 20, 20, 20, 20, 20}, {30, 40, 50, 60, 70});
        badge->affordableCountText = UiPart<engine::ui::Text>("Count", go);
        // The listeners are added before the badge wakes, so an event raised on waking would be
        // counted too.
        badge->onCanAfford.AddListener(engine::Unowned([this] { ++can; }));
        badge->onCannotAfford.AddListener(engine::Unowned([this] { ++cannot; }));
        go->SetActive(true);
    }
    PlayerProgressSystem* progress = nullptr;
    ResearchUIBadgeController* badge = nullptr;
    int can = 0, cannot = 0;
};

TEST_F(ResearchBadgeTest, CountsWhatTheLocalBalanceBuys) {
    ResearchProgressData quartersClosed;
    quartersClosed.kitchenUnlocked = quartersClosed.medicalUnlocked = quartersClosed.cargoUnlocked = true;
    quartersClosed.difficultyUnlockedCount = 3;
    const ResearchProgressData all = EverythingBought();
    // With the first three rooms open, 12 + 7 + 8 + 7 = 34 upgrades are within reach. The extra 1
    // is the quarters at 20; the destination at 60 isn't on offer until they are open.
    struct Case {
        const char* what;
        ResearchProgressData d;
        int balance;
        int count;
    } cases[] = {
        {"new player, nothing affordable", {}, 9, 0},
        {"new player: ship-wide and cockpit at exactly their price", {}, 10, 12},
        {"plus the kitchen and Mars", {}, 30, 14},
        {"Uranus waits for the quarters", quartersClosed, 60, 34 + 1},
        {"everything bought", all, 1000, 0},
    };
    for (const Case& c : cases) {
        progress->research = c.d;
        progress->researchBalance = c.balance;
        EXPECT_EQ(badge->CountAffordable(), c.count) << c.what;
    }
}

TEST_F(ResearchBadgeTest, RaisesItsEventOnlyOnAChangeAtMostEveryHalfSecondUnlessForced) {
    progress->researchBalance = 10;
    // Four frames of 0.2 make 0.8 seconds, longer than the half-second interval, so at least one
    // check has seen the new balance.
    Frames(4, 0.2f);
    EXPECT_EQ(badge->affordableCountText->text(), "12");
    EXPECT_EQ(can, 1);
    // Two seconds cover several checks, all with the same count of 12, so the event must not be
    // raised again.
    Frames(40, 0.05f); // two seconds without a change
    EXPECT_EQ(can, 1);
    progress->researchBalance = 0;
    // Whether this 0.1 falls inside the interval depends on when the last check ran, and so on the
    // frames above; changing their number or length can break the next expectation.
    Frame(0.1f);
    EXPECT_EQ(cannot, 0) << "within the interval";
    // A full second is certain to contain a check, and the change from 12 to 0 is reported once,
    // although more than one check may fit in.
    Frames(10, 0.1f);
    EXPECT_EQ(cannot, 1);
    EXPECT_EQ(badge->affordableCountText->text(), "0");
    badge->ForceUpdate();
    // The count is still 0 and no frame has run, so this second event comes from the forced update
    // alone.
    EXPECT_EQ(cannot, 2);
}

} // namespace
