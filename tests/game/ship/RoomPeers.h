/*
 * Starts a session with a chosen number of peers, waits until each has its ape, and lets a test
 * act on one peer and look at another. Rooms and the current room are looked up inside In, so the
 * answer belongs to the peer whose index is given. A test builds an effect on a named room,
 * activates it through Send, which steps the session afterwards, and then reads the outcome.
 * RecordingVitals, added to an ape, turns room notifications into Report entries that can be
 * compared as whole lists.
 */
#pragma once
// Two peers in a launched session on the content's map: its rooms by name, side effects on
// them as a task component of a peer holds one, and an ape's vitals that record what they hear.
#include "engine/core/World.h"
#include "game/core/IRoomOccupant.h"
#include "game/core/IRoomStatusListener.h"
#include "game/core/MissionInterfaces.h"
#include "game/ship/EnvironmentSideEffect.h"
#include "game/ship/RoomEnvironmentProcessor.h"
#include "tests/support/game/SessionPeers.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace engine::net {
// gtest finds PrintTo through the argument's namespace, so this has to be declared in engine::net
// beside PlayerRef and not in room_test.
inline void PrintTo(PlayerRef p, std::ostream* os) { *os << p.ToString(); }
} // namespace engine::net

namespace room_test {

using Orvane::Map::EnvironmentSideEffect;
using Orvane::Map::RoomEnvironmentProcessor;
using engine::net::PlayerRef;
using SideEffectType = EnvironmentSideEffect::SideEffectType;

// Works on a copy, so the caller's list keeps its order. Useful where the order of players is not
// part of what is expected.
inline std::vector<PlayerRef> Sorted(std::vector<PlayerRef> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// What an ape's vitals hear: one line per report.
struct Report {
    std::string kind;
    int units = 0;
    std::vector<PlayerRef> blamed;
    // Compares the blamed players in order too: the same two players listed the other way round
    // make a different report.
    bool operator==(const Report&) const = default;
    friend void PrintTo(const Report& r, std::ostream* os) {
        *os << r.kind << " " << r.units << " blaming";
        for (PlayerRef p : r.blamed) *os << " " << p.ToString();
    }
};

class RecordingVitals : public engine::Behaviour, public Orvane::Map::IRoomStatusListener {
    ENGINE_COMPONENT(RecordingVitals)
public:
    std::vector<Report> reports;
    void NotifyLowO2Environment(std::int16_t units, const Orvane::Map::RoomBlameList& blamed) override {
        add("LowO2", units, blamed);
    }
    void NotifyHighO2Environment(std::int16_t units, const Orvane::Map::RoomBlameList& blamed) override {
        add("HighO2", units, blamed);
    }
    void NotifyLowTemperatureEnvironment(std::int16_t units, const Orvane::Map::RoomBlameList& blamed) override {
        add("LowTemperature", units, blamed);
    }
    void NotifyHighTemperatureEnvironment(std::int16_t units, const Orvane::Map::RoomBlameList& blamed) override {
        add("HighTemperature", units, blamed);
    }
    // The room only uses the forms with a blame list.
    void NotifyLowO2Environment(std::int16_t) override { add("unexpected", 0, {}); }
    // A call to a form without blame still leaves an entry, so a test that expects an empty list
    // or exact reports fails instead of missing it.
    void NotifyHighO2Environment(std::int16_t) override { add("unexpected", 0, {}); }
    void NotifyLowTemperatureEnvironment(std::int16_t) override { add("unexpected", 0, {}); }
    void NotifyHighTemperatureEnvironment(std::int16_t) override { add("unexpected", 0, {}); }

private:
    void add(const char* kind, int units, const Orvane::Map::RoomBlameList& blamed) {
        // The blame list is turned into a vector of its own, so a report can be read after the
        // notification has returned.
        reports.push_back({kind, units, blamed.ToVector()});
    }
};

struct RoomPeers : session_test::Peers {
    explicit RoomPeers(int peers = 2) : Peers(peers) {
        EXPECT_TRUE(HostAndJoin(peers));
        // The wait ends only when one check finds an ape on every peer; the first peer without one
        // makes it false.
        EXPECT_TRUE(c.StepUntil([&] {
            for (int i = 0; i < peers; ++i)
                if (!HasApe(i)) return false;
            return true;
        }, 600));
        c.Step(3);
    }
    bool HasApe(int i) {
        return In(i, [] { return Orvane::Core::IMissionCrewMember::Local() != nullptr; });
    }
    PlayerRef Player(int i) { return Net(i)->LocalPlayer(); }
    RoomEnvironmentProcessor* Room(int i, const std::string& name) {
        return In(i, [&]() -> RoomEnvironmentProcessor* {
            // Rooms without a RoomSO are skipped before their name is read. If no name matches,
            // the result is null.
            for (auto* room : engine::FindObjectsOfType<RoomEnvironmentProcessor>())
                if (room->RoomSO && room->RoomSO->name() == name) return room;
            return nullptr;
        });
    }
    // A side effect on `room` as a task component of peer i holds it.
    EnvironmentSideEffect Effect(int i, const std::string& room, SideEffectType type, std::int16_t units) {
        EnvironmentSideEffect e;
        // The result of Room is dereferenced directly, so the name must be that of a room on the
        // map.
        e.AssociatedRoom = Room(i, room)->RoomSO.Get();
        e.sideEffectType = type;
        e.units = units;
        return e;
    }
    template <class F>
    void Send(int i, F&& f) {
        In(i, std::forward<F>(f));
        // The steps give requests time to travel between peers, so a test can check the result
        // straight after Send.
        c.Step(4);
    }
    std::vector<PlayerRef> List(const engine::net::NetworkLinkedList<PlayerRef, 4>& list) { return list.ToVector(); }
    std::string CurrentRoom(int i) {
        return In(i, [] {
            auto* room = Orvane::Core::LocalPlayerCurrentRoom();
            // Having no current room becomes the text "none", so tests can compare names without a
            // null check.
            return room ? room->name() : std::string("none");
        });
    }
};

} // namespace room_test
