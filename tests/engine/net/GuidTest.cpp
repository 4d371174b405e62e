// GUIDs on the network: four words in the GUID's byte order, as a networked property (with an
// authored start value) and as an RPC argument.
#include "engine/core/FieldJson.h"
#include "engine/net/NetworkedFields.h"
#include "tests/support/NetCluster.h"
#include "tests/support/NetTestObjects.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::net;
using namespace testkit;
using testkit::NetCluster;

namespace {

// Each byte of this GUID repeats one digit, from 00 up to ff, so a byte or word that lands in the
// wrong place is easy to spot in the expected values.
const Guid kFirst = Guid::Parse("00112233-4455-6677-8899-aabbccddeeff");
// Differs from kFirst in each of its four words, so a partly copied GUID cannot compare equal to
// it.
const Guid kSecond = Guid::Parse("f0e1d2c3-b4a5-9687-7869-5a4b3c2d1e0f");

class Handler : public NetworkBehaviour {
    ENGINE_COMPONENT(Handler)

public:
    Networked<Guid> Id{this, "Id"};
    Networked<PlayerRef> Follower{this, "Follower"};
    std::vector<Guid> asked;
    // Runs on the state authority, so a call from another peer fills the authority's list and not
    // the caller's.
    Rpc<Guid> Ask{this, "Ask", RpcSources::Anyone("a test handler that only records the value"), RpcTargets::StateAuthority,
                  [this](Guid expected, RpcInfo) { asked.push_back(expected); }};
    // Hands over Id but not Follower, so the JSON test below reads and writes Id alone.
    void Reflect(FieldVisitor& v) override { v("Id", Id); }
};

} // namespace

TEST(NetGuid, FourWordsInByteOrder) {
    EXPECT_EQ(WordsOf<Guid>, 4);
    std::uint32_t words[4] = {};
    NetworkWords<Guid>::Write(words, kFirst);
    // The first GUID byte is the lowest byte of the word: 00 11 22 33 becomes 0x33221100.
    EXPECT_EQ(words[0], 0x33221100u);
    EXPECT_EQ(words[1], 0x77665544u);
    EXPECT_EQ(words[2], 0xbbaa9988u);
    EXPECT_EQ(words[3], 0xffeeddccu);
    Guid back;
    NetworkWords<Guid>::Read(words, back);
    EXPECT_EQ(back, kFirst);
}

class NetGuidWorld : public testkit::WorldFixture {};

TEST_F(NetGuidWorld, AuthoredAsTextAndBadTextIsRefused) {
    auto* h = GameObject::Create("Handler")->AddComponent<Handler>();
    ReadContext ctx("Handler.prefab.json");
    // Braces and upper case are accepted on reading. The component is not spawned, so the text
    // sets the authored start value and not a networked one.
    EXPECT_TRUE(FieldsFromJson(ReflectedOf(*h), {{"Id", "{F0E1D2C3-B4A5-9687-7869-5A4B3C2D1E0F}"}}, ctx));
    EXPECT_EQ(h->Id.Default(), kSecond);
    EXPECT_FALSE(FieldsFromJson(ReflectedOf(*h), {{"Id", "not a guid"}}, ctx));
    EXPECT_EQ(h->Id.Default(), kSecond) << "a bad text leaves the value";
    EXPECT_TRUE(log.Contains(LogType::Error, "Handler.prefab.json: Id: expected a GUID text"));
    WriteContext out;
    // Written back in lower case without braces, whatever form was read.
    EXPECT_EQ(FieldsToJson(ReflectedOf(*h), out)["Id"], "f0e1d2c3-b4a5-9687-7869-5a4b3c2d1e0f");
}

TEST(NetGuid, PropertyAndRpcArgumentCrossPeers) {
    // The start value is set while the prefab is built, before any spawn, so kFirst reaches the
    // other peer without a networked write.
    ScopedPrefab prefab("test/GuidHandler", [](GameObject& go) { go.AddComponent<Handler>()->Id.SetDefault(kFirst); });
    NetCluster c(2);
    ASSERT_TRUE(c.StartAll());
    // Only the id is shared between peers: each runner holds its own copy of the object, looked up
    // with Find.
    NetworkId id = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id())->Id(); });
    ASSERT_TRUE(c.StepUntil([&] { return Find<Handler>(c.Runner(1), id) != nullptr; }, 600));
    EXPECT_EQ(Find<Handler>(c.Runner(1), id)->Id.Get(), kFirst) << "the spawn value";

    // The word next to it keeps its own value: the GUID takes exactly its four words.
    c.In(0, [&] {
        Handler* h = Find<Handler>(c.Runner(0), id);
        h->Id = kSecond;
        h->Follower = PlayerRef::FromRaw(2);
    });
    ASSERT_TRUE(c.StepUntil([&] { return Find<Handler>(c.Runner(1), id)->Id.Get() == kSecond; }, 600));
    EXPECT_EQ(Find<Handler>(c.Runner(1), id)->Follower.Get(), PlayerRef::FromRaw(2));

    // Peer 1 does not hold the state authority, so the argument has to cross to peer 0, whose copy
    // records it.
    c.In(1, [&] { Find<Handler>(c.Runner(1), id)->Ask(kFirst); });
    ASSERT_TRUE(c.StepUntil([&] { return !Find<Handler>(c.Runner(0), id)->asked.empty(); }, 600));
    EXPECT_EQ(Find<Handler>(c.Runner(0), id)->asked, std::vector<Guid>{kFirst});
}
