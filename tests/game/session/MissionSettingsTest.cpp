// Missions, the option tables, the endless chain and the level list.
#include "game/interactable/InteractableRegistration.h"
#include "game/stations/StationRegistration.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/net/NetworkObject.h"
#include "game/session/CrewResearch.h"
#include "game/session/GameManager.h"
#include "game/session/MissionSettings.h"
#include "game/session/SessionRegistration.h"
#include "game/setup/GameSetup.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

using namespace Orvane;
using namespace Orvane::Setup;
using namespace Orvane::Session;
using engine::LogType;

namespace {

// Checks how mission settings are looked up: by round in an endless chain, by position in a
// manifest, and through a wrapper that turns small indices into table rows. Most tests build their
// assets in memory with the two helpers below, then compare answers at the edges: negative, past
// the end, empty and null. Content mistakes are expected to show up as a neutral answer plus a
// logged error, so several tests read the fixture's log as well as the result. One test loads the
// real mission table instead, and the last one asks a game manager that was never spawned.
class MissionSettingsTest : public testkit::WorldFixture {
protected:
    MissionSettingsSO* Mission(const char* name) {
        auto* m = engine::Asset::CreateInstance<MissionSettingsSO>();
        m->SetName(name);
        return m;
    }
    // Each pair is a mission and the number of rounds it lasts, kept in the order given. That
    // order is the chain's order of play.
    MissionEndlessListSO* Chain(std::vector<std::pair<MissionSettingsSO*, int>> entries) {
        auto* list = engine::Asset::CreateInstance<MissionEndlessListSO>();
        for (auto& [m, rounds] : entries) list->EndlessEntries.push_back({m, rounds});
        return list;
    }
};

TEST_F(MissionSettingsTest, EndlessRoundsWalkTheChainAndStayOnTheLast) {
    auto *a = Mission("a"), *b = Mission("b"), *c = Mission("c");
    auto* chain = Chain({{a, 2}, {b, 3}, {c, 1}});
    // Rounds count from 0, so a with 2 rounds covers 0 and 1, b with 3 covers 2 to 4, and c takes
    // 5. Later rounds stay on c, and a negative round answers the first entry.
    const std::pair<int, MissionSettingsSO*> rounds[] = {{-1, a}, {0, a}, {1, a}, {2, b}, {4, b}, {5, c}, {6, c}, {100, c}};
    for (auto [round, mission] : rounds) EXPECT_EQ(chain->GetMissionSettingsForRoundNumber(round), mission) << round;

    auto* empty = Chain({});
    EXPECT_EQ(empty->GetMissionSettingsForRoundNumber(0), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "CONTENT BUG!!!!: the endless list"));
}

// An entry adds rounds × speed × multiplier × task time. Here a gives 2 × 2 × 3 × 10 = 120 and b
// gives 4 × 1 × 1 × 50 = 200. Index 0 therefore answers 120, index 7 lies past the end and counts
// both for 320, and -1 counts none.
TEST_F(MissionSettingsTest, SkyboxDistanceCountsTheEntriesUpToTheLastIndex) {
    auto *a = Mission("a"), *b = Mission("b");
    a->ShipSpeed = 2;
    a->DistanceMultiplier = 3;
    a->TaskTime = 10;
    b->ShipSpeed = 1;
    b->DistanceMultiplier = 1;
    b->TaskTime = 50;
    auto* chain = Chain({{a, 2}, {b, 4}});
    chain->SkyboxLastEntryIndex = 0;
    EXPECT_FLOAT_EQ(chain->SkyboxMaxDistance(), 2 * 2 * 3 * 10.0f);
    chain->SkyboxLastEntryIndex = 7;
    EXPECT_FLOAT_EQ(chain->SkyboxMaxDistance(), 120.0f + 4 * 50.0f);
    chain->SkyboxLastEntryIndex = -1;
    EXPECT_FLOAT_EQ(chain->SkyboxMaxDistance(), 0.0f);
}

TEST_F(MissionSettingsTest, ManifestIndicesFindTheFirstPosition) {
    auto *a = Mission("a"), *b = Mission("b"), *stranger = Mission("x");
    auto* manifest = engine::Asset::CreateInstance<MissionSettingsManifest>();
    // Mission a is listed twice, at 0 and 2, so the lookup has to answer 0. A mission that is not
    // listed and a null one share the answer 65535, which callers must test for before using the
    // result as a position.
    manifest->missionSettingsSos = {a, b, a};
    EXPECT_EQ(manifest->GetIndexOf(a), 0);
    EXPECT_EQ(manifest->GetIndexOf(b), 1);
    EXPECT_EQ(manifest->GetIndexOf(stranger), 65535);
    EXPECT_EQ(manifest->GetIndexOf(nullptr), 65535);
    EXPECT_EQ(manifest->GetMissionSettingsForIndex(1), b);
    EXPECT_EQ(manifest->GetMissionSettingsForIndex(3), nullptr);
    EXPECT_EQ(manifest->GetMissionSettingsForIndex(-1), nullptr);
}

TEST_F(MissionSettingsTest, TheWrapperReadsTheTablesByTheNetworkedIndices) {
    auto* manifest = engine::Asset::CreateInstance<MissionSettingsManifest>();
    manifest->TaskDurationSettings = {{"a", 100}, {"b", 80}, {"c", 60}};
    manifest->TaskCountSettings = {{"a", 1}, {"b", 2}};
    manifest->UrgentTaskIntervalSettings = {{"a", 10, 20, 1, 2}};
    auto* mission = Mission("m");
    mission->TaskTime = 999;
    mission->TaskDuration = 0; // the asset's own byte is not what counts
    // The data starts as a copy of the mission's indices, and the lines after it change that copy
    // alone. Index 2 picks row c, so TaskTime is 60 and neither the asset's 999 nor row 0's 100.
    MissionSettingsData data(*mission);
    data.TaskDuration = 2;
    data.TaskCount = 1;
    MissionSettingsWrapper w(manifest, mission, data);
    EXPECT_FLOAT_EQ(w.TaskTime(), 60);
    EXPECT_EQ(w.TasksPerPlayer(), 2);
    EXPECT_FLOAT_EQ(w.MaxUrgentTaskInterval(), 20);
    // This has to be checked before the out-of-range reads below, because the log keeps the errors
    // they add.
    EXPECT_FALSE(log.Contains(LogType::Error, "CONTENT BUG"));

    // A row that does not exist answers 0 with a content error, never reads past the table.
    data.TaskCount = 7;
    // A second wrapper is built after the change to the data, so the first one's answers play no
    // part here.
    MissionSettingsWrapper outside(manifest, mission, data);
    EXPECT_EQ(outside.TasksPerPlayer(), 0);
    EXPECT_FLOAT_EQ(outside.EmergencyDamageRate(), 0);
    EXPECT_TRUE(log.Contains(LogType::Error, "CONTENT BUG!!!!: option index 7 is outside TaskCountSettings"));

    // Without a mission the mission's own values are those of a new asset.
    MissionSettingsWrapper none(manifest, nullptr, {});
    // The two 100s have different sources: StartingHealth is the default of a new asset, while
    // TaskTime is row 0 of the duration table, picked by the empty data's index.
    EXPECT_EQ(none.StartingHealth(), 100);
    EXPECT_EQ(none.MapScene(), "");
    EXPECT_FLOAT_EQ(none.TaskTime(), 100);
}

// Unlike the mission manifest, which answers null outside its range, this list clamps: -1 gives
// the first level and 7 the last. An empty list has nothing to clamp to, so it answers null and
// logs an error.
TEST_F(MissionSettingsTest, LevelListsClampAndAnEmptyOneAnswersNone) {
    auto* levels = engine::Asset::CreateInstance<LevelSettingsManifest>();
    EXPECT_EQ(levels->GetLevelSettingsForIndex(0), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "CONTENT BUG!!!!: the level list"));
    auto* first = engine::Asset::CreateInstance<LevelSettingsSO>();
    auto* last = engine::Asset::CreateInstance<LevelSettingsSO>();
    levels->LevelSettingsSos = {first, last};
    EXPECT_EQ(levels->GetLevelSettingsForIndex(-1), first);
    EXPECT_EQ(levels->GetLevelSettingsForIndex(7), last);
    EXPECT_EQ(levels->GetIndexOf(last), 1);
}

TEST_F(MissionSettingsTest, TheContentMissionTableLoads) {
    // The missions' task decks name task configurations of every area, the stations' too.
    Orvane::Setup::RegisterGameTypes();
    // The types must be registered before this load, since the decks refer to configurations by
    // type.
    auto* manifest = engine::AssetDatabase::Load<MissionSettingsManifest>("missions/MissionSettingsManifest.json");
    ASSERT_NE(manifest, nullptr);
    // The destinations in the order research opens them: Moon, Mars, Io, Titan, Uranus, deep space;
    // then the lobby's custom preset, so that a customised mission travels by index too.
    ASSERT_EQ(manifest->missionSettingsSos.size(), 7u);
    EXPECT_EQ(manifest->GetMissionSettingsForIndex(2)->Name.Key, "mission_io");
    EXPECT_TRUE(manifest->GetMissionSettingsForIndex(5)->IsEndlessMode);
    MissionSettingsSO* moon = manifest->GetMissionSettingsForIndex(0);
    ASSERT_NE(moon, nullptr);
    EXPECT_EQ(moon->MapScene, "scenes/MoonMap.scene.json");
    MissionSettingsWrapper w(manifest, moon, MissionSettingsData(*moon));
    EXPECT_FLOAT_EQ(w.TaskTime(), 80);
    ASSERT_NE(manifest->missionEndlessListSo.Get(), nullptr);
    // By round 2 the chain has moved on to the second destination.
    EXPECT_EQ(manifest->missionEndlessListSo.Get()->GetMissionSettingsForRoundNumber(2), manifest->GetMissionSettingsForIndex(1));
    // The lambda joins the logged errors into the failure message. It runs only when the count is
    // not zero, since the macro evaluates streamed text on failure alone.
    EXPECT_EQ(log.Count(LogType::Error), 0u) << [&] {
        std::string all;
        for (const auto& m : log.Messages(LogType::Error)) all += m + "\n";
        return all;
    }();
}

} // namespace

namespace {

// A game manager that is not spawned (its map still loading, or already left) has no
// networked settings or research to read: it answers none instead of raising.
TEST_F(MissionSettingsTest, AnUnspawnedGameManagerAnswersNoSettingsAndNoResearch) {
    // The network object is added but not spawned, which is the state under test.
    auto* go = engine::GameObject::Create("GameManager");
    go->AddComponent<engine::net::NetworkObject>();
    auto* gm = go->AddComponent<GameManager>();
    gm->missionSettingsManifest = engine::Asset::CreateInstance<MissionSettingsManifest>();
    EXPECT_NO_THROW(EXPECT_FALSE(gm->GetMissionSettings().has_value()));
    EXPECT_NO_THROW(EXPECT_TRUE(Session::CrewResearch(gm) == Research::ResearchProgressData{}));
    EXPECT_NO_THROW(EXPECT_EQ(gm->GetRoomsUnlocked(), 1));
}

} // namespace
