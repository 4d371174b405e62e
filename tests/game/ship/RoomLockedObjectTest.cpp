// Objects that follow whether a room is open, on a client, from the master's research.
#include "engine/assets/AssetDatabase.h"
#include "game/core/RoomSO.h"
#include "game/mission/InteractablesManager.h"
#include "game/player/PlayerSystem.h"
#include "game/ship/RoomLockedConditionalObject.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

using namespace Orvane;
using namespace Orvane::Session;
using Ship::RoomLockedConditionalObject;

namespace {

struct Locked {
    RoomLockedConditionalObject* object = nullptr;
    engine::GameObject *open = nullptr, *closed = nullptr;
    // Both objects have to agree with the asked state. If both are hidden, Shows(true) and
    // Shows(false) are both false, so a half-switched look never counts as either.
    bool Shows(bool roomOpen) const { return open->activeSelf() == roomOpen && closed->activeSelf() == !roomOpen; }
};

TEST(RoomLockedConditionalObject, FollowsTheCrewsRoomUnlocksOnEveryPeer) {
    session_test::Peers m(2);
    ASSERT_TRUE(m.HostAndJoin(2));
    m.c.Step(5);
    // The map's own kitchen hatch: a fresh crew's research has not opened the kitchen.
    auto mapHatchOpen = [&](int i) {
        // The argument true makes the search include inactive objects, so the hatch is found even
        // while it is hidden.
        return m.In(i, [] {
            auto* hatch = engine::FindObjectOfType<RoomLockedConditionalObject>(true);
            if (!hatch || !hatch->room.IsAlive()) {
                // The lambda has to return a bool, so the failure is recorded without a fatal
                // assertion and false is returned before the missing room or lists are touched.
                ADD_FAILURE() << "the map has no room-locked hatch";
                return false;
            }
            EXPECT_EQ(hatch->room->name(), "Kitchen");
            bool open = hatch->enableIfRoomEnabled.at(0)->activeSelf();
            EXPECT_NE(open, hatch->disableIfRoomEnabled.at(0)->activeSelf()) << "one look at a time";
            return open;
        });
    };
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(mapHatchOpen(i)) << i;

    // Sized before the loop, so the references and pointers into it stay valid while each peer
    // fills its own entry.
    std::vector<Locked> locked(2);
    for (int i = 0; i < 2; ++i)
        m.In(i, [&] {
            auto* cockpit = engine::AssetDatabase::Load<Map::RoomSO>("rooms/Cockpit.room.json");
            auto* kitchen = engine::AssetDatabase::Load<Map::RoomSO>("rooms/Kitchen.room.json");
            Interactable::InteractablesManager::Instance()->roomUnlockOrder = {cockpit, kitchen};
            Locked& l = locked[static_cast<size_t>(i)];
            auto* go = engine::GameObject::Create("Door");
            l.open = engine::GameObject::Create("Open");
            l.closed = engine::GameObject::Create("Closed");
            l.object = go->AddComponent<RoomLockedConditionalObject>();
            // The fields are filled after the component is added, and the steps that follow give
            // it time to apply them. Open is not hidden here, so Shows(false) holds only once the
            // component has done that.
            l.object->room = kitchen;
            l.object->enableIfRoomEnabled = {l.open};
            l.object->disableIfRoomEnabled = {l.closed};
        });
    m.c.Step(2);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(m.In(i, [&] { return locked[static_cast<size_t>(i)].Shows(false); })) << i;

    // Something other than a room changes: nothing is refreshed (a hand-set look stays).
    m.In(1, [&] { locked[1].closed->SetActive(false); });
    m.In(0, [&] {
        auto* progress = PlayerProgressSystem::Instance();
        // The whole record is read, changed and written back, so the other research stays as it
        // was. RefreshResearchProgress then makes the session take up the new values.
        auto research = progress->GetResearchProgress();
        research.engineSpeedPurchased = 2;
        progress->SetResearchProgress(research);
        m.Manager(0)->RefreshResearchProgress();
    });
    // The change must have reached the client before the next check, otherwise Closed would still
    // be hidden simply because nothing had arrived.
    ASSERT_TRUE(m.c.StepUntil(
        [&] { return m.In(1, [] { return GameManager::Instance()->NetworkedResearchProgressData.Get().engineSpeedPurchased; }) == 2; },
        300));
    m.c.Step(2);
    EXPECT_FALSE(m.In(1, [&] { return locked[1].closed->activeSelf(); }));

    // The master opens the kitchen: every peer shows it open.
    m.In(0, [&] {
        auto* progress = PlayerProgressSystem::Instance();
        auto research = progress->GetResearchProgress();
        research.kitchenUnlocked = true;
        progress->SetResearchProgress(research);
        m.Manager(0)->RefreshResearchProgress();
    });
    // Closed is already hidden by hand on this peer, so it is Open being switched on that
    // completes the wait.
    ASSERT_TRUE(m.c.StepUntil([&] { return m.In(1, [&] { return locked[1].Shows(true); }); }, 300));
    EXPECT_TRUE(m.In(0, [&] { return locked[0].Shows(true); }));
    // The hatch that was shut at the start must now be open as well, which ties the map's own
    // object to the same unlock.
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(mapHatchOpen(i)) << i;
}

} // namespace
