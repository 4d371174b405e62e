// The research record: its 65-slot wire layout, the room count, the saved object's order and
// what a damaged or older saved object reads as; and the research configuration's defaults
// under authored content.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ContentFile.h"
#include "engine/net/NetworkWords.h"
#include "game/progression/ProgressionRegistration.h"
#include "game/progression/ResearchConfigSO.h"
#include "game/progression/ResearchProgressData.h"
#include "tests/support/WorldFixture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace {

using Orvane::Progression::ResearchConfigSO;
using Orvane::Research::ResearchProgressData;
using Words = engine::net::NetworkWords<ResearchProgressData>;

// Pins down the two forms of the research record, network words and a JSON object, and the price
// lists that go with it. Both forms follow one order: seven room flags, the destination count,
// then 56 upgrade counts; the wire form adds a reserved slot in front. Further tables feed the
// JSON reader missing, mistyped, oversized and older data and check what it makes of them. The
// last test checks the configuration's built-in prices and then, if a content folder is given,
// loads the authored file over them.
TEST(ResearchProgressData, TravelsAsSixtyFiveWordsInRecordOrder) {
    ASSERT_EQ(Words::Words, 65);
    ResearchProgressData d;
    d.kitchenUnlocked = true;
    d.enginesUnlocked = true;
    d.difficultyUnlockedCount = 3;
    d.shipWideHealthPurchased = 2;
    d.cargoHelmetFabricatorPurchased = 4;
    d.enginesPropagandaPosterPurchased = 1;
    std::array<std::uint32_t, 65> w;
    // Filled with a non-zero pattern so that the slots expected to be 0 prove that Write sets
    // them; one it skipped would keep the pattern.
    w.fill(0xDEADBEEF);
    Words::Write(w.data(), d);
    // Slot 0 is reserved, 1 to 7 are the room flags, 8 is the destination count and upgrade n sits
    // at 8 + n. The helmet fabricator is the 31st upgrade and so lands in slot 39; the last of the
    // 56 is in slot 64.
    struct Slot {
        int slot;
        std::uint32_t value;
    } slots[] = {{0, 0}, {1, 1}, {2, 0}, {7, 1}, {8, 3}, {9, 2}, {8 + 31, 4}, {64, 1}, {63, 0}};
    for (const auto& s : slots) EXPECT_EQ(w[static_cast<size_t>(s.slot)], s.value) << "slot " << s.slot;

    // Whatever arrives in the reserved slot is not part of the record.
    w[0] = 77;
    ResearchProgressData back;
    Words::Read(w.data(), back);
    EXPECT_EQ(back, d);
}

TEST(ResearchProgressData, CountsOneRoomPlusEachOpenedOne) {
    ResearchProgressData d;
    EXPECT_EQ(d.GetRoomsUnlocked(), 1);
    // Medical is opened without the kitchen before it, so the count adds up open flags and doesn't
    // depend on the opening order.
    d.medicalUnlocked = true;
    EXPECT_EQ(d.GetRoomsUnlocked(), 2);
    for (const auto& room : ResearchProgressData::Rooms()) d.*room.member = true;
    // Seven flags plus the one room that needs no flag make 8.
    EXPECT_EQ(d.GetRoomsUnlocked(), 8);
    EXPECT_EQ(d.GetHostRoomsUnlocked(), 8);
}

TEST(ResearchProgressData, SavesOneMemberPerFieldInRecordOrderAndReadsItBack) {
    ResearchProgressData d;
    d.quartersUnlocked = true;
    d.difficultyUnlockedCount = 5;
    d.engineSpeedPurchased = 2;
    auto o = d.ToJson();
    // 7 flags + 1 destination count + 56 upgrade counts = 64.
    ASSERT_EQ(o.size(), 64u) << "the reserved slot is not saved";
    std::vector<std::string> keys;
    // A plain nlohmann::json object iterates its keys alphabetically, so these positions hold only
    // if ToJson returns an object that keeps the order of insertion.
    for (auto it = o.begin(); it != o.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys[0], "kitchenUnlocked");
    EXPECT_EQ(keys[6], "enginesUnlocked");
    EXPECT_EQ(keys[7], "difficultyUnlockedCount");
    EXPECT_EQ(keys[8], "shipWideHealthPurchased");
    // A key's index is its wire slot less one, as the reserved slot has no key: upgrade 55 is at
    // wire slot 63 and key 62.
    EXPECT_EQ(keys[8 + 54], "engineSpeedPurchased");
    EXPECT_EQ(keys[63], "enginesPropagandaPosterPurchased");
    EXPECT_TRUE(o["quartersUnlocked"].is_boolean());
    EXPECT_EQ(o["quartersUnlocked"], true);
    EXPECT_EQ(o["engineSpeedPurchased"], 2);
    // The text is parsed into a plain nlohmann::json, which sorts its keys, so the record can only
    // come back whole if FromJson looks members up by name and not by position.
    EXPECT_EQ(ResearchProgressData::FromJson(nlohmann::json::parse(o.dump())), d);
}

TEST(ResearchProgressData, AMissingOrMistypedMemberReadsAsZeroAndCountsStayInRange) {
    // The texts are all valid JSON; the damage lies in the shape and the types. An array reads
    // like an empty object, and strings and the fraction 2.5 read as zero. The number 1 does count
    // as an open flag, so the fourth row has 1 + kitchen + cargo = 3 rooms.
    struct Case {
        const char* text;
        // Numbers out of range are clamped: a difficulty of 9 becomes 5, a health of 300 becomes
        // 255 and a speed of -4 becomes 0. The value 18446744073709551615 is the largest unsigned
        // 64-bit number; read as signed it would be -1 and end at 0, so the expected 255 guards
        // against that conversion.
        int rooms, difficulty, health, speed;
    } cases[] = {
        {R"({})", 1, 0, 0, 0},
        {R"([1, 2])", 1, 0, 0, 0},
        {R"({"kitchenUnlocked": "yes", "difficultyUnlockedCount": 2.5, "shipWideHealthPurchased": "3"})", 1, 0, 0, 0},
        {R"({"kitchenUnlocked": 1, "cargoUnlocked": true, "medicalUnlocked": false})", 3, 0, 0, 0},
        {R"({"difficultyUnlockedCount": 9, "shipWideHealthPurchased": 300, "engineSpeedPurchased": -4})", 1, 5, 255, 0},
        {R"({"shipWideHealthPurchased": 18446744073709551615, "engineSpeedPurchased": 3})", 1, 0, 255, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto d = ResearchProgressData::FromJson(nlohmann::json::parse(c.text));
        EXPECT_EQ(d.GetRoomsUnlocked(), c.rooms);
        EXPECT_EQ(d.difficultyUnlockedCount, c.difficulty);
        EXPECT_EQ(d.shipWideHealthPurchased, c.health);
        EXPECT_EQ(d.engineSpeedPurchased, c.speed);
    }
}

TEST(ResearchProgressData, AnOlderRoomCountOpensThatManyRoomsInOpeningOrder) {
    struct Case {
        const char* text;
        // One entry per room in the order of Rooms(). A count of 2 opens the first two, and 9
        // opens no more than the seven there are. In the last row a single room flag is enough for
        // the count of 5 to be ignored, leaving only botany, at index 4, open.
        std::array<bool, 7> open;
    } cases[] = {
        {R"({"roomsUnlockedPurchased": 0})", {}},
        {R"({"roomsUnlockedPurchased": 2})", {true, true, false, false, false, false, false}},
        {R"({"roomsUnlockedPurchased": 7})", {true, true, true, true, true, true, true}},
        {R"({"roomsUnlockedPurchased": 9})", {true, true, true, true, true, true, true}},
        // A record with its own room flags is not an older one.
        {R"({"roomsUnlockedPurchased": 5, "botanyUnlocked": true})", {false, false, false, false, true, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto d = ResearchProgressData::FromJson(nlohmann::json::parse(c.text));
        for (size_t i = 0; i < 7; ++i) EXPECT_EQ(d.*ResearchProgressData::Rooms()[i].member, c.open[i]) << i;
    }
}

class ResearchConfig : public testkit::WorldFixture {};

TEST_F(ResearchConfig, StartsFromTheCodeDefaultsAndContentOverridesWhatItAuthors) {
    ResearchConfigSO defaults;
    using List = std::vector<std::int32_t>;
    struct Case {
        const char* name;
        // A pointer to member lets each row name one price list, which is then read from the
        // defaults object in the loop below.
        List ResearchConfigSO::*list;
        List expected;
    } cases[] = {
        {"shipWideHealthCosts", &ResearchConfigSO::shipWideHealthCosts, {50}},
        {"shipWideFlameRetardantCosts", &ResearchConfigSO::shipWideFlameRetardantCosts, {25}},
        {"cockpitPlantsCosts", &ResearchConfigSO::cockpitPlantsCosts, {9}},
        {"kitchenExtraFoodSuppliesCosts", &ResearchConfigSO::kitchenExtraFoodSuppliesCosts, {4}},
        {"engineSpeedCosts", &ResearchConfigSO::engineSpeedCosts, {5}},
        {"cargoHelmetFabricatorCosts", &ResearchConfigSO::cargoHelmetFabricatorCosts, {}},
        {"mechanicalReinforcedWiringCosts", &ResearchConfigSO::mechanicalReinforcedWiringCosts, {}},
        {"difficultyCosts", &ResearchConfigSO::difficultyCosts, {}},
        {"kitchenUnlockCosts", &ResearchConfigSO::kitchenUnlockCosts, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(defaults.*c.list, c.expected) << c.name;
    EXPECT_TRUE(defaults.shipHealthBuffs.empty());
    EXPECT_EQ(ResearchConfigSO::UpgradeCosts().front(), &ResearchConfigSO::shipWideHealthCosts);
    // The price lists stand in the same order as the record's upgrade counts: index 54 is the
    // engine speed here and at key 8 + 54 in the saved object. Moving an entry in one without the
    // other would break that match.
    EXPECT_EQ(ResearchConfigSO::UpgradeCosts()[54], &ResearchConfigSO::engineSpeedCosts);
    EXPECT_EQ(ResearchConfigSO::RoomUnlockCosts().back(), &ResearchConfigSO::enginesUnlockCosts);

    const char* dir = std::getenv("ORVANE_CONTENT_DIR");
    // GTEST_SKIP leaves the test here, but the checks on the code defaults above have already run
    // and still count.
    if (!dir) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
    Orvane::Progression::RegisterProgressionTypes();
    engine::SetContentRoot(dir);
    auto* authored = engine::AssetDatabase::Load<ResearchConfigSO>("research/ResearchConfig.json");
    // The root is global, so it is set again before the ASSERT below, which may end the test; a
    // failed load then doesn't leave the content folder in place for later tests.
    engine::SetContentRoot("");
    ASSERT_NE(authored, nullptr);
    EXPECT_EQ(authored->difficultyCosts.size(), 5u);
    EXPECT_EQ(authored->kitchenUnlockCosts.size(), 1u);
    EXPECT_EQ(authored->shipHealthBuffs.size(), 2u);
    EXPECT_EQ(authored->shipWideHealthCosts, List{50}) << "not authored: the default stays";
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
}

} // namespace
