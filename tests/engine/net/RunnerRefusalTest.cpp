// The runner's own checks on what reaches it: a message that is malformed or names what
// does not exist is refused with a log line and changes nothing.
#include "engine/net/Protocol.h"
#include "tests/support/NetTestObjects.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <deque>

using namespace engine;
using namespace engine::net;
using namespace testkit;

namespace {

// A session service played by the test: it hands the runner the messages it is given.
struct ScriptedLink : INetConnection {
    // Filled by the test and emptied from the front, so the runner gets the messages in the order
    // they were queued.
    std::deque<std::vector<std::uint8_t>> inbox;
    std::vector<std::vector<std::uint8_t>> sent;
    bool open = true;
    bool IsConnected() const override { return open; }
    void Send(std::vector<std::uint8_t> m) override { sent.push_back(std::move(m)); }
    // Hands over one message per call and returns false, leaving m untouched, once the queue is
    // empty.
    bool Receive(std::vector<std::uint8_t>& m) override {
        if (inbox.empty()) return false;
        m = std::move(inbox.front());
        inbox.pop_front();
        return true;
    }
    // Only the flag changes. Messages still queued can be received afterwards.
    void Disconnect() override { open = false; }
    TransportStats Stats() const override { return {}; }
};
struct ScriptedTransport : INetTransport {
    // Connect returns this same link every time, so the test keeps hold of the end the runner
    // reads from and can queue messages after the start.
    std::shared_ptr<ScriptedLink> link = std::make_shared<ScriptedLink>();
    std::shared_ptr<INetConnection> Connect() override { return link; }
};

// The service's answer to a join, written by hand. The fields carry no labels, so their order and
// widths must match what the runner reads: a missing or wider field would shift everything after
// it and the start in SetUp would fail.
std::vector<std::uint8_t> Joined() {
    wire::Writer w(wire::Msg::Joined);
    w.Player(PlayerRef::FromRaw(2));
    w.U32(2);
    w.I32(100);
    w.U16(60);
    wire::Put(w, wire::SessionData{"ROOM", "eu", true, true, 2, 8, {}});
    w.Player(PlayerRef::FromRaw(1));
    w.U16(2);
    w.Player(PlayerRef::FromRaw(1));
    w.Player(PlayerRef::FromRaw(2));
    w.Bool(false);
    w.U32(0);
    w.U16(0);
    return w.Take();
}

class RunnerRefusals : public testkit::WorldFixture {
protected:
    ScopedPrefab prefab{"test/Counter", [](GameObject& go) { go.AddComponent<Counter>(); }};
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    NetworkRunner* runner = nullptr;
    NetworkObject* obj = nullptr;
    const NetworkId id{(1u << 20) | 1};

    // Brings the runner to a known state: joined, with one object that player 1 holds. The order
    // is fixed, since the start has to complete before a spawn can be delivered into the session.
    void SetUp() override {
        runner = GameObject::Create("Runner")->AddComponent<NetworkRunner>();
        StartGameArgs args;
        args.SessionName = "ROOM";
        args.Transport = transport;
        auto task = runner->StartGame(args);
        // Queued after StartGame has returned its task. The frame that follows lets the runner
        // read the answer and finish the start.
        transport->link->inbox.push_back(Joined());
        Frame();
        // A fatal failure in SetUp keeps gtest from running the test body, which would otherwise
        // use a null object.
        ASSERT_TRUE(task.IsCompleted() && task.Result().Ok);
        wire::ObjectRecord rec;
        rec.id = id;
        rec.prefab = prefab.id();
        rec.stateAuthority = PlayerRef::FromRaw(1);
        // These two words are the object's whole state, so 0 and 1 are its only valid offsets. The
        // rows about state beyond the object depend on that size.
        rec.words = {5, 0}; // Value 5, Speed 0
        wire::Writer w(wire::Msg::Spawned);
        wire::Put(w, rec);
        Deliver(w.Take());
        obj = runner->FindObject(id);
        ASSERT_NE(obj, nullptr);
    }
    // Returns after a full frame, so the caller can check the effect of the message at once.
    void Deliver(std::vector<std::uint8_t> m) {
        transport->link->inbox.push_back(std::move(m));
        Frame();
    }
};

} // namespace

TEST_F(RunnerRefusals, BadMessagesChangeNothing) {
    std::uint32_t seq = 0; // each newer than the last, so none is dropped as stale
    // Builds a message with one object and one run of words starting at offset. The sequence
    // number rises when the message is built, not when it is delivered: the four rows that use it
    // take 1 to 4, and the good message at the end takes 5.
    auto state = [&](NetworkId target, std::uint16_t offset, std::vector<std::uint32_t> words) {
        return wire::EncodeState(wire::Msg::StateRelay, {++seq, 0, 0},
                                 {wire::StateEntry{target, 0, {wire::StateRun{offset, std::move(words)}}}});
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> message;
        const char* log;
    };
    std::vector<Case> cases;
    {
        auto m = state(id, 0, {9});
        // Two bytes short, so the message ends before its last value is complete.
        m.resize(m.size() - 2);
        cases.push_back({"a truncated state message", m, "refused a malformed StateRelay message"});
    }
    {
        auto m = state(id, 0, {9});
        // The message is whole and valid up to the added byte, so leftover bytes alone are enough
        // to have it refused.
        m.push_back(0);
        cases.push_back({"trailing bytes", m, "refused a malformed StateRelay message"});
    }
    // Offset 1 with two words covers words 1 and 2 of an object that has only 0 and 1. Word 1
    // would fit, so the unchanged state also shows that the run is not applied in part.
    cases.push_back({"state beyond the object", state(id, 1, {9, 9}), "does not fit the object"});
    cases.push_back({"state of an unknown object", state(NetworkId(77), 0, {9}), "unknown object [Id:77]"});
    {
        wire::Writer w(wire::Msg::Authority);
        w.Id(id);
        w.Player(PlayerRef::FromRaw(2));
        std::uint32_t previous = id.Raw;
        // Offset 5 lies outside the two words. The new authority, player 2, would be acceptable by
        // itself, so the authority check in the loop shows that the message is refused as a whole.
        wire::PutStateEntry(w, wire::StateEntry{id, 0, {wire::StateRun{5, {9}}}}, previous, false);
        cases.push_back({"an authority change with state beyond the object", w.Take(), "its state does not fit"});
    }
    {
        wire::ObjectRecord rec;
        // Differs from the id of the existing object, so the refusal is for the prefab and not for
        // a second spawn.
        rec.id = NetworkId((3u << 20) | 1);
        rec.prefab = NetworkPrefabId{424242};
        wire::Writer w(wire::Msg::Spawned);
        wire::Put(w, rec);
        cases.push_back({"a spawn of an unknown prefab", w.Take(), "unknown prefab 424242"});
    }
    {
        wire::ObjectRecord rec;
        rec.id = id;
        rec.prefab = prefab.id();
        // Differs from the object's {5, 0}, so a second spawn that overwrote the state would be
        // noticed.
        rec.words = {1, 1};
        wire::Writer w(wire::Msg::Spawned);
        wire::Put(w, rec);
        cases.push_back({"a second spawn of the same id", w.Take(), "refused a second spawn"});
    }
    // The first byte gives the kind of message, here 200.
    cases.push_back({"an unknown kind of message", {200, 1, 2}, "unknown kind 200"});
    cases.push_back({"an empty message", {}, "refused a malformed"});

    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        // Cleared for each row, so the expected text can only come from this message.
        log.Clear();
        auto before = obj->StateWords();
        Deliver(tc.message);
        EXPECT_TRUE(log.Contains(LogType::Warning, tc.log));
        EXPECT_EQ(obj->StateWords(), before);
        EXPECT_EQ(obj->StateAuthority(), PlayerRef::FromRaw(1));
        EXPECT_TRUE(runner->IsRunning());
        // Still the one object from SetUp: neither the unknown prefab nor the unknown id may add
        // another, and the second spawn must not replace or duplicate it.
        EXPECT_EQ(runner->GetAllNetworkObjects().size(), 1u);
    }
    // A good message still applies.
    Deliver(state(id, 0, {9}));
    // Value is word 0 of the state. This shows that the runner was still listening, and that the
    // refusals above did not come from it ignoring everything.
    EXPECT_EQ(obj->GetComponent<Counter>()->Value.Get(), 9);
}
