// The ship's rooms in the map scene across two peers: environment changes and their undo
// with the blame they record, who may be blamed, the saturating sums and the four-entry
// lists, the doors' counted causes, the end of the mission's environment and the status
// readers.
#include "game/session/GameManager.h"
#include "game/ship/EnvironmentManager.h"
#include "game/ship/ModuleLinkComponent.h"
#include "game/ship/RoomEnvironmentReaderComponent.h"
#include "tests/game/ship/RoomPeers.h"

#include <gtest/gtest.h>


namespace {

using namespace room_test;

// Each name is looked up twice, by Room through the name of its RoomSO and by the manager through
// the RoomSO itself. Both must give the same pointer, so a second volume sharing a RoomSO could
// not hide behind the first.
TEST(RoomEnvironment, EveryShipRoomHasOneVolumeThatTheManagerFinds) {
    RoomPeers s;
    for (const char* name : {"Cockpit", "Kitchen", "Medical", "Cargo", "Quarters", "Botany", "Mechanical", "Engines"}) {
        RoomEnvironmentProcessor* room = s.Room(0, name);
        // Stops the whole test on a missing room, because the lambda below dereferences the
        // pointer. The assert inside that lambda would only leave the lambda.
        ASSERT_NE(room, nullptr) << name;
        s.In(0, [&] {
            auto* manager = Orvane::Interactable::EnvironmentManager::Instance();
            ASSERT_NE(manager, nullptr);
            EXPECT_EQ(manager->RoomForRoom(room->RoomSO.Get()), room) << name;
            EXPECT_NE(room->moduleLinkComponent.Get(), nullptr) << name << ": the door link registered when it spawned";
            EXPECT_TRUE(room->AreLevelsNormal()) << name;
        });
    }
    // The loop only proves that the eight names exist. A ninth room with another name would pass
    // it and show up here.
    EXPECT_EQ(s.In(0, [] { return Orvane::Interactable::EnvironmentManager::Instance()->Rooms().size(); }), 8u);
    // The apes spawn in the start room.
    EXPECT_EQ(s.CurrentRoom(0), "Cockpit");
    EXPECT_EQ(s.CurrentRoom(1), "Cockpit");
}

// Two peers lower the same sum, then one takes its part back. The trace for oxygen is 0, -10, -20,
// then -10 after the client's undo and 0 after the host's at the end.
TEST(RoomEnvironment, AnUndoRestoresTheSumAndTakesBackOnlyItsOwnBlame) {
    RoomPeers s;
    PlayerRef host = s.Player(0), client = s.Player(1);
    // Each effect holds the RoomSO of the peer it was built for, so it has to be activated and
    // deactivated inside that same peer's world.
    EnvironmentSideEffect fromClient = s.Effect(1, "Kitchen", SideEffectType::OxygenLower, 10);
    EnvironmentSideEffect fromHost = s.Effect(0, "Kitchen", SideEffectType::OxygenLower, 10);
    s.Send(1, [&] { fromClient.Activate(client); });
    s.Send(0, [&] { fromHost.Activate(host); });
    for (int i = 0; i < 2; ++i) {
        RoomEnvironmentProcessor* kitchen = s.Room(i, "Kitchen");
        s.In(i, [&] {
            EXPECT_EQ(kitchen->OxygenValue.Get(), -20) << "peer " << i;
            // Sorted on both sides because the test cares who is blamed, not in which order the
            // two changes reached the list.
            EXPECT_EQ(Sorted(s.List(kitchen->PlayersResponsibleForLowO2)), Sorted({host, client})) << "peer " << i;
        });
    }
    // Undoing a lowering raises the sum by 10. The check on the high-oxygen list below makes sure
    // this raise is not taken for a new change the client is to blame for.
    s.Send(1, [&] { fromClient.Deactivate(client); });
    for (int i = 0; i < 2; ++i) {
        RoomEnvironmentProcessor* kitchen = s.Room(i, "Kitchen");
        s.In(i, [&] {
            EXPECT_EQ(kitchen->OxygenValue.Get(), -10) << "peer " << i;
            EXPECT_EQ(s.List(kitchen->PlayersResponsibleForLowO2), (std::vector<PlayerRef>{host})) << "peer " << i;
            EXPECT_TRUE((s.List(kitchen->PlayersResponsibleForHighO2)).empty()) << "the undo records no blame";
        });
    }
    // The raising kinds mirror it.
    EnvironmentSideEffect heat = s.Effect(1, "Kitchen", SideEffectType::TemperatureRaise, 3);
    s.Send(1, [&] { heat.Activate(client); });
    RoomEnvironmentProcessor* kitchen = s.Room(0, "Kitchen");
    s.In(0, [&] {
        EXPECT_EQ(kitchen->TemperatureValue.Get(), 3);
        EXPECT_EQ(s.List(kitchen->PlayersResponsibleForHighTemperature), (std::vector<PlayerRef>{client}));
    });
    s.Send(1, [&] { heat.Deactivate(client); });
    // The host's 10 units of oxygen are still missing here. Without this undo the room would stay
    // at -10 and the AreLevelsNormal check below would fail.
    s.Send(0, [&] { fromHost.Deactivate(host); });
    s.In(0, [&] {
        EXPECT_EQ(kitchen->TemperatureValue.Get(), 0);
        EXPECT_TRUE((s.List(kitchen->PlayersResponsibleForHighTemperature)).empty());
        EXPECT_TRUE(kitchen->AreLevelsNormal());
    });
}

// The client sends the same request with five different blamed players. Naming somebody else drops
// the change as well as the blame, while the three values that stand for no real player let the
// change through and leave the list alone.
TEST(RoomEnvironment, ASenderMayBlameOnlyItselfAndOnlyPlayersAreBlamed) {
    RoomPeers s;
    struct Case {
        const char* what;
        PlayerRef blamed;
        int change;          // of the sum
        bool recorded;       // in the low-temperature list
    };
    PlayerRef host = s.Player(0), client = s.Player(1);
    // The cases share one room and are not reset between runs. The temperature goes 0, -2, -4, -6,
    // -8 and the list ends with a single entry, so it never fills up and hides a wrong count.
    const Case cases[] = {
        {"another player", host, 0, false},
        {"the sender", client, -2, true},
        {"nobody", PlayerRef::None(), -2, false},
        {"the master-client marker", PlayerRef::MasterClient(), -2, false},
        {"the invalid marker", PlayerRef::Invalid(), -2, false},
    };
    RoomEnvironmentProcessor* medical0 = s.Room(0, "Medical");
    RoomEnvironmentProcessor* medical1 = s.Room(1, "Medical");
    for (const Case& c : cases) {
        // Taken anew for each case, since the expected values are relative to what the earlier
        // cases left behind.
        auto [before, count] = s.In(0, [&] {
            return std::pair{int(medical0->TemperatureValue.Get()), medical0->PlayersResponsibleForLowTemperature.Count()};
        });
        // Sent from peer 1, which makes the client the sender that the blamed player is compared
        // with.
        s.Send(1, [&] { medical1->RPC_DecrementTemperature(2, c.blamed, false); });
        s.In(0, [&] {
            EXPECT_EQ(medical0->TemperatureValue.Get(), before + c.change) << c.what;
            EXPECT_EQ(medical0->PlayersResponsibleForLowTemperature.Count(), count + (c.recorded ? 1 : 0)) << c.what;
        });
    }
    // Only the first case is refused. The text names the client, the peer that sent the request,
    // and not the host it tried to blame.
    EXPECT_TRUE(s.c.log.Contains(engine::LogType::Warning, "RPC_DecrementTemperature from " + client.ToString() + " refused"));
}

TEST(RoomEnvironment, SumsSaturateAndAFullBlameListKeepsItsFirstFour) {
    struct Case {
        int start, delta, expected;
    };
    // The range is symmetric, from -32767 to 32767, so -32768 is never a result. For example 32760
    // + 10 = 32770 becomes 32767, and -32767 - 32768 = -65535 becomes -32767. The delta is wider
    // than the sum, so it may itself lie outside that range.
    for (const Case& c : {Case{0, 10, 10}, Case{-5, -10, -15}, Case{32760, 10, 32767}, Case{-32760, -10, -32767},
                          Case{32767, -32767, 0}, Case{-32767, -32768, -32767}})
        EXPECT_EQ(RoomEnvironmentProcessor::SaturatingAdd(static_cast<std::int16_t>(c.start), c.delta), c.expected)
            << c.start << " + " << c.delta;

    RoomPeers s;
    PlayerRef host = s.Player(0);
    RoomEnvironmentProcessor* cargo = s.Room(0, "Cargo");
    s.Send(0, [&] {
        // The same player five times: repeated blame is not merged, each change takes an entry
        // until the four are used up. The sum goes on to 5 * -10 = -50.
        for (int i = 0; i < 5; ++i) cargo->RPC_DecrementO2(10, host, false);
        // Two steps of 32000 make 64000, which would wrap to -1536 in 16 bits and turn a hot room
        // into a cold one. The emergency below is the same case with the sign reversed.
        cargo->RPC_IncrementTemperature(32000, PlayerRef::None(), false);
        cargo->RPC_IncrementTemperature(32000, PlayerRef::None(), false);
        cargo->RPC_DecrementEmergency(32000);
        cargo->RPC_DecrementEmergency(32000);
    });
    // Read on the client although the host made the changes, so the clamped sums and the full list
    // are also checked after replication.
    RoomEnvironmentProcessor* seen = s.Room(1, "Cargo");
    s.In(1, [&] {
        EXPECT_EQ(seen->OxygenValue.Get(), -50) << "the fifth change still applies";
        EXPECT_EQ(s.List(seen->PlayersResponsibleForLowO2), (std::vector<PlayerRef>{host, host, host, host}));
        EXPECT_EQ(seen->TemperatureValue.Get(), 32767) << "hot stays hot";
        EXPECT_EQ(seen->EmergencyValue.Get(), -32767);
    });
}

// Two effects close the same doors and are undone one at a time. The doors may open only after the
// second undo, on both peers.
TEST(RoomEnvironment, DoorsStayClosedUntilEveryCauseIsUndone) {
    RoomPeers s;
    EnvironmentSideEffect first = s.Effect(1, "Engines", SideEffectType::DoorsClosed, 10);
    EnvironmentSideEffect second = s.Effect(1, "Engines", SideEffectType::DoorsClosed, 10);
    EnvironmentSideEffect vents = s.Effect(1, "Engines", SideEffectType::VentsActive, 10);
    // Reads the state of the linked door module instead of the room's counter, which covers the
    // step from the count to the doors themselves.
    auto doorsClosed = [&](int i) {
        RoomEnvironmentProcessor* room = s.Room(i, "Engines");
        return s.In(i, [&] { return room->moduleLinkComponent->IsClosed.Get(); });
    };
    s.Send(1, [&] {
        first.Activate(PlayerRef::None());
        second.Activate(PlayerRef::None());
        vents.Activate(PlayerRef::None());
    });
    EXPECT_TRUE(doorsClosed(0));
    EXPECT_TRUE(doorsClosed(1));
    RoomEnvironmentProcessor* engines = s.Room(0, "Engines");
    s.In(0, [&] {
        EXPECT_EQ(engines->VentsActiveValue.Get(), 10) << "a room without vents only counts";
        EXPECT_TRUE(engines->AreLevelsNormal()) << "doors and vents do not count";
    });
    // The second effect still stands, so the count has not come back to zero.
    s.Send(1, [&] { first.Deactivate(PlayerRef::None()); });
    EXPECT_TRUE(doorsClosed(1)) << "one cause is left";
    s.Send(1, [&] { second.Deactivate(PlayerRef::None()); });
    EXPECT_FALSE(doorsClosed(0));
    EXPECT_FALSE(doorsClosed(1));
    // Temperature and oxygen were never touched in this test, so the smallest possible emergency
    // must be what makes the levels abnormal.
    s.Send(1, [&] { s.Room(1, "Engines")->RPC_DecrementEmergency(1); });
    EXPECT_FALSE(s.In(0, [&] { return engines->AreLevelsNormal(); })) << "an emergency alone is not normal";
}

// Gives the room non-zero values, ends the environment on both peers and then sends late changes.
// Temperature and oxygen are cleared and stay at zero, the emergency is frozen at its value, and
// the doors still answer.
TEST(RoomEnvironment, AfterTheMissionTheEnvironmentIgnoresChangesButDoorsStillMove) {
    RoomPeers s;
    RoomEnvironmentProcessor* botany = s.Room(0, "Botany");
    // All three start away from zero, so a zero afterwards shows that the value was cleared and
    // not merely unused.
    s.Send(0, [&] {
        botany->RPC_IncrementTemperature(1, PlayerRef::None(), false);
        botany->RPC_DecrementO2(4, PlayerRef::None(), false);
        botany->RPC_DecrementEmergency(3);
    });
    for (int i = 0; i < 2; ++i)
        s.In(i, [] { Orvane::Interactable::EnvironmentManager::Instance()->EndAllEnvironmentalEffects(); });
    // Lets the cleared values reach both peers before the client sends anything.
    s.c.Step(4);
    s.Send(1, [&] {
        RoomEnvironmentProcessor* room = s.Room(1, "Botany");
        // The temperature is already back at 0, so applying this late undo would leave the room at
        // -1.
        room->RPC_DecrementTemperature(1, PlayerRef::None(), true); // the fire's undo
        // If applied, this would move the emergency from -3 to -8.
        room->RPC_DecrementEmergency(5);
        room->RPC_DoorsClosed(1, false);
    });
    for (int i = 0; i < 2; ++i) {
        RoomEnvironmentProcessor* room = s.Room(i, "Botany");
        s.In(i, [&] {
            EXPECT_TRUE(room->isEnvironmentalEffectsDisabled);
            EXPECT_EQ(room->TemperatureValue.Get(), 0) << "peer " << i;
            EXPECT_EQ(room->OxygenValue.Get(), 0) << "peer " << i;
            EXPECT_EQ(room->EmergencyValue.Get(), -3) << "an emergency applied before the end keeps its value";
            EXPECT_EQ(room->DoorsClosedValue.Get(), 1);
        });
    }
}

// The reader sits on the client while the host makes the changes, so it works from replicated
// values only.
TEST(RoomEnvironment, ReadersReactToChangesOnlyOnceTheCrewHasTheirResearch) {
    RoomPeers s;
    struct Counts {
        int normal = 0, issue = 0;
    } counts;
    auto* reader = s.In(1, [&] {
        auto* go = engine::GameObject::Create("Siren");
        // Kept inactive until the room and both listeners are set. Switched on earlier, the reader
        // would start without a room and its first event would go unheard.
        go->SetActive(false);
        auto* r = go->AddComponent<Orvane::Map::RoomEnvironmentReaderComponent>();
        r->processor = s.Room(1, "Quarters");
        r->OnRoomIsNormal.AddListener(engine::Unowned([&counts] { ++counts.normal; }));
        r->OnRoomHasIssue.AddListener(engine::Unowned([&counts] { ++counts.issue; }));
        go->SetActive(true);
        return r;
    });
    EXPECT_EQ(counts.normal, 1) << "once at creation";
    // This emergency of -2 stays in place until the increment at the end, through the research
    // purchase in between.
    s.Send(0, [&] { s.Room(0, "Quarters")->RPC_DecrementEmergency(2); });
    s.c.Step(3);
    EXPECT_EQ(counts.issue, 0) << "sirens need their research";
    EXPECT_TRUE(reader->roomIsNormal);

    s.Send(0, [&] {
        // The progress is networked as one value, so the test changes a copy and assigns the whole
        // of it back.
        auto research = s.Manager(0)->NetworkedResearchProgressData.Get();
        research.shipWideSirensPurchased = 1;
        s.Manager(0)->NetworkedResearchProgressData = research;
    });
    // The room has not changed since the emergency began. Buying the research is enough for the
    // reader to report the issue that already stood.
    EXPECT_EQ(counts.issue, 1);
    s.c.Step(3);
    EXPECT_EQ(counts.issue, 1) << "events fire only on a change";
    // -2 + 2 = 0 makes the room normal again, which adds a second event to the one from creation.
    s.Send(0, [&] { s.Room(0, "Quarters")->RPC_IncrementEmergency(2); });
    EXPECT_EQ(counts.normal, 2);
    EXPECT_TRUE(reader->roomIsNormal);
}

} // namespace
