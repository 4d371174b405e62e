// The cargo's spill across two peers: a dealt task shows the drawn number of its spots, the
// client clears them one use each, and clearing the last one completes the task even when
// fewer spots were drawn than its progress asks for; no spots at all complete it at once.
// The botany's bug nests across two peers: a dealt clearing task shows each nest and takes one
// emergency unit per nest from the room; the client clearing one lifts its unit on every peer,
// a second apply never stacks, a cleared nest cannot be used again, and the scheduler's
// completion clears the rest.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/player/PlayerController.h"
#include "game/stations/hazards/ClearIndividualItemTaskComponent.h"
#include "game/stations/hazards/ClearItemsTaskComponent.h"
#include "tests/game/stations/HazardPeers.h"

#include <gtest/gtest.h>

namespace {

using Orvane::Interactable::ClearIndividualItemTaskComponent;
using Orvane::Stations::ClearItemsItemComponent;
using Orvane::Stations::ClearItemsTaskComponent;
using Orvane::Stations::ClearItemsTaskSO;

struct BugPeers : hazard_test::HazardPeers {
    ClearIndividualItemTaskComponent* Nest(int i, int k) {
        return Find<ClearIndividualItemTaskComponent>(i, "BotanyBugs" + std::to_string(k));
    }
    int Emergency(int i) {
        return In(i, [&] { return static_cast<int>(Room(i, "Botany")->EmergencyValue.Get()); });
    }
    bool Shown(int i, int k) {
        return In(i, [&] { return Nest(i, k)->transform()->GetChild(0)->gameObject()->activeSelf(); });
    }
    std::uint16_t DealAll() {
        return In(0, [&] {
            std::vector<TaskSystem::Station*> pool{Nest(0, 1), Nest(0, 2), Nest(0, 3)};
            return TaskSystem::Instance()->CreateNewTask(Nest(0, 1)->TaskConfig.Get(), 600, pool).TaskId;
        });
    }
};

TEST(ClearItems, EachNestHoldsOneEmergencyUnitOnItsRoomUntilItIsCleared) {
    BugPeers s;
    ASSERT_TRUE(s.Nest(0, 1) && s.Nest(0, 2) && s.Nest(0, 3));
    EXPECT_FALSE(s.Shown(1, 1)) << "hidden until dealt";
    std::uint16_t task = s.DealAll();
    ASSERT_NE(task, 0);
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Emergency(1) == -3; }, 60));
    for (int k = 1; k <= 3; ++k) EXPECT_TRUE(s.Shown(1, k)) << k;
    EXPECT_FALSE(s.In(1, [&] { return s.Room(1, "Botany")->AreLevelsNormal(); }));

    // The client clears the first nest with one use.
    s.In(1, [&] { s.Nest(1, 1)->Interact(Orvane::Interactable::PlayerInteractController::Of(::Player::PlayerController::Local())); });
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Emergency(0) == -2 && s.Emergency(1) == -2; }, 120));
    EXPECT_TRUE(s.c.StepUntil([&] { return !s.Shown(0, 1); }, 30)) << "hidden on every peer";
    EXPECT_EQ(s.In(0, [&] { return s.Nest(0, 1)->GetValue(task); }), 1);
    EXPECT_TRUE(s.Task(task).IsActive()) << "two nests left";
    s.In(1, [&] {
        Orvane::Interactable::InteractFailureType failure;
        EXPECT_FALSE(s.Nest(1, 1)->CanInteract(Orvane::Interactable::PlayerInteractController::Of(::Player::PlayerController::Local()), failure));
    });

    // Applying a nest's unit again first takes the old one back.
    s.In(0, [&] { s.Nest(0, 2)->ApplyEmergencyChange(); });
    s.c.Step(5);
    EXPECT_EQ(s.Emergency(0), -2);

    s.In(0, [&] { TaskSystem::Instance()->CompleteTask(task); });
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Emergency(0) == 0 && s.Emergency(1) == 0; }, 60));
    EXPECT_TRUE(s.In(1, [&] { return s.Room(1, "Botany")->AreLevelsNormal(); }));
    for (int k = 1; k <= 3; ++k) EXPECT_FALSE(s.Shown(1, k)) << k;
}

struct SpillPeers : hazard_test::HazardPeers {
    ClearItemsTaskComponent* Station(int i) { return Find<ClearItemsTaskComponent>(i, "CargoSpill"); }
    ClearItemsItemComponent* Spot(int i, int k) { return Find<ClearItemsItemComponent>(i, "CargoSpillSpot" + std::to_string(k)); }
    std::vector<int> Showing(int i) {
        std::vector<int> out;
        for (int k = 1; k <= 5; ++k)
            if (In(i, [&] { return Spot(i, k)->transform()->GetChild(0)->gameObject()->activeSelf(); })) out.push_back(k);
        return out;
    }
    ClearItemsTaskSO* Config() { return In(0, [&] { return dynamic_cast<ClearItemsTaskSO*>(Station(0)->TaskConfig.Get()); }); }
};

TEST(ClearItems, ADealtSpillShowsItsDrawnSpotsAndClearingTheLastCompletesTheTask) {
    SpillPeers s;
    // The task asks for `progress` cleared spots; fewer drawn ones, all cleared, are enough.
    struct Case {
        int min, max, progress;
        size_t shown;
    } cases[] = {{2, 2, 3, 2}, {3, 3, 3, 3}, {7, 9, 5, 5}};
    for (const Case& k : cases) {
        s.In(0, [&] {
            s.Config()->MinItemsToClear = k.min;
            s.Config()->MaxItemsToClear = k.max;
            s.Config()->RequiredProgressPerTask = k.progress;
        });
        std::uint16_t task = s.Deal(s.Station(0));
        ASSERT_NE(task, 0);
        ASSERT_TRUE(s.c.StepUntil([&] { return s.Showing(1).size() == k.shown; }, 60)) << k.min << ".." << k.max;
        EXPECT_EQ(s.Showing(0), s.Showing(1)) << "the same spots on every peer";
        EXPECT_EQ(s.In(0, [&] { return s.Station(0)->activeItems.Count(); }), static_cast<int>(k.shown));

        // The client clears them one by one; the task ends with the last.
        std::vector<int> shown = s.Showing(1);
        for (size_t n = 0; n < shown.size(); ++n) {
            EXPECT_TRUE(s.Task(task).IsActive()) << n << " cleared";
            s.In(1, [&] { s.Spot(1, shown[n])->Interact(Orvane::Interactable::PlayerInteractController::Of(::Player::PlayerController::Local())); });
            ASSERT_TRUE(s.c.StepUntil([&] { return s.Showing(0).size() == shown.size() - n - 1; }, 120));
        }
        EXPECT_TRUE(s.c.StepUntil([&] { return s.Task(task).IsComplete(); }, 60)) << k.min << ".." << k.max;
        s.In(0, [&] { TaskSystem::Instance()->RemoveTask(task); });
        s.c.Step(5);
    }
}

TEST(ClearItems, AResetHidesEverySpotAndASpillWithNoSpotsCompletesAtOnce) {
    SpillPeers s;
    s.In(0, [&] { s.Config()->MinItemsToClear = s.Config()->MaxItemsToClear = 3; });
    s.Deal(s.Station(0));
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Showing(1).size() == 3u; }, 60));
    s.In(0, [&] { s.Station(0)->Reset(); });
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Showing(0).empty() && s.Showing(1).empty(); }, 60));

    s.In(0, [&] { s.Station(0)->candidateItems.clear(); });
    std::uint16_t task = s.Deal(s.Station(0));
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Task(task).IsComplete(); }, 60)) << "nothing to clear is not a failure";
}

} // namespace
