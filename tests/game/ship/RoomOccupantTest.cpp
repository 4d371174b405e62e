// An ape in the ship's rooms: its own client reports the room it stands in to its vitals every
// tick, and keeps the local player's current room as it walks from room to room.
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "tests/game/ship/RoomPeers.h"

#include <gtest/gtest.h>


namespace {

using namespace room_test;

::Player::PlayerController* Ape(RoomPeers& s, int i) {
    return s.In(i, [] { return ::Player::PlayerController::Local(); });
}

TEST(RoomEnvironment, TheApesVitalsHearTheRoomItStandsInAndItsCurrentRoomFollows) {
    RoomPeers s;
    PlayerRef client = s.Player(1);
    // The recorder hears the rooms in place of the ape's own vitals, switched off here.
    RecordingVitals* vitals = s.In(1, [&] {
        Ape(s, 1)->VitalsController->SetEnabled(false);
        return Ape(s, 1)->gameObject()->AddComponent<RecordingVitals>();
    });
    // Peer 0's copy of the client's ape is not simulated there: it hears nothing.
    RecordingVitals* copyVitals = s.In(0, [&] {
        auto* copy = PlayerSystem::Instance()->GetPlayer(client);
        copy->VitalsController->SetEnabled(false);
        return copy->gameObject()->AddComponent<RecordingVitals>();
    });

    EnvironmentSideEffect cold = s.Effect(1, "Mechanical", SideEffectType::TemperatureLower, 10);
    s.Send(1, [&] {
        cold.Activate(client);
        s.Room(1, "Mechanical")->RPC_IncrementTemperature(1, PlayerRef::None(), false); // a fire
        s.Room(1, "Mechanical")->RPC_IncrementO2(5, PlayerRef::None(), false);
    });
    s.c.Step(4);
    EXPECT_TRUE((vitals->reports).empty()) << "the start room is normal";

    s.In(1, [&] { Ape(s, 1)->RPC_WarpTo({-9.25f, 0, 0}); });
    ASSERT_TRUE(s.c.StepUntil([&] { return s.CurrentRoom(1) == "Mechanical"; }, 120));
    EXPECT_EQ(s.CurrentRoom(0), "Cockpit") << "the host's own ape stayed";
    s.c.Step(2);
    vitals->reports.clear();
    s.c.Step(1);
    EXPECT_EQ(vitals->reports, (std::vector<Report>{{"LowTemperature", 9, {client}}, {"HighO2", 5, {}}}))
        << "temperature first, then oxygen, once a tick";
    EXPECT_TRUE((copyVitals->reports).empty());

    s.In(1, [&] { Ape(s, 1)->RPC_WarpTo({0, 0, 0}); });
    ASSERT_TRUE(s.c.StepUntil([&] { return s.CurrentRoom(1) == "Cockpit"; }, 120));
    vitals->reports.clear();
    s.c.Step(3);
    EXPECT_TRUE((vitals->reports).empty()) << "out of the mechanical room, nothing more";

    // On the wall between the cockpit and the mechanical room the ape stands in both: the mechanical room,
    // entered last, is the current room, and staying in the cockpit does not switch back.
    s.In(1, [&] { Ape(s, 1)->RPC_WarpTo({-4.5f, 0, 0}); });
    ASSERT_TRUE(s.c.StepUntil([&] { return s.CurrentRoom(1) == "Mechanical"; }, 120));
    s.c.Step(5);
    EXPECT_EQ(s.CurrentRoom(1), "Mechanical");
    vitals->reports.clear();
    s.c.Step(1);
    EXPECT_EQ(vitals->reports, (std::vector<Report>{{"LowTemperature", 9, {client}}, {"HighO2", 5, {}}}));
    // Stepping back into the cockpit alone leaves the mechanical room, which clears it; the cockpit fills the gap.
    s.In(1, [&] { Ape(s, 1)->RPC_WarpTo({-3.0f, 0, 0}); });
    ASSERT_TRUE(s.c.StepUntil([&] { return s.CurrentRoom(1) == "Cockpit"; }, 120));
}

} // namespace
