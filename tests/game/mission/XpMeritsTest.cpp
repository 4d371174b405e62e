// The merits' counts, transforms, limits and rounding, from fixed mission inputs.
#include "engine/assets/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/mission/ItemDefinitions.h"
#include "game/mission/LocalPlayerStatsTracker.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/MissionRegistration.h"
#include "game/mission/XpMerits.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Orvane::Mission;
using Transform = XpMeritSo::MeritCountTransform;

namespace {

// Holds one tracker and one set of mission inputs per test. A test changes these, builds merits
// with Merit and compares what XpSystem makes of them.
class XpMeritsTest : public testkit::WorldFixture {
protected:
    // Members are initialised before the constructor body runs, so stats already points to a live
    // tracker although it is declared further down.
    XpMeritsTest() { in.stats = stats; }
    // Fields that are not set here keep their defaults. Manifests and evaluations use the merit by
    // plain pointer or reference, so the caller has to keep the returned pointer alive meanwhile.
    std::shared_ptr<XpMeritSo> Merit(XpMeritSource source, float xpPerCount) {
        auto m = std::make_shared<XpMeritSo>();
        m->meritTitle.Key = "merit_title";
        m->meritSource = source;
        m->xpPerCount = xpPerCount;
        return m;
    }
    Orvane::Mission::LocalPlayerStatsTracker* stats = engine::GameObject::Create("stats")->AddComponent<Orvane::Mission::LocalPlayerStatsTracker>();
    XpMeritInputs in;
};

TEST_F(XpMeritsTest, CountsTransformsLimitsAndTiesToEven) {
    struct Case {
        const char* what;
        XpMeritSource source;
        Transform transform;
        std::int32_t minimum, maximum;
        float xpPerCount;
        bool showZeroCount, showZeroXp;
        // Empty means that the merit must produce no line at all, which is different from a line
        // of zeros.
        std::optional<std::pair<int, int>> line; // quantity, experience
    };
    // As a maximum this leaves the small counts used here uncapped.
    const int max = std::numeric_limits<std::int32_t>::max();
    stats->TimesDowned = 3;
    // The fraction tells two orders of work apart. Health truncates to 87 and damage is then 100 -
    // 87 = 13; taking damage from 87.9 first would give 12.1 and truncate to 12.
    in.shipHealth = 87.9f;
    // The expected values pin the order of the steps. The transform comes before the cap: 3
    // becomes -3 and stays below a cap of 0, while capping first would give 0. The minimum is
    // subtracted, not used as a floor, so a count of 1 with minimum 2 gives -1. Experience rounds
    // ties to even: 0.5, 1.5 and 2.5 become 0, 2 and 2, where rounding halves up would give 1, 2
    // and 3.
    const Case cases[] = {
        {"always, 25 each", XpMeritSource::AlwaysAwarded, Transform::NoChange, 0, max, 25, false, false, {{1, 25}}},
        {"never: dropped", XpMeritSource::NeverAwarded, Transform::NoChange, 0, max, 25, false, false, std::nullopt},
        {"never, shown anyway", XpMeritSource::NeverAwarded, Transform::NoChange, 0, max, 25, true, true, {{0, 0}}},
        {"0.5 x 1 rounds to 0: dropped", XpMeritSource::AlwaysAwarded, Transform::NoChange, 0, max, 0.5f, false, false,
         std::nullopt},
        {"0.5 x 1 kept when zero xp shows", XpMeritSource::AlwaysAwarded, Transform::NoChange, 0, max, 0.5f, false, true,
         {{1, 0}}},
        {"0.5 x 3 = 1.5 rounds to 2", XpMeritSource::PlayerDownedCount, Transform::NoChange, 0, max, 0.5f, false, false,
         {{3, 2}}},
        {"2.5 rounds to 2", XpMeritSource::PlayerDownedCount, Transform::NoChange, 0, max, 2.5f / 3, false, false,
         {{3, 2}}},
        {"minimum above the count: negative quantity", XpMeritSource::AlwaysAwarded, Transform::NoChange, 2, max, 10,
         false, false, {{-1, -10}}},
        {"times minus one", XpMeritSource::PlayerDownedCount, Transform::TimesMinusOne, 0, max, 1, false, false,
         {{-3, -3}}},
        {"times minus one under a cap of 0", XpMeritSource::PlayerDownedCount, Transform::TimesMinusOne, 0, 0, 1, false,
         false, {{-3, -3}}},
        {"capped", XpMeritSource::PlayerDownedCount, Transform::NoChange, 0, 2, 1, false, false, {{2, 2}}},
        {"a penalty per down", XpMeritSource::PlayerDownedCount, Transform::NoChange, 0, max, -5, false, false,
         {{3, -15}}},
        {"one if non-zero", XpMeritSource::PlayerDownedCount, Transform::OneIfNonZero, 0, max, 7, false, false,
         {{1, 7}}},
        {"one if zero on 3", XpMeritSource::PlayerDownedCount, Transform::OneIfZero, 0, max, 7, false, false,
         std::nullopt},
        {"one if negative", XpMeritSource::FinalShipDamagePercent, Transform::OneIfNegative, 0, max, 7, false, false,
         std::nullopt},
        {"health truncated", XpMeritSource::FinalShipHealthPercent, Transform::NoChange, 0, max, 1, false, false,
         {{87, 87}}},
        {"damage from the truncated health", XpMeritSource::FinalShipDamagePercent, Transform::NoChange, 0, max, 1, false,
         false, {{13, 13}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = Merit(c.source, c.xpPerCount);
        m->meritCountTransform = c.transform;
        m->countMinimum = c.minimum;
        m->countMaximum = c.maximum;
        // The two flags cover separate reasons for dropping a line. A count of 0 also earns 0, so
        // the case that shows it sets both, while 0.5 x 1 has a count of 1 and needs only the
        // second.
        m->showEvenWhenTransformedCountIsZero = c.showZeroCount;
        m->showEvenWhenZeroXpApplied = c.showZeroXp;
        m->displayedCountUnitType = XpMeritCountDisplayedUnitType::Seconds;
        auto line = XpSystem::Evaluate(*m, in);
        // Has to stop the test on a mismatch, because the checks below dereference both optionals.
        ASSERT_EQ(line.has_value(), c.line.has_value());
        // Both sides are empty here, so the case is done.
        if (!line) continue;
        EXPECT_EQ(line->Quantity, c.line->first);
        EXPECT_EQ(line->XpEarned, c.line->second);
        EXPECT_EQ(line->UnitType, XpMeritCountDisplayedUnitType::Seconds);
        EXPECT_EQ(line->MeritTitle, "merit_title") << "untranslated keys show as themselves";
    }
}

// Each merit has one outcome switched off and keeps the default for the other. Endless matters
// only without a win: it then lists both merits, even the one disabled on failure. With a win,
// endless or not, the merit disabled on success stays out.
TEST_F(XpMeritsTest, TheOutcomeFlagsSkipByWinLossAndEndless) {
    auto onlyOnWin = Merit(XpMeritSource::AlwaysAwarded, 10);
    onlyOnWin->enabledOnMissionFailure = false;
    auto onlyOnLoss = Merit(XpMeritSource::AlwaysAwarded, 10);
    onlyOnLoss->enabledOnMissionSuccess = false;
    struct Case {
        bool win, endless, winMeritListed, lossMeritListed;
    } cases[] = {{true, false, true, false}, {false, false, false, true}, {false, true, true, true},
                 {true, true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "win " << c.win << " endless " << c.endless);
        in.crewWin = c.win;
        in.endless = c.endless;
        EXPECT_EQ(XpSystem::Evaluate(*onlyOnWin, in).has_value(), c.winMeritListed);
        EXPECT_EQ(XpSystem::Evaluate(*onlyOnLoss, in).has_value(), c.lossMeritListed);
    }
}

// The shipped manifest's survival merit belongs to a landing: a crew that lost its ship did
// not make it home, whoever was still standing.
TEST_F(XpMeritsTest, TheShippedSurvivalMeritIsGrantedOnlyOnALanding) {
    // Registered ahead of the load, which has to build mission types from the JSON.
    Orvane::Mission::RegisterMissionTypes();
    auto* manifest = engine::AssetDatabase::Load<XpMeritManifest>("progression/XpMeritManifest.json");
    ASSERT_NE(manifest, nullptr);
    auto* system = engine::GameObject::Create("xp")->AddComponent<XpSystem>();
    system->xpMeritManifest = manifest;
    // "Made it home" in English.
    const std::string title = KestrumGames::Localization::LocalizationUtilities::Translate("merit_survived");
    struct Case {
        bool landed, downed, granted;
    } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}, {false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.landed ? "landed" : "lost") << (c.downed ? ", downed" : ", standing"));
        // crewWin plays the part of the landing. Both inputs are set in every round, so nothing
        // carries over from the previous case.
        in.crewWin = c.landed;
        in.playerDowned = c.downed;
        const auto lines = system->GetItemizedXp(in);
        // The shipped manifest can list other merits for the same inputs, so the test searches for
        // this one instead of counting lines.
        const auto it = std::find_if(lines.begin(), lines.end(), [&](const XpMeritResult& l) { return l.MeritTitle == title; });
        EXPECT_EQ(it != lines.end(), c.granted);
        // The expectation above does not stop the test, so the iterator is checked again before it
        // is dereferenced.
        if (c.granted && it != lines.end()) {
            // Checks only that the merit pays something, so the shipped amount can be retuned
            // without touching this test.
            EXPECT_GT(it->XpEarned, 0);
        }
    }
}

TEST_F(XpMeritsTest, PlayerCountersItemsAndResearchSums) {
    BaseTaskSO personal;
    personal.Category = BaseTaskSO::TaskCategory::MissionTask;
    ConsumableSO banana;
    PickupableSO wrench;
    // The tracker's maps are keyed by the object's address, so a merit finds its counter only if
    // it points to this very object.
    stats->TimesAssignedSpecificTaskSo[&personal] = 2;
    // The totals are set independently of the per-task counter above; failed own tasks come out as
    // 5 - 3 = 2.
    stats->TimesAssignedAnyMissionTask = 5;
    stats->TimesCompletedAnyMissionTask = 3;
    stats->ExtraSecondsAcrossAllMissionTasks = 12.9f;
    stats->TimesUsedSpecificConsumable[&banana] = 4;
    stats->TimesHitBySpecificTool[&wrench] = 6;
    stats->DiedBecauseNotSeated = true;
    // Two different posters with one purchase each must add up to 2, whereas the plants reach 2
    // through a single field.
    in.crewResearch.cockpitPropagandaPosterPurchased = 1;
    in.crewResearch.enginesPropagandaPosterPurchased = 1;
    in.crewResearch.botanyPlantsPurchased = 2;

    auto notDone = Merit(XpMeritSource::SpecificTaskSoNotCompletedCount, 1);
    notDone->associatedTaskSO = &personal;
    // Assigned minus completed, with no completion entry for the task yet: 2 - 0 = 2. Once two
    // completions are recorded the same merit gives 0.
    EXPECT_EQ(XpSystem::RawCount(*notDone, in), 2) << "assigned twice, never completed";
    stats->TimesCompletedSpecificTaskSo[&personal] = 2;
    EXPECT_EQ(XpSystem::RawCount(*notDone, in), 0);

    auto used = Merit(XpMeritSource::PlayerUsedSpecificConsumableCount, 1);
    used->associatedConsumableSO = &banana;
    auto hit = Merit(XpMeritSource::PlayerHitBySpecificToolCount, 1);
    hit->associatedPickupableSO = &wrench;
    // Its pickupable is deliberately left out: it has to count 0 and log an error, even though the
    // tracker holds 6 hits by the wrench.
    auto unset = Merit(XpMeritSource::PlayerHitBySpecificToolCount, 1);
    struct Case {
        const char* what;
        std::shared_ptr<XpMeritSo> merit;
        std::int64_t count;
    } cases[] = {
        {"failed own tasks", Merit(XpMeritSource::FailedMissionTaskCount_Player, 1), 2},
        {"own extra seconds, truncated", Merit(XpMeritSource::ExtraSecondsAcrossAllMissionTasks, 1), 12},
        {"not seated", Merit(XpMeritSource::PlayerDiedBecauseNotSeated, 1), 1},
        {"bananas used", used, 4},
        {"hit by the wrench", hit, 6},
        {"no item set counts 0", unset, 0},
        {"posters", Merit(XpMeritSource::PropagandaPoster, 1), 2},
        {"plants", Merit(XpMeritSource::Plants, 1), 2},
        {"crew counters without a scheduler", Merit(XpMeritSource::CompletedUrgentTaskCount, 1), 0},
    };
    // RawCount is the count before transform, limits and experience are applied. The last case
    // runs with no scheduler in the world and expects 0 rather than an exception.
    for (const auto& c : cases) EXPECT_EQ(XpSystem::RawCount(*c.merit, in), c.count) << c.what;
    // Stands after the loop because the error is logged while the case without an item is being
    // counted.
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "does not have an associated pickupable set!"));

    // A source value that RawCount does not handle must throw instead of passing for a count of 0.
    auto broken = Merit(static_cast<XpMeritSource>(42), 1);
    EXPECT_THROW(XpSystem::RawCount(*broken, in), engine::ArgumentOutOfRangeException);
}

TEST_F(XpMeritsTest, TheManifestOrderIsTheLineOrderAndMissingPartsGiveNoLines) {
    auto* system = engine::GameObject::Create("xp")->AddComponent<XpSystem>();
    // No manifest has been assigned yet, so the result is empty and the error is logged.
    EXPECT_TRUE(system->GetItemizedXp(in).empty());
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Reference to XpMeritManifest is not set!"));
    auto manifest = std::make_shared<XpMeritManifest>();
    auto a = Merit(XpMeritSource::AlwaysAwarded, 5);
    auto dropped = Merit(XpMeritSource::NeverAwarded, 5);
    auto b = Merit(XpMeritSource::FinalShipHealthPercent, 1);
    // The manifest stores plain pointers; a, dropped and b keep the merits alive until the end of
    // the test.
    manifest->xpMeritSos = {a.get(), dropped.get(), b.get()};
    system->xpMeritManifest = manifest.get();
    in.shipHealth = 50;
    auto lines = system->GetItemizedXp(in);
    // Three merits give two lines: the dropped one leaves no gap, so b's 50 follows directly at
    // index 1. The size is asserted first because the lines are indexed next.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].XpEarned, 5);
    EXPECT_EQ(lines[1].XpEarned, 50);

    // The manifest stays assigned, so the empty result below is due to the tracker alone. The
    // fixture's in still points to the destroyed tracker and must not be evaluated after this.
    engine::Object::DestroyImmediate(stats->gameObject());
    EXPECT_TRUE(system->GetItemizedXpForPlayer(nullptr).empty());
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Local player stats tracker not found!"));
}

} // namespace
