// The registry of usable objects: which rooms are closed by research, which objects the
// scheduler may use for a new task, and lookups by class.
#include "engine/assets/Asset.h"
#include "game/core/RoomSO.h"
#include "game/session/GameManager.h"
#include "game/mission/InteractablesManager.h"
#include "tests/game/mission/TaskTestKit.h"

#include <gtest/gtest.h>

using Orvane::Core::IInteractable;
using Orvane::Map::RoomSO;

namespace {

using tasktest::Sched;

// Checks on a single peer how the registry tells closed rooms from open ones and picks objects for
// new tasks. The first test writes research flags through GameManager and compares the closed
// rooms with the unlock orders. The second puts four stations into different states and compares
// the general list, the list for one room and the lookup by class.
TEST(InteractablesRegistry, ClosedRoomsFollowTheUnlockedCountAndTheResearchedFloors) {
    Sched s(1);
    s.In(0, [&] {
        auto* registry = s.Registry(0);
        std::vector<RoomSO*> rooms, floors;
        for (int i = 0; i < 4; ++i) {
            rooms.push_back(engine::Asset::CreateInstance<RoomSO>());
            registry->roomUnlockOrder.emplace_back(rooms.back());
        }
        for (int i = 0; i < 3; ++i) {
            floors.push_back(engine::Asset::CreateInstance<RoomSO>());
            registry->floorUnlockOrder.emplace_back(floors.back());
        }
        auto* gm = Orvane::Session::GameManager::Instance();
        // With k flags set, the room at position i is closed while i is above k, and the floor at
        // position i while i is k or more. One flag leaves rooms 2 and 3 and floors 1 and 2
        // closed. Four flags reach past the last room, and the result is simply empty. Rooms come
        // before floors.
        struct Case {
            std::vector<bool> rooms; // kitchen, medical, cargo, quarters unlocked
            std::vector<RoomSO*> inactive;
        } cases[] = {
            {{false, false, false, false}, {rooms[1], rooms[2], rooms[3], floors[0], floors[1], floors[2]}},
            {{true, false, false, false}, {rooms[2], rooms[3], floors[1], floors[2]}},
            {{true, true, false, false}, {rooms[3], floors[2]}},
            {{true, true, true, false}, {}},
            {{true, true, true, true}, {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.inactive.size()));
            auto data = gm->NetworkedResearchProgressData.Get();
            data.kitchenUnlocked = c.rooms[0];
            data.medicalUnlocked = c.rooms[1];
            data.cargoUnlocked = c.rooms[2];
            data.quartersUnlocked = c.rooms[3];
            // The flags were changed in a copy; this assignment writes the whole record back to
            // the networked property.
            gm->NetworkedResearchProgressData = data;
            EXPECT_EQ(registry->GetInactiveRooms(), c.inactive);
        }
    });
}

TEST(InteractablesRegistry, ThePoolHoldsFreeObjectsInOpenRoomsAndLeavesOutOneThatFails) {
    Sched s(1);
    auto stations = s.Stations(4);
    s.In(0, [&] {
        auto* registry = s.Registry(0);
        auto* open = engine::Asset::CreateInstance<RoomSO>();
        auto* closed = engine::Asset::CreateInstance<RoomSO>();
        // Nothing is researched here, so only the first room in the order is open.
        registry->roomUnlockOrder = {open, closed};
        stations[0]->room = open;
        stations[1]->room = closed;
        stations[2]->TaskId = 7; // busy
        stations[3]->broken = true;
        registry->CollectInteractables();
        EXPECT_EQ(registry->AllInteractables().size(), 4u);
        EXPECT_EQ(registry->CreateInteractablesList(), std::vector<IInteractable*>{stations[0]});
        // The station that throws is logged and skipped, and the others are still listed.
        EXPECT_TRUE(s.c.log.Contains(engine::LogType::Error, "Interactable Station is not eligible due to an error. Exception: no eligibility today"));
        stations[3]->broken = false;
        // Station 3 works again but was given no room here, so the room's list lacks it while the
        // general list below takes it.
        EXPECT_EQ(registry->CreateInteractablesForRoomList(open), std::vector<IInteractable*>{stations[0]});
        EXPECT_TRUE(registry->CreateInteractablesForRoomList(closed).empty()) << "a closed room's objects stay out";
        EXPECT_EQ(registry->FindInteractables<TestStation>().size(), 4u);
        stations[0]->researched = false;
        EXPECT_EQ(registry->CreateInteractablesList(), std::vector<IInteractable*>{stations[3]}) << "research has not opened the first";
        EXPECT_EQ(registry->CreateInteractablesForRoomList(open), std::vector<IInteractable*>{stations[0]}) << "the room variant does not ask";
        stations[0]->researched = true;
        registry->RemoveInteractable(stations[0]);
        EXPECT_EQ(registry->AllInteractables().size(), 3u);
        // Station 0 is removed, 1 is in the closed room and 2 is busy, which leaves station 3.
        EXPECT_TRUE(registry->CreateInteractablesList().size() == 1u) << "only the one that no longer throws";
    });
}

} // namespace
