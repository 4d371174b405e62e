// Task configurations and side-effect assets: category predicates, related tasks, manifest
// ids, the weighted side-effect pick, preconditions and the buff kind of each class.
#include "engine/assets/Asset.h"
#include "game/mission/ItemDefinitions.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskDecks.h"
#include "game/mission/TaskSideEffects.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

using Buff = BasePenaltyController::BuffType;
using C = BaseTaskSO::TaskCategory;

// The fixture adds no members, and GoogleTest builds a fresh object for each test, so every test
// here creates the assets it needs itself and compares them by pointer.
class TaskAssets : public testkit::WorldFixture {};

TEST_F(TaskAssets, CategoriesAnswerTheirPredicates) {
    struct Case {
        C category;
        bool playerSpecific, task, urgent, repair;
    } cases[] = {
        {C::MissionTask, true, true, false, false}, {C::Emergency, false, false, true, false},
        {C::MajorRepair, false, false, true, true}, {C::EmergentTask, false, true, false, false},
        {C::MinorRepair, false, false, true, true}, {C::PersonalEvent, true, false, false, false},
    };
    // One configuration serves all six rows and only its Category changes, so the predicates have
    // to follow the current value. A result remembered from an earlier row would fail the next
    // one. Both repair rows are urgent as well, while Emergency is urgent without being a repair.
    auto* config = engine::Asset::CreateInstance<BaseTaskSO>();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.category));
        config->Category = c.category;
        EXPECT_EQ(config->IsPlayerSpecific(), c.playerSpecific);
        EXPECT_EQ(config->IsTask(), c.task);
        EXPECT_EQ(config->IsUrgentTask(), c.urgent);
        EXPECT_EQ(config->IsRepair(), c.repair);
    }
}

TEST_F(TaskAssets, RelatedTasksManifestIdsAndTheWeightedPick) {
    auto* a = engine::Asset::CreateInstance<BaseTaskSO>();
    auto* b = engine::Asset::CreateInstance<BaseTaskSO>();
    auto* other = engine::Asset::CreateInstance<BaseTaskSO>();
    // The link is set on b alone. That makes a->IsRelatedTask(b) the harder case: a names nothing
    // itself, so the answer has to come from the argument's link.
    b->ConnectedTask = a;
    EXPECT_TRUE(a->IsRelatedTask(a));
    EXPECT_TRUE(a->IsRelatedTask(b)) << "b names a as its connected task";
    EXPECT_TRUE(b->IsRelatedTask(a));
    EXPECT_FALSE(a->IsRelatedTask(other));
    EXPECT_FALSE(a->IsRelatedTask(nullptr));

    auto* manifest = engine::Asset::CreateInstance<TaskManifestSO>();
    // Listing a at positions 0 and 2 makes the lookup ambiguous on purpose; the index must be the
    // first of the two.
    manifest->Tasks = {a, b, a};
    EXPECT_EQ(manifest->GetIndex(a), 0) << "the first position";
    // 65535, the largest 16-bit value, is the answer for "not listed". GetTask turns that same
    // number into null, so a failed lookup can be passed straight back without reaching a real
    // entry.
    EXPECT_EQ(manifest->GetIndex(other), 65535);
    EXPECT_EQ(manifest->GetTask(65535), nullptr);
    EXPECT_EQ(manifest->GetTask(-1), nullptr);
    // The cast selects the overload for decks, because a bare nullptr does not say which pointer
    // type is meant.
    EXPECT_EQ(manifest->GetIndex(static_cast<const TaskDeckSO*>(nullptr)), 65535);

    auto effect = [](int minPlayers, int maxPlayers) {
        auto* e = engine::Asset::CreateInstance<BaseTaskSideEffectSO>();
        e->MinPlayers = minPlayers;
        e->MaxPlayers = maxPlayers;
        return e;
    };
    auto* any = effect(1, 99);
    auto* crowd = effect(3, 99);
    auto* zero = effect(1, 99);
    // With 4 players the weights sum to 4. A roll of 0.25 gives 1, still covered by the first
    // entry; 0.26 gives 1.04 and falls to crowd. With 2 players crowd is out of bounds, the sum is
    // 1, and even a roll of 1.0 stays on any. With 0 players no entry qualifies and the result is
    // null.
    std::vector<BaseTaskSO::SideEffectTableRoll> rolls{{any, 1}, {crowd, 3}, {zero, 0}};
    struct Case {
        float r;
        int players;
        BaseTaskSideEffectSO* expected;
    } cases[] = {{0.0f, 4, any}, {0.25f, 4, any}, {0.26f, 4, crowd}, {1.0f, 4, crowd}, {1.0f, 2, any}, {0.5f, 0, nullptr}};
    for (const Case& c : cases) EXPECT_EQ(a->rollHelper(rolls, c.r, c.players), c.expected) << c.r << " " << c.players;
}

TEST_F(TaskAssets, SideEffectsApplyWithinTheirBoundsAndReportTheirBuffKind) {
    auto* e = engine::Asset::CreateInstance<BaseTaskSideEffectSO>();
    // Both player bounds are inclusive: 4 passes in 1..4 and 5 does not. The room count is a
    // separate condition, so a row with 0 rooms is refused although its player count fits.
    struct Bounds {
        int minPlayers, maxPlayers, players, rooms;
        bool applies;
    } bounds[] = {{1, 99, 1, 1, true}, {1, 99, 99, 1, true}, {1, 99, 1, 0, false}, {2, 99, 1, 1, false},
                  {2, 99, 2, 1, true},  {1, 4, 4, 1, true},   {1, 4, 5, 1, false}};
    for (const Bounds& b : bounds) {
        e->MinPlayers = b.minPlayers;
        e->MaxPlayers = b.maxPlayers;
        EXPECT_EQ(e->CheckPreconditions(b.players, b.rooms), b.applies) << b.minPlayers << ".." << b.maxPlayers << " for " << b.players;
    }
    struct Kind {
        BaseTaskSideEffectSO* asset;
        Buff buff;
    } kinds[] = {
        {engine::Asset::CreateInstance<PlayerTaskSideEffectSo>(), Buff::None},
        {engine::Asset::CreateInstance<MovementMultiplierSideEffectSO>(), Buff::MovementMultiply},
        {engine::Asset::CreateInstance<MovementAdditiveSideEffectSO>(), Buff::MovementAdditive},
        {engine::Asset::CreateInstance<SicknessMovementReductionTaskSideEffectSo>(), Buff::MovementInverseMultiply},
        {engine::Asset::CreateInstance<SicknessVirusSideEffectSo>(), Buff::MovementInverseMultiply},
        {engine::Asset::CreateInstance<OxygenRegulatorMultiplierSideEffectSO>(), Buff::OxygenRegulatorMultiply},
        {engine::Asset::CreateInstance<OxygenRegulatorAdditiveSideEffectSO>(), Buff::OxygenRegulatorAdditive},
        {engine::Asset::CreateInstance<LockoutTaskSideEffectSo>(), Buff::None},
        {engine::Asset::CreateInstance<ShipSideEffectSo>(), Buff::None},
    };
    // The call goes through the base pointer, so each row checks what the concrete class answers,
    // and the type name in the message tells which row failed.
    for (const Kind& k : kinds) EXPECT_EQ(k.asset->GetBuffType(), k.buff) << k.asset->AssetTypeName();
    // This index and the 7 below follow the order of the kinds table. A row inserted above them
    // shifts both, and static_cast would not notice the wrong type.
    auto* virus = static_cast<SicknessVirusSideEffectSo*>(kinds[4].asset);
    // Nothing has written to this asset since it was created, so the two numbers are the class's
    // own defaults.
    EXPECT_EQ(virus->TemperatureValue, 5);
    EXPECT_EQ(virus->OxygenValue, -5);
    EXPECT_NE(dynamic_cast<InteractableTaskSideEffectSo*>(kinds[7].asset), nullptr) << "a lockout is a station's side effect";
}

TEST_F(TaskAssets, TheInteractablesManifestGivesItemKindsTheirFirstPosition) {
    auto* manifest = engine::Asset::CreateInstance<InteractablesManifest>();
    auto* wrench = engine::Asset::CreateInstance<PickupableSO>();
    auto* banana = engine::Asset::CreateInstance<ConsumableSO>();
    // An unnamed item takes position 0, which keeps the expected index of wrench, 1, apart from a
    // lookup that merely answers 0.
    manifest->pickupableSos = {engine::Asset::CreateInstance<PickupableSO>(), wrench, wrench};
    manifest->consumableSos = {banana};
    EXPECT_EQ(manifest->GetIndexOf(wrench), 1) << "a kind listed twice has its first position";
    // A new instance of the same class is not found: items are matched by identity, not by type or
    // content.
    EXPECT_EQ(manifest->GetIndexOf(engine::Asset::CreateInstance<PickupableSO>()), 65535);
    // Consumables are numbered in their own list, so 0 here and 0 among the pickupables are
    // different items. An index has a meaning only together with its list.
    EXPECT_EQ(manifest->GetIndexOf(banana), 0);
    EXPECT_EQ(manifest->GetIndexOf(static_cast<const ConsumableSO*>(nullptr)), 65535);
    // Position 2 holds wrench too, although GetIndexOf answers 1 for it. With duplicates, going
    // from index to item and back need not return the same index.
    EXPECT_EQ(manifest->GetPickupableForIndex(2), wrench);
    EXPECT_EQ(manifest->GetPickupableForIndex(3), nullptr);
    EXPECT_EQ(manifest->GetPickupableForIndex(-1), nullptr);
    EXPECT_EQ(manifest->GetConsumableForIndex(0), banana);
}

TEST_F(TaskAssets, ATagCombinationMatchesWhenEveryOneOfItsDistinctTagsIsCarried) {
    auto* raw = engine::Asset::CreateInstance<PickupableTagSO>();
    auto* chopped = engine::Asset::CreateInstance<PickupableTagSO>();
    auto* fresh = engine::Asset::CreateInstance<PickupableTagSO>();
    struct Case {
        // The combination is what is asked for and carried is what the item has. Extra carried
        // tags do no harm, and an empty combination asks for nothing, so it matches an item
        // without tags as well.
        std::vector<PickupableTagSO*> combination, carried;
        bool matches;
    };
    const Case cases[] = {
        {{}, {}, true},
        {{}, {raw}, true},
        {{raw}, {raw}, true},
        {{raw}, {fresh, raw, chopped}, true},
        {{raw, chopped}, {chopped, raw, raw}, true},
        {{raw, chopped}, {raw}, false},
        {{raw}, {}, false},
        {{raw, raw}, {raw}, false}, // a tag listed twice never matches
        {{raw}, {nullptr}, false},
    };
    for (const Case& k : cases) {
        PickupableTagSO::Combination combination;
        for (auto* tag : k.combination) combination.Tags.emplace_back(tag);
        // Order and repeats on the carried side do not matter: raw and chopped match against
        // chopped, raw, raw. A null among the carried tags satisfies nothing.
        EXPECT_EQ(combination.IsValidIntersect(k.carried), k.matches)
            << k.combination.size() << " tags against " << k.carried.size();
    }
}

} // namespace
