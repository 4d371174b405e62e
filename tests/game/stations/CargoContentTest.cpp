// The cargo bay as content: the map holds the station in the cargo room with its grid and
// object templates wired, its task is listed and in the mission deck, and every layout of its
// configuration has one crate and one goal on the grid and can be solved by the push rules.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ContentFile.h"
#include "engine/assets/ContentScenes.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "game/core/RoomSO.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskDecks.h"
#include "game/setup/GameSetup.h"
#include "game/stations/cargo/ArrangeCargo.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <set>
#include <utility>

using namespace Orvane::Interactable;
using namespace Orvane::Stations;
using Type = ArrangeCargoTemplateSO::ObjectType;

namespace {

// Breadth-first over crate positions: solved once a slide runs over the goal.
bool Solvable(engine::Vector2 size, const ArrangeCargoTemplateSO& layout) {
    // A layout with several crates or goals would leave just the last of each here, so the caller
    // also checks that there is one of each.
    engine::Vector2 crate, goal;
    std::set<std::pair<int, int>> blockers;
    for (const auto& o : layout.Objects) {
        if (o.Type == Type::Pusher) crate = o.Position;
        if (o.Type == Type::Goal) goal = o.Position;
        if (o.Type == Type::Blocker) blockers.insert({static_cast<int>(o.Position.x), static_cast<int>(o.Position.y)});
    }
    // Squares the crate has already been pushed from. Blockers never move, so the crate's resting
    // square is the whole state of the search.
    std::set<std::pair<int, int>> seen;
    std::deque<engine::Vector2> open{crate};
    const engine::Vector3 dirs[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    while (!open.empty()) {
        const engine::Vector2 at = open.front();
        open.pop_front();
        // A square can be queued by several slides but is expanded once. This is what ends the
        // search when crates slide back and forth between the same squares.
        if (!seen.insert({static_cast<int>(at.x), static_cast<int>(at.y)}).second) continue;
        // Answers for the crate at its current square, not at its start. The square it left reads
        // as empty, or as the goal if that lies there.
        const CargoGrid::OccupantAt occupant = [&](engine::Vector2 p) {
            if (p == at) return CargoGrid::Occupant::Pusher;
            if (blockers.count({static_cast<int>(p.x), static_cast<int>(p.y)})) return CargoGrid::Occupant::Blocker;
            return p == goal ? CargoGrid::Occupant::Goal : CargoGrid::Occupant::None;
        };
        for (const engine::Vector3& d : dirs) {
            if (!CargoGrid::CanPush(size, occupant, at, d)) continue;
            const engine::Vector2 to = CargoGrid::SlideDestination(size, occupant, at, d);
            // The destination alone would miss a goal that is slid over: in a free row of five
            // with the crate at 0 and the goal at 2, the slide ends at 4, and only the walk
            // through 1, 2, 3, 4 meets the goal.
            for (engine::Vector2 p = at; p != to;) {
                p = p + CargoGrid::StepOf(d);
                if (p == goal) return true;
            }
            open.push_back(to);
        }
    }
    // Every resting square reachable from the start has been tried in all four directions.
    return false;
}

} // namespace

class CargoContent : public testkit::WorldFixture {};

TEST_F(CargoContent, TheCargoRoomHoldsTheStationWiredListedDealtAndEveryLayoutSolvable) {
    // Without the variable there is no content to load, so the test is skipped rather than failed.
    const char* dir = std::getenv("ORVANE_CONTENT_DIR");
    if (!dir) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
    // Types and content root come before the scene, whose builder reads the map from a path
    // relative to that root.
    Orvane::Setup::RegisterGameTypes();
    engine::SetContentRoot(dir);
    engine::SceneRegistry::Register("tests/MoonCargo", [](engine::World&, engine::Scene&) {
        engine::BuildContentScene("scenes/MoonMap.scene.json");
    });
    engine::SceneManager::LoadScene("tests/MoonCargo");
    Frames(2);
    // Each error logged during the load or the two frames becomes a failure of its own, so one run
    // shows them all.
    for (const auto& e : log.Messages(engine::LogType::Error)) ADD_FAILURE() << e;

    auto* station = engine::FindObjectOfType<ArrangeCargoTaskComponent>(true);
    ASSERT_NE(station, nullptr);
    ASSERT_TRUE(station->RoomSO.IsAlive());
    EXPECT_EQ(station->RoomSO->name(), "Cargo");
    ASSERT_TRUE(station->Grid.IsAlive());
    const ArrangeCargoGrid& grid = *station->Grid;
    // Squares are stored as one flat list, so its length has to equal columns times rows for a
    // computed index to name a square.
    ASSERT_EQ(grid.Squares.size(), static_cast<size_t>(grid.MaxSize()));
    for (const auto& square : grid.Squares) {
        ASSERT_TRUE(square.IsAlive());
        EXPECT_TRUE(square->ObjectSpawnRoot.IsAlive() && square->ObjectTransformRoot.IsAlive());
    }
    for (Type type : {Type::Pusher, Type::Blocker, Type::Goal}) {
        engine::GameObject* prefab = station->GetPrefab(type);
        ASSERT_NE(prefab, nullptr) << static_cast<int>(type);
        EXPECT_NE(prefab->GetComponent<engine::net::NetworkObject>(), nullptr);
        EXPECT_NE(prefab->GetComponent<ArrangeCargoObject>(), nullptr);
    }
    auto* crate = station->GetPrefab(Type::Pusher)->GetComponent<ArrangeCargoPusherComponent>();
    ASSERT_NE(crate, nullptr);
    EXPECT_GT(crate->Speed, 0);
    // The count is checked first, since the loop below would pass on an empty list.
    ASSERT_EQ(crate->ExplodeComponents.size(), 4u);
    for (const auto& face : crate->ExplodeComponents) EXPECT_TRUE(face.IsAlive());
    EXPECT_GT(station->SpawnDelay, 0) << "without a rise the crate is made pushable at once";
    EXPECT_TRUE(station->ResetButtonTransform.IsAlive());

    auto* config = station->GetConfig();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->name(), "ArrangeCargo");
    ASSERT_FALSE(config->Templates.empty());
    for (const auto& layout : config->Templates) {
        ASSERT_TRUE(layout.IsAlive());
        SCOPED_TRACE(layout->name());
        int crates = 0, goals = 0;
        for (const auto& o : layout->Objects) {
            // Inside tests column and row separately, so a position past the end of a row is
            // caught too.
            EXPECT_TRUE(CargoGrid::Inside(grid.Size, o.Position)) << o.Position.x << "," << o.Position.y;
            crates += o.Type == Type::Pusher;
            goals += o.Type == Type::Goal;
        }
        // With exactly one crate and one goal, the positions the search below picks are the
        // layout's only ones.
        EXPECT_EQ(crates, 1);
        EXPECT_EQ(goals, 1);
        EXPECT_TRUE(Solvable(grid.Size, *layout));
    }

    auto* manifest = engine::AssetDatabase::Load<TaskManifestSO>("tasks/TaskManifest.json");
    ASSERT_NE(manifest, nullptr);
    EXPECT_NE(manifest->GetIndex(config), TaskManifestSO::NotListed);
    auto* deck = engine::AssetDatabase::Load<TaskDeckSO>("tasks/MissionDeck.json");
    ASSERT_NE(deck, nullptr);
    // Compares the asset itself, not its name: the deck entry must resolve to the very config the
    // station holds.
    EXPECT_TRUE(std::any_of(deck->Entries.begin(), deck->Entries.end(),
                            [&](const auto& e) { return e.Task.Get() == config; }));
}
