// What the hands and the usable items report to the mission's statistics on the master
// client: an item dropped or thrown (the ball counted), a banana eaten, a needless hammer blow
// on each ape hit; every peer reads the master's counts.
#include "tests/game/interactable/ItemsFixture.h"

#include <functional>
#include <optional>

using namespace items_test;
using Orvane::Accolades::NetworkPlayerStatsSystem;
using Info = NetworkPlayerStatsSystem::PlayerStatsInfo;

namespace {

// The base class has brought up the session and the apes by the time `stats` is initialised, so
// the statistics object can be spawned right here, by the master.
struct Counted : Ship {
    NetworkId stats = Spawn(0, missionStats);

    // Peer `viewer`'s copy of `owner`'s counts; nullopt while it has no entry.
    std::optional<Info> CountsOf(int viewer, int owner) {
        return c.In(viewer, [&]() -> std::optional<Info> {
            Info info;
            auto* system = At<NetworkPlayerStatsSystem>(viewer, stats);
            // A player without an entry is reported apart from one whose counts are zero; the
            // tests rely on this to tell "nothing recorded" from "recorded, nothing counted".
            if (!system || !system->PlayerStatsInfos.TryGet(Player(owner), info)) return std::nullopt;
            return info;
        });
    }
    // Waits until every peer sees `owner`'s entry satisfy `ok`.
    bool EverywhereCounts(int owner, const std::function<bool(const Info&)>& ok) {
        return c.StepUntil([&] {
            for (int i = 0; i < c.Count(); ++i) {
                auto info = CountsOf(i, owner);
                // A missing entry counts as not yet satisfied, so waiting for a zero count also
                // waits for the entry itself.
                if (!info || !ok(*info)) return false;
            }
            return true;
        });
    }
};

} // namespace

// Both players drop with the same arguments, so only the kind of item can make the difference
// between a count of one and a count of zero.
TEST(ItemStatistics, ThrowingTheBallCountsForTheThrowerAndAnyOtherDropOnlyOpensTheEntry) {
    Counted s;
    const NetworkId ball = s.Spawn(0, s.parcel);
    const NetworkId hammer = s.Spawn(0, s.hammer);
    s.PickUp(1, ball);
    s.PickUp(2, hammer);
    EXPECT_FALSE(s.CountsOf(0, 1).has_value()) << "a grab counts nothing in the mission's table";

    s.c.In(1, [&] { s.At<P::Pickupable>(1, ball)->Drop(nullptr, true, false, 1.0f); });
    s.c.In(2, [&] { s.At<P::Pickupable>(2, hammer)->Drop(nullptr, true, false, 1.0f); });
    ASSERT_TRUE(s.EverywhereCounts(1, [](const Info& i) { return i.BallsThrown == 1; })) << "the thrower's ball";
    ASSERT_TRUE(s.EverywhereCounts(2, [](const Info& i) { return i.BallsThrown == 0; })) << "an entry, nothing counted";
    // Leaves time for a stray entry to turn up before its absence is checked.
    s.c.Step(10);
    EXPECT_FALSE(s.CountsOf(0, 0).has_value()) << "the master dropped nothing";

    // Thrown a second time after picking it up again: one more.
    s.PickUp(1, ball);
    s.c.In(1, [&] { s.At<P::Pickupable>(1, ball)->Drop(nullptr, true, false, 1.0f); });
    ASSERT_TRUE(s.EverywhereCounts(1, [](const Info& i) { return i.BallsThrown == 2; }));
}

TEST(ItemStatistics, ABananaEatenCountsForItsEater) {
    Counted s;
    const NetworkId banana = s.Spawn(0, s.banana);
    s.PickUp(2, banana);
    s.c.In(2, [&] { s.At<Orvane::Interactable::BananaPickupable>(2, banana)->OnUseStart(s.Hands(2)); });
    ASSERT_TRUE(s.EverywhereCounts(2, [](const Info& i) { return i.BananasEaten == 1; }));
    EXPECT_FALSE(s.CountsOf(0, 1).has_value());
}

TEST(ItemStatistics, AHammerSwingWithNoTaskForItCountsANeedlessBlowPerApeHit) {
    Counted s;
    const NetworkId hammer = s.Spawn(0, s.hammer);
    s.PickUp(1, hammer);
    s.c.In(1, [&] { s.At<Orvane::Interactable::ReflexHammerComponent>(1, hammer)->OnUseStart(s.Hands(1)); });
    // The hit zone covers all three apes, and the swinger is not counted: 3 - 1 = 2.
    ASSERT_TRUE(s.EverywhereCounts(1, [](const Info& i) { return i.UnnecessaryBonks == 2; })) << "both other apes";
    // The blow count must not grow while the swing goes on, so it is read again later.
    s.c.Step(30);
    EXPECT_EQ(s.CountsOf(0, 1)->UnnecessaryBonks, 2) << "each ape once per swing";
    EXPECT_FALSE(s.CountsOf(0, 0).has_value()) << "being hit counts nothing";
}

// The same swing as above, but with a hammer task open and assigned to the swinger.
TEST(ItemStatistics, AHammerBlowThatServesAnOpenTaskCountsNothing) {
    Counted s;
    const NetworkId station = s.Spawn(0, s.reachStation);
    s.c.In(0, [&] {
        std::vector<TaskSystem::Station*> pool{s.At<Orvane::Interactable::PlayerInteractTaskComponent>(0, station)};
        std::uint16_t task = TaskSystem::Instance()->CreateNewTask(s.Here().reach, 60, pool).TaskId;
        TaskSystem::Instance()->AssignPlayerToTask(task, s.Player(1));
    });
    // Changes peer 0's copy of the content only, since `Here()` picks the copy of the current
    // world.
    s.c.In(0, [&] { s.Here().hammer->AssociatedTasks = {s.Here().reach}; });
    s.c.Step(5);
    const NetworkId hammer = s.Spawn(0, s.hammer);
    s.PickUp(1, hammer);
    s.c.In(1, [&] { s.At<Orvane::Interactable::ReflexHammerComponent>(1, hammer)->OnUseStart(s.Hands(1)); });
    // Proves that both blows landed; without it, a count of zero could just as well mean that
    // nothing was hit.
    ASSERT_TRUE(s.c.StepUntil([&] { return s.At<Orvane::Interactable::ReflexHammerComponent>(0, hammer)->TimesBonked.Get() == 2; }));
    s.c.Step(30);
    auto counts = s.CountsOf(0, 1);
    ASSERT_TRUE(counts.has_value()) << "the blows opened the swinger's entry";
    EXPECT_EQ(counts->UnnecessaryBonks, 0);
}
