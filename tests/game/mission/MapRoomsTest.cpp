// The ship map's rooms as research opens them: from the master's research record, which rooms
// are closed, which of the map's stations the deal can reach, and the look of the room-locked
// hatch. Everything here is the content's map, played through the session flow.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/core/IInteractable.h"
#include "game/core/RoomSO.h"
#include "game/mission/InteractablesManager.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Orvane;
using namespace Orvane::Session;
using Research::ResearchProgressData;

namespace {

const std::vector<std::string> kOrder = {"Cockpit", "Kitchen", "Medical", "Cargo", "Quarters", "Botany", "Mechanical", "Engines"};

std::vector<std::string> Names(const std::vector<Map::RoomSO*>& rooms) {
    std::vector<std::string> out;
    for (Map::RoomSO* r : rooms) out.push_back(r ? r->name() : std::string("(none)"));
    return out;
}

TEST(MapRooms, TheMastersResearchClosesTheRoomsBeyondItsCountAndTheDealReachesOnlyStationsInOpenRooms) {
    session_test::Peers p(1);
    ASSERT_TRUE(p.HostAndJoin(1));
    // The rooms of the stations the deal may take (a station in no room would show as "(none)").
    auto poolRooms = [&] {
        return p.In(0, [] {
            auto* registry = Interactable::InteractablesManager::Instance();
            registry->CollectInteractables();
            std::set<std::string> rooms;
            for (Core::IInteractable* i : registry->CreateInteractablesList()) {
                Map::RoomSO* room = i->InteractableRoom();
                rooms.insert(room ? room->name() : std::string("(none)"));
            }
            return rooms;
        });
    };
    auto hatchOpen = [&] {
        return p.In(0, [] {
            engine::Transform* hatch = engine::GameObject::Find("KitchenHatch")->transform();
            bool open = hatch->Find("KitchenHatchOpen")->gameObject()->activeSelf();
            bool closed = hatch->Find("KitchenHatchClosed")->gameObject()->activeSelf();
            EXPECT_NE(open, closed) << "the hatch shows exactly one look";
            return open;
        });
    };

    for (int opened = 0; opened <= ResearchProgressData::RoomCount; ++opened) {
        SCOPED_TRACE("rooms opened by research: " + std::to_string(opened));
        p.OpenRooms(0, opened);
        p.c.Step(2);
        const std::vector<std::string> open(kOrder.begin(), kOrder.begin() + opened + 1);
        const std::vector<std::string> closed(kOrder.begin() + opened + 1, kOrder.end());
        EXPECT_EQ(p.In(0, [] { return GameManager::Instance()->GetRoomsUnlocked(); }), opened + 1);
        EXPECT_EQ(p.In(0, [] { return Names(Interactable::InteractablesManager::Instance()->GetInactiveRooms()); }), closed);
        EXPECT_EQ(poolRooms(), std::set<std::string>(open.begin(), open.end()));
        EXPECT_EQ(hatchOpen(), opened >= 1);
    }
}

} // namespace
