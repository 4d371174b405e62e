// The research shop's rules without a screen: where each upgrade sits, which room and
// destination may be bought next, and how many purchases a balance allows.
#include "game/progression/ResearchUpgradeTable.h"

#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Orvane::Research;
using namespace Orvane::Progression;
using Orvane::Progression::ResearchConfigSO;

// Tests the shop's rules as plain functions over a research record, a price configuration and a
// check that says whether a cost can be paid. The first tests pin down the upgrade table by area
// and position, the description keys, the order of destinations and the chain in which rooms open.
// The later ones fill a configuration with round prices, build records at various stages and
// compare the number of affordable purchases. Those totals rely on the table and on the offering
// rules, so a change there shows up in them too.
CanAfford Balance(std::int64_t balance) {
    // The balance is captured by value because the returned check outlives this call. A price met
    // exactly is affordable, and nothing is deducted, so each cost is held against the whole
    // balance.
    return [balance](std::int64_t cost) { return balance >= cost; };
}

// Every upgrade with `levels` levels at price 10 each; rooms at 20; destinations 30 … 70.
void Fill(ResearchConfigSO& c, int levels) {
    // Prices are written through the table's own member pointers, so an upgrade added to the table
    // is priced here without further work.
    for (const auto& u : Upgrades()) c.*(u.costs) = std::vector<std::int32_t>(static_cast<size_t>(levels), 10);
    for (const auto& r : Rooms()) c.*(r.unlockCosts) = {20};
    c.difficultyCosts = {30, 40, 50, 60, 70};
}

TEST(ResearchUpgradeTable, AreasHoldTheirUpgradesInSlotOrderAndPositionsOutsideSelectNothing) {
    const std::pair<ResearchView, size_t> sizes[] = {
        {ResearchView::Shipwide, 6}, {ResearchView::Cockpit, 6},  {ResearchView::Kitchen, 7},
        {ResearchView::Medical, 8},  {ResearchView::Cargo, 7},    {ResearchView::Quarters, 7},
        {ResearchView::Botany, 5},   {ResearchView::Mechanical, 7}, {ResearchView::Engines, 3}};
    size_t total = 0;
    for (auto [area, n] : sizes) {
        SCOPED_TRACE(static_cast<int>(area));
        auto set = UpgradesOf(area);
        ASSERT_EQ(set.size(), n);
        // Positions count from 1, while the set is indexed from 0. Position 0 and n + 1 are the
        // nearest values outside and must both give null.
        for (size_t i = 0; i < n; ++i) EXPECT_EQ(set[i].position, i + 1);
        EXPECT_EQ(UpgradeAt(area, 0), nullptr);
        EXPECT_EQ(UpgradeAt(area, static_cast<std::uint8_t>(n + 1)), nullptr);
        // The address is compared, so UpgradeAt has to return the entry inside the area's set and
        // not a copy of it.
        EXPECT_EQ(UpgradeAt(area, static_cast<std::uint8_t>(n)), &set[n - 1]);
        total += n;
    }
    // Together with the sizes above, this total shows when an upgrade is added or dropped without
    // the table here being adjusted.
    EXPECT_EQ(total, 56u);
    EXPECT_TRUE(UpgradesOf(ResearchView::Mars).empty());
    EXPECT_STREQ(UpgradeAt(ResearchView::Shipwide, 1)->name, "shipWideHealth");
    EXPECT_STREQ(UpgradeAt(ResearchView::Engines, 2)->name, "engineSpeed");
    // An entry ties a count in the record to a price list in the configuration. Both are checked
    // for the same upgrade, since a mismatch would charge one upgrade's price for another.
    EXPECT_EQ(UpgradeAt(ResearchView::Kitchen, 7)->count, &ResearchProgressData::kitchenPlantsPurchased);
    EXPECT_EQ(UpgradeAt(ResearchView::Kitchen, 7)->costs, &ResearchConfigSO::kitchenPlantsCosts);
}

TEST(ResearchUpgradeTable, DescriptionKeysFollowTheNameSaveTheSharedOnes) {
    // Five areas borrow the quarters' poster text, while the cockpit keeps its own. The engine
    // speed's key doesn't follow from its name either, so a key can't be built by adding "_desc"
    // to a name.
    const std::tuple<ResearchView, int, const char*> keys[] = {
        {ResearchView::Shipwide, 1, "shipWideHealth_desc"},
        {ResearchView::Cockpit, 5, "cockpitPropagandaPoster_desc"},
        {ResearchView::Medical, 8, "quartersPropagandaPoster_desc"},
        {ResearchView::Cargo, 7, "quartersPropagandaPoster_desc"},
        {ResearchView::Botany, 4, "botanyUnknownUpgrade_desc"},
        {ResearchView::Botany, 5, "quartersPropagandaPoster_desc"},
        {ResearchView::Mechanical, 7, "quartersPropagandaPoster_desc"},
        {ResearchView::Engines, 2, "enginesShipSpeed_desc"},
        {ResearchView::Engines, 3, "quartersPropagandaPoster_desc"},
        {ResearchView::Quarters, 6, "quartersPropagandaPoster_desc"},
    };
    for (auto [area, pos, key] : keys)
        EXPECT_EQ(std::string(UpgradeAt(area, static_cast<std::uint8_t>(pos))->descriptionKey), key) << key;
}

TEST(ResearchUpgradeTable, DestinationsAreOfferedInOrderBehindTheirRooms) {
    // The count is the number of destinations already unlocked, so the only candidate is the one
    // whose index equals it. Destination 1 also needs medical and destination 3 needs the
    // quarters; the row with count 4 shows that medical isn't asked for there. At 5 none are left.
    struct Case {
        int count;
        bool medical, quarters;
        int offered; // -1: none
    } cases[] = {
        {0, false, false, 0}, {0, true, true, 0},   {1, false, false, -1}, {1, true, false, 1},
        {2, true, false, 2},  {3, true, false, -1}, {3, true, true, 3},    {4, false, true, 4},
        {5, true, true, -1},
    };
    for (const Case& c : cases) {
        ResearchProgressData d;
        d.difficultyUnlockedCount = static_cast<std::uint8_t>(c.count);
        d.medicalUnlocked = c.medical;
        d.quartersUnlocked = c.quarters;
        // Each index is asked, not just the expected one, so a second destination on offer fails.
        // With -1 no index matches and all must be refused.
        for (int k = 0; k < DestinationCount; ++k)
            EXPECT_EQ(DestinationOnOffer(d, k), k == c.offered) << "count " << c.count << " k " << k;
    }
}

TEST(ResearchUpgradeTable, RoomStatesFollowTheOpeningChain) {
    ResearchProgressData d;
    EXPECT_EQ(RoomButtonState(d, ResearchView::Shipwide), RoomUnlockState::Unlocked);
    EXPECT_EQ(RoomButtonState(d, ResearchView::Cockpit), RoomUnlockState::Unlocked);
    // In a new record the ship-wide and cockpit areas are open without a flag, and the kitchen is
    // the first room for sale. Opening it moves the offer on to medical, while cargo stays locked
    // behind that.
    EXPECT_EQ(RoomButtonState(d, ResearchView::Kitchen), RoomUnlockState::ReadyToUnlock);
    EXPECT_EQ(RoomButtonState(d, ResearchView::Medical), RoomUnlockState::Locked);
    d.kitchenUnlocked = true;
    EXPECT_EQ(RoomButtonState(d, ResearchView::Kitchen), RoomUnlockState::Unlocked);
    EXPECT_EQ(RoomButtonState(d, ResearchView::Medical), RoomUnlockState::ReadyToUnlock);
    EXPECT_EQ(RoomButtonState(d, ResearchView::Cargo), RoomUnlockState::Locked);
}

// The badge's total: upgrades of open areas, plus the next room, plus the next destination.
using ResearchUpgradeCounts = testkit::WorldFixture;

TEST_F(ResearchUpgradeCounts, AffordableTotalCountsOpenAreasTheNextRoomAndTheNextDestination) {
    ResearchConfigSO config;
    Fill(config, 1);
    ResearchProgressData everything;
    for (const auto& r : Rooms()) everything.*(r.flag) = true;
    everything.difficultyUnlockedCount = 5;
    for (const auto& u : Upgrades()) everything.*(u.count) = 1;
    ResearchProgressData kitchenOpen;
    kitchenOpen.kitchenUnlocked = true;
    ResearchProgressData uranusWithoutQuarters;
    uranusWithoutQuarters.difficultyUnlockedCount = 3;
    // The first three rooms are open, which makes the quarters the next room for sale and leaves
    // the destination at index 3, priced 60, waiting for them.
    uranusWithoutQuarters.kitchenUnlocked = uranusWithoutQuarters.medicalUnlocked = uranusWithoutQuarters.cargoUnlocked = true;
    // A new player has 6 + 6 = 12 upgrades within reach at 10; the kitchen at 20 makes 13 and the
    // first destination at 30 makes 14. Purchases are counted independently, as 30 would not pay
    // for all 14 together. In the last row 6 + 6 + 7 + 8 + 7 = 34 upgrades and the quarters make
    // 35; the destination's price is met, but it isn't on offer.
    struct Case {
        const char* what;
        ResearchProgressData d;
        std::int64_t balance;
        int total;
    } cases[] = {
        {"new player, nothing affordable", {}, 9, 0},
        {"new player, upgrades at exactly their price", {}, 10, 12},
        {"new player, the kitchen too", {}, 20, 13},
        {"new player, Mars too", {}, 30, 14},
        {"kitchen open: its seven count", kitchenOpen, 10, 19},
        {"all bought", everything, 1000, 0},
        {"Uranus waits for the quarters", uranusWithoutQuarters, 60, 6 + 6 + 7 + 8 + 7 + 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountAffordableResearch(c.d, config, Balance(c.balance)), c.total) << c.what;
}

TEST_F(ResearchUpgradeCounts, AnEmptyCostListIsFullyBoughtAndTheCounterSumsLevels) {
    ResearchConfigSO config;
    Fill(config, 3);
    // An empty price list means no levels to buy, so this upgrade has no next cost and adds
    // nothing to the kitchen's total.
    config.kitchenPlantsCosts.clear();
    ResearchProgressData d;
    d.kitchenFoodOMaticsPurchased = 1;
    d.kitchenStockedFridgePurchased = 1;
    EXPECT_FALSE(NextUpgradeCost(d, config, *UpgradeAt(ResearchView::Kitchen, 7)).has_value());
    EXPECT_EQ(*NextUpgradeCost(d, config, *UpgradeAt(ResearchView::Kitchen, 1)), 10);
    const AreaProgress p = AreaCounter(d, config, ResearchView::Kitchen);
    // Six upgrades with three levels each make 18, of which two are bought.
    EXPECT_EQ(CounterText(p.bought, p.total), "2/18");
    // An upgrade counts once however many levels are left, which gives 6 and not 16. The kitchen
    // is still locked in this record, so the count for one area doesn't look at the room's flag;
    // the overall total does.
    EXPECT_EQ(CountAffordableInArea(d, config, ResearchView::Kitchen, Balance(100)), 6);
}

} // namespace
