// Decks and tables: shuffled orders fixed by their seed, lowest positions, the read positions
// the scheduler keeps (stride over the players, wrap and reshuffle), table batches, and the
// side-effect decks behind a task's success and failure.
#include "engine/assets/Asset.h"
#include "game/mission/TaskDecks.h"
#include "game/mission/TaskSystem.h"
#include "tests/game/mission/TaskTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using engine::net::PlayerRef;
using Orvane::Interactable::DeckPosition;
using Orvane::Interactable::SideEffectDeckSO;

namespace {

using tasktest::Sched;

// Configurations named "C0".. added to the peer's manifest, and a deck of one card each.
struct Deck {
    TaskDeckSO* deck = nullptr;
    std::vector<BaseTaskSO*> configs;
};

// The configurations and the deck are also entered in the manifest, because task records and deck
// positions refer to them by their index there. Every card starts with one copy and no lowest
// position, and tests change the entries afterwards. A second deck in the same manifest needs its
// own prefix to keep the names apart.
Deck MakeDeck(TaskManifestSO* manifest, int cards, const std::string& prefix = "C") {
    Deck d;
    d.deck = engine::Asset::CreateInstance<TaskDeckSO>();
    // The scheduler's error message contains this name, and a test looks for "CDeck" in the log.
    d.deck->SetName(prefix + "Deck");
    for (int i = 0; i < cards; ++i) {
        auto* config = engine::Asset::CreateInstance<BaseTaskSO>();
        config->SetName(prefix + std::to_string(i));
        manifest->Tasks.emplace_back(config);
        d.deck->Entries.push_back({config, 1, 0});
        d.configs.push_back(config);
    }
    manifest->TaskDecks.emplace_back(d.deck);
    return d;
}

// This returns a fresh list of the same stations. CreateNewTasks takes used stations out of the
// list it is given, so the test's own vector keeps all of them.
std::vector<Orvane::Core::IInteractable*> AsList(const std::vector<TestStation*>& stations) {
    return {stations.begin(), stations.end()};
}

TEST(TaskDecks, AnOrderIsFixedByItsSeedCopiesTakeTheirPlacesAndLowPositionsAreKept) {
    Sched s(1);
    s.In(0, [&] {
        auto* manifest = s.Tasks(0)->TaskManifestSO.Get();
        Deck d = MakeDeck(manifest, 4);
        // With three copies of the first card and one of each other, the deck has 3 + 1 + 1 + 1 =
        // 6 places.
        d.deck->Entries[0].Cards = 3;
        // Places count from 0, so 5 is the last of the six and this card can lie nowhere else.
        d.deck->Entries[1].MinPosition = 5;
        const auto order = d.deck->ShuffledOrder(2, 1234);
        ASSERT_EQ(order.size(), 6u);
        EXPECT_EQ(std::count(order.begin(), order.end(), d.configs[0]), 3) << "three copies";
        for (int offset = 0; offset < 8; ++offset) {
            EXPECT_EQ(d.deck->GetNextTask(2, 1234, offset), d.deck->GetNextTask(2, 1234, offset)) << "same seed, same card";
            // Offsets 6 and 7 run past the six cards and read places 0 and 1 again, in the same
            // order and without a new seed.
            EXPECT_EQ(d.deck->GetNextTask(2, 1234, offset), order[static_cast<size_t>(offset % 6)]) << "the next offset, the next card";
        }
        std::set<std::vector<BaseTaskSO*>> orders;
        // With the second card held in the last place, the other five hold three equal copies and
        // two single cards, which gives 5! / 3! = 20 possible orders. Sixty seeds leave ample room
        // for more than one of them.
        for (int seed = 1; seed <= 60; ++seed) {
            auto o = d.deck->ShuffledOrder(2, seed);
            orders.insert(o);
            const auto at = std::find(o.begin(), o.end(), d.configs[1]) - o.begin();
            EXPECT_GE(at, 5) << "seed " << seed;
        }
        EXPECT_GT(orders.size(), 1u) << "other seeds, other orders";

        // The player filter: MaxPlayers 0 means any number, 3 keeps a card out of a crew of 4.
        d.deck->Entries[2].Task->MaxPlayers = 3;
        EXPECT_EQ(d.deck->GetDeckSize(3), 6);
        // A crew of 4 loses the single copy of the third card, 6 - 1 = 5. The fourth card, which
        // then asks for 5 players, leaves as well, and 4 remain.
        EXPECT_EQ(d.deck->GetDeckSize(4), 5);
        d.deck->Entries[3].Task->MinPlayers = 5;
        EXPECT_EQ(d.deck->GetDeckSize(4), 4);
    });
}

TEST(TaskDecks, ADealStridesOverThePlayersWrapsWithANewSeedAndKeepsItsPosition) {
    Sched s(3);
    auto stations = s.Stations(10);
    s.In(0, [&] {
        auto* tasks = s.Tasks(0);
        auto* manifest = tasks->TaskManifestSO.Get();
        Deck d = MakeDeck(manifest, 10);
        const std::uint16_t deckId = manifest->GetIndex(d.deck);
        // The position is planted before the first deal, so the offset and seed are known and the
        // cards can be worked out in advance. The checks below read it at index 0, so it has to be
        // the first one in the list.
        tasks->TaskDecks.Add(DeckPosition{deckId, 2, 777});
        const auto order = d.deck->ShuffledOrder(3, 777);
        auto list = AsList(stations);
        auto made = tasks->CreateNewTasks(d.deck, 30, 3, list);
        ASSERT_EQ(made.size(), 3u);
        // 10 supported cards over 3 players: stride 3, card indices offset, offset + 4, offset + 8.
        const int expected[] = {2, 6, 0};
        // From offset 2 the indices are 2, 6 and 10, and 10 wraps to 0. The wrapped card still
        // comes from the order of seed 777.
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(made[k].TaskConfig(), order[static_cast<size_t>(expected[k])]) << k;
        // The stored offset moves on by the three cards dealt, 2 + 3 = 5, and not to the last
        // index read. The deal stays within the deck, so the seed is kept.
        EXPECT_EQ(tasks->TaskDecks[0], (DeckPosition{deckId, 5, 777}));
        EXPECT_EQ(list.size(), 7u) << "the stations used left the list";

        // Past the end the offset wraps and the order is reshuffled.
        tasks->TaskDecks.Set(0, DeckPosition{deckId, 9, 777});
        auto more = tasks->CreateNewTasks(d.deck, 30, 2, list);
        ASSERT_EQ(more.size(), 2u);
        // The first card is still read from the old order at its last place. Afterwards the offset
        // is 9 + 2 = 11, which wraps to 1, and the seed is replaced.
        EXPECT_EQ(more[0].TaskConfig(), order[9]);
        EXPECT_EQ(tasks->TaskDecks[0].Offset, 1);
        EXPECT_NE(tasks->TaskDecks[0].Seed, 777);

        // A card that makes two tasks puts each on its own station.
        Deck twice = MakeDeck(manifest, 1, "T");
        // The deal asks for one card, yet two tasks come back: the result can be longer than the
        // number requested.
        twice.configs[0]->NumToUniqueTasksToAdd = 2;
        auto pair = tasks->CreateNewTasks(twice.deck, 30, 1, list);
        ASSERT_EQ(pair.size(), 2u);
        EXPECT_NE(pair[0].AssignedInteractables[0], pair[1].AssignedInteractables[0]);

        // Without a supported card nothing is dealt; the position stays.
        std::vector<Orvane::Core::IInteractable*> none;
        // An empty station list leaves every card unsupported, which gives an empty result and a
        // logged error.
        EXPECT_TRUE(tasks->CreateNewTasks(d.deck, 30, 3, none).empty());
        EXPECT_TRUE(s.c.log.Contains(engine::LogType::Error, "Cannot create new tasks from deck CDeck because there are no valid tasks"));
    });
}

TEST(TaskDecks, ATableBatchDrawsDifferentTasksUnlessDuplicatesAreAllowedAndStopsAfterTwiceItsFailures) {
    Sched s(2);
    auto stations = s.Stations(8);
    const PlayerRef client = s.Player(1);
    s.In(0, [&] {
        auto* tasks = s.Tasks(0);
        auto* manifest = tasks->TaskManifestSO.Get();
        Deck d = MakeDeck(manifest, 3);
        auto* table = engine::Asset::CreateInstance<TaskTableSO>();
        for (BaseTaskSO* config : d.configs) table->Rolls.push_back({config, 1.0f});
        auto list = AsList(stations);
        auto made = tasks->CreateNewTasks(table, 30, 3, list, std::nullopt);
        std::set<std::uint16_t> configs;
        for (const auto& t : made) configs.insert(t.TaskConfigIndex);
        EXPECT_EQ(configs.size(), 3u) << "three different configurations";
        // Without a target player, each task of the batch is counted as a team assignment at once.
        EXPECT_EQ(tasks->GetNumTimesTaskSoWasAssignedToTeam(d.configs[0]), 1) << "team tasks without a target";

        // One configuration only: the first roll makes it, the next six fail, the batch ends.
        auto* single = engine::Asset::CreateInstance<TaskTableSO>();
        single->Rolls.push_back({d.configs[0], 1.0f});
        auto one = tasks->CreateNewTasks(single, 30, 3, list, client);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0].AssignedPlayers.ToVector(), std::vector<PlayerRef>{client}) << "the target's task";
        // The count is still the 1 from the first batch, since a task made for a player leaves the
        // team count alone.
        EXPECT_EQ(tasks->GetNumTimesTaskSoWasAssignedToTeam(d.configs[0]), 1) << "not a team task";
        single->AllowDuplicates = true;
        // The earlier batches used 3 + 1 of the eight stations, so four are left and stations do
        // not limit this one. Allowing duplicates is what lets the second task through.
        EXPECT_EQ(tasks->CreateNewTasks(single, 30, 2, list, std::nullopt).size(), 2u);

        // Weights: the walk takes the first entry whose weight covers what is left.
        table->Rolls[0].Weight = 1;
        table->Rolls[1].Weight = 2;
        table->Rolls[2].Weight = 1;
        struct Roll {
            float r;
            BaseTaskSO* expected;
        } rolls[] = {{0.0f, d.configs[0]}, {0.25f, d.configs[0]}, {0.26f, d.configs[1]}, {0.75f, d.configs[1]},
                     {0.76f, d.configs[2]}, {1.0f, d.configs[2]}};
        // The weights add up to 4 and the roll is scaled by that. 0.25 gives 1, which the first
        // entry just covers; 0.26 gives 1.04, leaving 0.04 for the second. 0.75 gives 3, leaving
        // exactly the second's 2, and 0.76 passes on to the third.
        for (const Roll& roll : rolls) EXPECT_EQ(table->RollOnTable(roll.r, 2), roll.expected) << roll.r;
        for (auto& r : table->Rolls) r.Weight = 0;
        // With no weight in the table the result is null and a warning, not the first entry,
        // although a weight of 0 would cover a rest of 0.
        EXPECT_EQ(table->RollOnTable(0.5f, 2), nullptr);
        EXPECT_TRUE(s.c.log.Contains(engine::LogType::Warning, "No valid task found"));
    });
}

TEST(TaskDecks, SideEffectDecksWalkTheirOrderAndASuccessAndAStartShareOnePosition) {
    Sched s(1);
    auto* tasks = s.Tasks(0);
    SideEffectDeckSO* deck = nullptr;
    BaseTaskSO* config = s.Config(0, "Mission");
    s.In(0, [&] {
        auto* manifest = tasks->TaskManifestSO.Get();
        deck = engine::Asset::CreateInstance<SideEffectDeckSO>();
        deck->SetName("Luck");
        for (const char* name : {"Fast", "Slow", "Push"}) deck->Entries.push_back({s.Effect(0, name), 1, 0, false});
        manifest->SideEffectDecks.emplace_back(deck);
        // Only the success deck is set. The rolls for a start and for a failure below show what
        // each does without a deck of its own.
        config->SuccessDeck = deck;

        BaseTaskSideEffectSO* first = config->RollForSuccess(1);
        ASSERT_NE(first, nullptr);
        // This is a copy, so it keeps the seed and offset of the first draw while later draws move
        // the stored position. The test planted no position: the first roll made it.
        const DeckPosition at = tasks->SideEffectDecks[0];
        EXPECT_EQ(at.Offset, 1);
        // The stored offset points at the next card, so the card just drawn is found again at
        // offset 0 with the same seed.
        EXPECT_EQ(first, deck->GetNextSideEffect(1, at.Seed, 0));
        EXPECT_EQ(config->RollForTaskStarted(1), deck->GetNextSideEffect(1, at.Seed, 1));
        EXPECT_EQ(tasks->SideEffectDecks[0].Offset, 2) << "the start draws from the success deck";
        EXPECT_EQ(config->RollForFailure(1), nullptr) << "no failure deck";
        // Every entry gets the flag, because the seed decides which card comes up next.
        for (auto& e : deck->Entries) e.ShuffleAfterChoice = true;
    });

    // A card that reshuffles: offset 0 and a new seed each time it is drawn (a tick apart).
    std::int32_t seed = s.In(0, [&] { return tasks->SideEffectDecks[0].Seed; });
    for (int k = 0; k < 3; ++k) {
        s.c.Step();
        s.In(0, [&] {
            ASSERT_NE(config->RollForSuccess(1), nullptr);
            EXPECT_EQ(tasks->SideEffectDecks[0].Offset, 0);
            EXPECT_NE(tasks->SideEffectDecks[0].Seed, seed);
            // Each round is compared with the seed of the round before, so every single draw has
            // to bring a new one.
            seed = tasks->SideEffectDecks[0].Seed;
        });
    }

    // No card in play: nothing drawn, the position stays.
    s.In(0, [&] {
        // A minimum of 5 players rules out every card for the crew of 1 used in the roll.
        for (auto& e : deck->Entries) e.SideEffect->MinPlayers = 5;
        EXPECT_EQ(config->RollForSuccess(1), nullptr);
        EXPECT_EQ(tasks->SideEffectDecks[0].Seed, seed);
        EXPECT_TRUE(s.c.log.Contains(engine::LogType::Warning, "Luck has no valid side effects to get next"));
    });
}

} // namespace
