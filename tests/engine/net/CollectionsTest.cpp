// Fixed-capacity collections: as properties, as values, nested in structs, at capacity.
#include "tests/support/NetCluster.h"
#include "tests/support/NetTestObjects.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::net;
using namespace testkit;
using testkit::NetCluster;

namespace {

// A task record with player and object lists inside, as the scheduler keeps them.
struct TaskProgress {
    std::uint16_t TaskId = 0;
    NetworkLinkedList<PlayerRef, 16> AssignedPlayers;
    NetworkLinkedList<NetworkId, 16> AssignedInteractables;
    // Member pointers let generic code walk the record field by field. A new member has to be
    // listed here as well to be part of that walk.
    static constexpr auto NetworkFields() {
        return std::tuple{&TaskProgress::TaskId, &TaskProgress::AssignedPlayers, &TaskProgress::AssignedInteractables};
    }
};

// Holds each kind of collection as a property, including a list whose elements contain lists
// themselves.
class Lists : public NetworkBehaviour {
    ENGINE_COMPONENT(Lists)

public:
    NetworkLinkedList<std::uint16_t, 4> Tags{this, "Tags", &Lists::OnTags};
    NetworkLinkedList<TaskProgress, 32> Tasks{this, "Tasks"};
    // One slot stays unused, so 17 slots are needed for 16 players.
    NetworkDictionary<PlayerRef, float, 17> SlipTimes{this, "SlipTimes"};
    NetworkArray<std::uint16_t, 8> Texels{this, "Texels"};
    // Each peer's copy has its own counter, so a test can tell how often the hook ran on that
    // peer.
    int tagHooks = 0;
    void OnTags() { ++tagHooks; }
};

} // namespace

TEST(NetCollections, ListsKeepOrderAndRefuseBeyondCapacity) {
    NetworkLinkedList<int, 3> list;
    list.Add(1);
    list.Add(2);
    list.Add(3);
    // The message is checked along with the type, which EXPECT_THROW alone cannot do. FAIL is
    // reached only if the add goes through.
    try {
        list.Add(4);
        FAIL() << "expected the list-full error";
    } catch (const InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "NetworkList is full");
    }
    // The refused add must leave the earlier elements as they were.
    EXPECT_EQ(list.ToVector(), (std::vector<int>{1, 2, 3}));
    // Remove takes a value, not an index, and reports whether it found one.
    EXPECT_TRUE(list.Remove(2));
    EXPECT_FALSE(list.Remove(2));
    EXPECT_EQ(list.ToVector(), (std::vector<int>{1, 3}));
    // The place freed by the removal can be used again, and the new element goes to the end.
    list.Add(5);
    EXPECT_EQ(list.ToVector(), (std::vector<int>{1, 3, 5}));
    // The count is 3, so the last valid index is 2.
    EXPECT_THROW(list.Get(3), ArgumentOutOfRangeException);
    std::vector<int> iterated;
    for (int v : list) iterated.push_back(v);
    EXPECT_EQ(iterated, (std::vector<int>{1, 3, 5}));

    // ToVector returns a std::vector<bool> here, whose elements are packed proxies and not real
    // bools, so this type gets its own check.
    NetworkLinkedList<bool, 4> flags;
    flags.Add(true);
    flags.Add(false);
    flags.Add(true);
    EXPECT_EQ(flags.ToVector(), (std::vector<bool>{true, false, true}));
}

TEST(NetCollections, DictionaryHoldsOneLessThanItsSlots) {
    NetworkDictionary<std::uint16_t, std::uint16_t, 4> d;
    EXPECT_EQ(d.Capacity(), 3);
    EXPECT_TRUE(d.Add(10, 1));
    EXPECT_FALSE(d.Add(10, 2)) << "a present key is not added again";
    EXPECT_TRUE(d.Add(11, 2));
    EXPECT_TRUE(d.Add(12, 3));
    // At three entries the dictionary is full. Add reports this by returning false, while Set
    // throws because it has no result to report it with.
    EXPECT_FALSE(d.Add(13, 4));
    EXPECT_THROW(d.Set(13, 4), InvalidOperationException);
    // Replacing the value of a present key needs no new slot, so it works even when full.
    d.Set(11, 20);
    EXPECT_EQ(d.Get(11), 20);
    EXPECT_THROW(d.Get(99), KeyNotFoundException);
    EXPECT_TRUE(d.Remove(10));
    // Entries were 10, 11, 12; without 10, the first is 11.
    EXPECT_EQ(d.EntryAt(0).first, 11) << "removal keeps the order of the rest";
    EXPECT_EQ(d.Count(), 2);
    std::uint16_t v = 0;
    // A missing key is an ordinary result for TryGet, while Get throws.
    EXPECT_FALSE(d.TryGet(10, v));
}

TEST(NetCollections, ArraysCheckTheirBounds) {
    NetworkArray<std::uint16_t, 2> a;
    a.Set(1, 7);
    EXPECT_EQ(a[1], 7);
    EXPECT_THROW(a.Get(2), IndexOutOfRangeException);
    // Indices are signed, so a negative one must be caught as well as one past the end.
    EXPECT_THROW(a.Set(-1, 0), IndexOutOfRangeException);
}

// A struct read from a property is a copy: a change lands only once written back.
TEST(NetCollections, PropertiesReplicateAndNestedListsTravelInsideRecords) {
    // Declared before the cluster and so destroyed after it: the prefab stays registered for as
    // long as any peer may hold a copy.
    ScopedPrefab prefab("test/Lists", [](GameObject& go) { go.AddComponent<Lists>(); });
    NetCluster c(2);
    ASSERT_TRUE(c.StartAll());
    NetworkObject* obj = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id()); });
    auto* l = obj->GetComponent<Lists>();
    c.In(0, [&] {
        l->Tags.Add(3);
        l->Tags.Add(4);
        TaskProgress t;
        t.TaskId = 12;
        t.AssignedPlayers.Add(PlayerRef::FromRaw(2));
        l->Tasks.Add(t);
        TaskProgress copy = l->Tasks[0];
        copy.AssignedInteractables.Add(NetworkId(77)); // not written back: lost
        // This second read starts from the stored record, which never received the 77. Player 1 is
        // added after player 2, and Set stores the result, so peer 1 must find the players in the
        // order 2, 1 and no interactables.
        TaskProgress edit = l->Tasks[0];
        edit.AssignedPlayers.Add(PlayerRef::FromRaw(1));
        l->Tasks.Set(0, edit);
        // Entry p holds p * 0.5, so key 4 reads 2.0 on the other peer.
        for (int p = 1; p <= 16; ++p) EXPECT_TRUE(l->SlipTimes.Add(PlayerRef::FromRaw(p), p * 0.5f));
        EXPECT_FALSE(l->SlipTimes.Add(PlayerRef::FromRaw(17), 1)) << "17 slots hold 16 entries";
        // 300 does not fit in one byte, so a loss of the element's upper byte would show; 7 is the
        // last index.
        l->Texels.Set(7, 300);
    });
    c.Step(2);
    auto* r = Find<Lists>(c.Runner(1), obj->Id());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Tags.ToVector(), (std::vector<std::uint16_t>{3, 4}));
    // Two adds before the next step reach the other peer as one change, so the hook runs once.
    EXPECT_EQ(r->tagHooks, 1);
    ASSERT_EQ(r->Tasks.Count(), 1);
    TaskProgress t = r->Tasks[0];
    EXPECT_EQ(t.TaskId, 12);
    EXPECT_EQ(t.AssignedPlayers.ToVector(), (std::vector<PlayerRef>{PlayerRef::FromRaw(2), PlayerRef::FromRaw(1)}));
    EXPECT_TRUE(t.AssignedInteractables.IsEmpty());
    EXPECT_EQ(r->SlipTimes.Count(), 16);
    EXPECT_FLOAT_EQ(r->SlipTimes.Get(PlayerRef::FromRaw(4)), 2.0f);
    EXPECT_EQ(r->Texels[7], 300);

    c.In(0, [&] {
        // 3, 4, 5, 6 fill the four places, so 7 is refused; removing 3 then leaves 4, 5, 6.
        l->Tags.Add(5);
        l->Tags.Add(6);
        EXPECT_THROW(l->Tags.Add(7), InvalidOperationException);
        EXPECT_TRUE(l->Tags.Remove(3));
    });
    // State travels once per interval of ticks each way.
    c.StepUntil([&] { return r->Tags.ToVector() != std::vector<std::uint16_t>{3, 4}; }, 60);
    // The wait ends at the first list that differs from 3, 4, so this also proves that the edits
    // arrive together and no partial state such as 3, 4, 5 is seen.
    EXPECT_EQ(r->Tags.ToVector(), (std::vector<std::uint16_t>{4, 5, 6}));
}
