#include "tests/engine/net/NetTestObjects.h"
#include "tests/support/NetCluster.h"

#include <gtest/gtest.h>

using namespace nettest;
using testing_support::NetCluster;

TEST(NetSession, TwoPeersJoinAndReplicate) {
    ScopedPrefab prefab("test/Counter", [](GameObject& go) { go.AddComponent<Counter>(); });
    NetCluster c(2);
    ASSERT_TRUE(c.StartAll());
    EXPECT_EQ(c.Runner(0)->ActivePlayers().size(), 2u);
    EXPECT_EQ(c.Runner(1)->ActivePlayers().size(), 2u);
    EXPECT_TRUE(c.Runner(0)->IsSharedModeMasterClient());
    EXPECT_FALSE(c.Runner(1)->IsSharedModeMasterClient());

    NetworkObject* obj = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id()); });
    ASSERT_NE(obj, nullptr);
    NetworkId id = obj->Id();
    c.Step(2);
    Counter* remote = Find<Counter>(c.Runner(1), id);
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->Value.Get(), 5);
    EXPECT_EQ(remote->spawned, 1);

    c.In(0, [&] { obj->GetComponent<Counter>()->Value = 9; });
    c.Step(2);
    EXPECT_EQ(remote->Value.Get(), 9);
    EXPECT_EQ(remote->seenValues, std::vector<int>{9});
    EXPECT_EQ(obj->GetComponent<Counter>()->seenValues, std::vector<int>{9});
}
