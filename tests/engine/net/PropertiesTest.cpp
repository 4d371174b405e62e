// Networked properties: layout in words, the before-spawn error, authority of writes,
// change hooks on every peer, authored defaults and replication control.
#include "engine/net/NetworkButtons.h"
#include "engine/net/NetworkRNG.h"
#include "tests/support/NetCluster.h"
#include "tests/support/NetTestObjects.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::net;
using namespace testkit;
using testkit::NetCluster;

namespace {

enum class Stun : std::uint8_t { None, Impulse, Sleep };

// NetworkFields lists the members that make up the networked form: two words for the vector and
// one for the buttons.
struct PlayerInput {
    Vector2 MoveDirection;
    NetworkButtons Actions;
    static constexpr auto NetworkFields() { return std::tuple{&PlayerInput::MoveDirection, &PlayerInput::Actions}; }
};

// One property of each kind, so a single object covers the word layout, the replicated values and
// the reset to authored values.
class Avatar : public NetworkBehaviour {
    ENGINE_COMPONENT(Avatar)

public:
    Networked<bool> Downed{this, "Downed"};
    Networked<std::uint8_t> ClickCount{this, "ClickCount"};
    Networked<double> DistanceTraveled{this, "DistanceTraveled"};
    Networked<Vector2> Look{this, "Look"};
    Networked<Stun> StunType{this, "StunType", Stun::None, &Avatar::OnStun};
    Networked<PlayerRef> Carrier{this, "Carrier"};
    Networked<NetworkString<16>> Nickname{this, "Nickname", NetworkString<16>("ape")};
    Networked<TickTimer> Timer{this, "Timer"};
    Networked<PlayerInput> CurrentFixedInput{this, "CurrentFixedInput"};
    int stunHooks = 0;
    void OnStun() { ++stunHooks; }
};

// Its state goes only to the input authority. The limit belongs to this behaviour, so a Counter on
// the same object still reaches everyone.
class Private : public NetworkBehaviour {
    ENGINE_COMPONENT(Private)

public:
    Networked<int> Secret{this, "Secret"};
    void Spawned() override {
        // Everyone is switched off first and the one receiver is then switched back on.
        ReplicateToAll(false);
        ReplicateTo(InputAuthority(), true);
    }
};

} // namespace

// Small types such as bool and int16 still take a whole word. A string takes one word for its
// length and one for each character of its capacity, so 16 characters need 17 words.
TEST(NetProperties, WordLayout) {
    EXPECT_EQ(WordsOf<bool>, 1);
    EXPECT_EQ(WordsOf<std::uint8_t>, 1);
    EXPECT_EQ(WordsOf<std::int16_t>, 1);
    EXPECT_EQ(WordsOf<double>, 2);
    EXPECT_EQ(WordsOf<Vector2>, 2);
    EXPECT_EQ(WordsOf<Vector3>, 3);
    EXPECT_EQ(WordsOf<Quaternion>, 4);
    EXPECT_EQ(WordsOf<Stun>, 1);
    EXPECT_EQ(WordsOf<PlayerRef>, 1);
    EXPECT_EQ(WordsOf<NetworkId>, 1);
    EXPECT_EQ(WordsOf<NetworkBehaviourId>, 2);
    EXPECT_EQ(WordsOf<TickTimer>, 1);
    EXPECT_EQ(WordsOf<NetworkString<16>>, 17);
    EXPECT_EQ(WordsOf<PlayerInput>, 3);
    EXPECT_EQ(WordsOf<NetworkRNG>, 4);
}

class NetPropertiesWorld : public testkit::WorldFixture {};

// The object is created directly and never spawned through a runner, so its properties have no
// networked state to read or write. Only the authored default can be used.
TEST_F(NetPropertiesWorld, UseBeforeSpawnRaisesNamingClassAndProperty) {
    auto* go = GameObject::Create("Loose");
    go->AddComponent<NetworkObject>();
    auto* a = go->AddComponent<Avatar>();
    // One term for each property in order of declaration, 29 words in all. A property added to
    // Avatar changes this sum.
    EXPECT_EQ(a->WordCount(), 1 + 1 + 2 + 2 + 1 + 1 + 17 + 1 + 3);
    try {
        (void)a->Downed.Get();
        // Reached only when the read above does not throw.
        FAIL() << "expected the before-spawn error";
    } catch (const InvalidOperationException& e) {
        EXPECT_NE(std::string(e.what()).find("Avatar.Downed"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("after its object is spawned"), std::string::npos) << e.what();
    }
    // Writing is refused in the same way as reading.
    EXPECT_THROW(a->ClickCount = 3, InvalidOperationException);
    // Authoring the start value is not a networked access.
    a->ClickCount.SetDefault(4);
    EXPECT_EQ(a->ClickCount.Default(), 4);
}

TEST(NetProperties, ReplicatedValuesOfEveryKind) {
    ScopedPrefab prefab("test/Avatar", [](GameObject& go) { go.AddComponent<Avatar>(); });
    NetCluster c(2);
    ASSERT_TRUE(c.StartAll());
    NetworkObject* obj = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id()); });
    c.In(0, [&] {
        auto* a = obj->GetComponent<Avatar>();
        a->Downed = true;
        a->ClickCount = static_cast<std::uint8_t>(a->ClickCount + 255); // wraps to 255
        a->DistanceTraveled = 1234.5678901;
        a->Look = Vector2(0.25f, -1);
        a->StunType = Stun::Sleep;
        a->Carrier = PlayerRef::FromRaw(2);
        // 22 characters for a capacity of 16: the text is cut after "Bonobo-the-magni" and raises
        // no error.
        a->Nickname = NetworkString<16>("Bonobo-the-magnificent");
        // Lasts one second, so it must still be running when the other peer reads it two steps
        // later.
        a->Timer = TickTimer::CreateFromSeconds(c.Runner(0), 1);
        PlayerInput in{Vector2(1, 0), {}};
        in.Actions.Set(2, true);
        a->CurrentFixedInput = in;
    });
    c.Step(2);
    auto* a = Find<Avatar>(c.Runner(1), obj->Id());
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->Downed.Get());
    EXPECT_EQ(a->ClickCount.Get(), 255);
    EXPECT_DOUBLE_EQ(a->DistanceTraveled.Get(), 1234.5678901);
    EXPECT_EQ(a->Look.Get(), Vector2(0.25f, -1));
    EXPECT_EQ(a->StunType.Get(), Stun::Sleep);
    EXPECT_EQ(a->Carrier.Get(), PlayerRef::FromRaw(2));
    EXPECT_EQ(a->Nickname.Get().Value(), "Bonobo-the-magni");
    EXPECT_TRUE(a->Timer.Get().IsRunning());
    EXPECT_EQ(a->CurrentFixedInput.Get().MoveDirection, Vector2(1, 0));
    EXPECT_TRUE(a->CurrentFixedInput.Get().Actions.IsSet(2));
}

// A peer without the state authority changes its own copy only; the next authoritative
// state replaces it, and the service never takes it.
TEST(NetProperties, WritesWithoutAuthorityStayLocal) {
    ScopedPrefab prefab("test/Counter", [](GameObject& go) { go.AddComponent<Counter>(); });
    NetCluster c(3);
    ASSERT_TRUE(c.StartAll());
    NetworkObject* obj = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id()); });
    c.Step(2);
    Counter* proxy = Find<Counter>(c.Runner(1), obj->Id());
    c.In(1, [&] {
        proxy->Value = 99;
        // Nobody else writes Speed in this test, so it later shows whether an update replaces only
        // the changed property or the whole copy.
        proxy->Speed = 3;
    });
    EXPECT_EQ(proxy->Value.Get(), 99);
    c.Step(3);
    EXPECT_EQ(obj->GetComponent<Counter>()->Value.Get(), 5);
    EXPECT_EQ(Find<Counter>(c.Runner(2), obj->Id())->Value.Get(), 5);
    // The service's stored state is compared word for word with the authority's, so a stray proxy
    // write in any property would show.
    EXPECT_EQ(c.Network().Service().CachedState("TEST", obj->Id().Raw), obj->StateWords());
    EXPECT_EQ(proxy->Value.Get(), 99) << "kept until the state authority writes";
    // Only Value is written here, yet the proxy's Speed also falls back from 3 to 0.
    c.In(0, [&] { obj->GetComponent<Counter>()->Value = 6; });
    c.Step(2);
    EXPECT_EQ(proxy->Value.Get(), 6);
    EXPECT_EQ(proxy->Speed.Get(), 0.0f) << "the whole local copy is replaced";
}

// A hook compares the state between render steps and does not run inside the assignment. It
// therefore runs on the writing peer too, once for each changed value seen.
TEST(NetProperties, ChangeHooksRunOnEveryPeerInTheRenderStep) {
    ScopedPrefab prefab("test/Counter", [](GameObject& go) { go.AddComponent<Counter>(); });
    NetCluster c(3);
    ASSERT_TRUE(c.StartAll());
    NetworkObject* obj = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id()); });
    c.Step(2);
    std::vector<Counter*> copies{obj->GetComponent<Counter>(), Find<Counter>(c.Runner(1), obj->Id()),
                                 Find<Counter>(c.Runner(2), obj->Id())};
    for (auto* copy : copies) ASSERT_NE(copy, nullptr);
    c.In(0, [&] {
        copies[0]->Value = 7;
        copies[0]->Value = 8; // both writes in one frame: one change seen
        copies[0]->Speed = 1; // no hook on this one
    });
    EXPECT_TRUE(copies[0]->seenValues.empty()) << "hooks wait for the render step";
    c.Step(2);
    // The 7 was overwritten before any render step, so no copy sees it, and the write to Speed
    // adds no entry.
    for (auto* copy : copies) EXPECT_EQ(copy->seenValues, std::vector<int>{8});
    c.In(0, [&] { copies[0]->Value = 8; }); // the same value again: no change
    c.Step(2);
    for (auto* copy : copies) EXPECT_EQ(copy->changes, 1);
}

// Covers both sources of a start value: ClickCount's 3 is set by the prefab and Nickname's "ape"
// comes with the declaration.
TEST(NetProperties, ResetRestoresAuthoredValues) {
    ScopedPrefab prefab("test/Avatar", [](GameObject& go) { go.AddComponent<Avatar>()->ClickCount.SetDefault(3); });
    NetCluster c(2);
    ASSERT_TRUE(c.StartAll());
    NetworkObject* obj = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id()); });
    auto* a = obj->GetComponent<Avatar>();
    c.In(0, [&] {
        EXPECT_EQ(a->ClickCount.Get(), 3);
        EXPECT_EQ(a->Nickname.Get().Value(), "ape");
        a->ClickCount = 9;
        a->Nickname = NetworkString<16>("kong");
        // Runs in the same call as the two writes, so the other peer should end on the authored
        // values and not on 9 and "kong".
        a->ResetNetworkedProperties();
    });
    c.Step(2);
    auto* remote = Find<Avatar>(c.Runner(1), obj->Id());
    EXPECT_EQ(remote->ClickCount.Get(), 3);
    EXPECT_EQ(remote->Nickname.Get().Value(), "ape");
}

TEST(NetProperties, ReplicationLimitedToChosenPeers) {
    ScopedPrefab prefab("test/Private", [](GameObject& go) {
        go.AddComponent<Private>();
        go.AddComponent<Counter>();
    });
    NetCluster c(3);
    ASSERT_TRUE(c.StartAll());
    // The input authority is given with the spawn because Private::Spawned reads it to choose the
    // receiver. Player 2 is runner 1.
    NetworkObject* obj = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id(), {}, Quaternion::identity, PlayerRef::FromRaw(2)); });
    c.In(0, [&] {
        obj->GetComponent<Private>()->Secret = 5;
        obj->GetComponent<Counter>()->Value = 6;
    });
    c.Step(2);
    EXPECT_EQ(Find<Private>(c.Runner(1), obj->Id())->Secret.Get(), 5);
    // The peer left out still has the object and the behaviour, but Secret stays at its start
    // value of 0.
    EXPECT_EQ(Find<Private>(c.Runner(2), obj->Id())->Secret.Get(), 0);
    EXPECT_EQ(Find<Counter>(c.Runner(2), obj->Id())->Value.Get(), 6) << "other behaviours still replicate";
}

TEST(NetProperties, StringsKeepWholeCharacters) {
    // Capacity counts characters, not bytes: the four that are kept take 1, 2, 3 and 4 bytes in
    // UTF-8, and "xyz" is dropped.
    NetworkString<4> s("añ€😀xyz");
    EXPECT_EQ(s.Length(), 4);
    EXPECT_EQ(s.Value(), "añ€😀");
    // Each broken byte becomes one replacement character, which gives four characters in all. The
    // text is joined from two pieces because a "b" right after \xC3 would be read as another hex
    // digit of the escape.
    NetworkString<4> bad(std::string("a\xC3") + "b\xFF");
    EXPECT_EQ(bad.Value(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    // A malformed word pattern still reads as a valid string.
    std::uint32_t words[5] = {9, 'h', 0xD800, 0x110000, 'i'};
    NetworkString<4> read;
    // The stored length of 9 is cut to the capacity of 4. 0xD800 is a surrogate and 0x110000 lies
    // past the last Unicode code point, so both read as the replacement character.
    NetworkWords<NetworkString<4>>::Read(words, read);
    EXPECT_EQ(read.Length(), 4);
    EXPECT_EQ(read.Value(), "h\xEF\xBF\xBD\xEF\xBF\xBDi");
}
