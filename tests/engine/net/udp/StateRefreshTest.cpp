// Over a link that may lose state, a lost delta is repaired by the runner's whole-state
// resends: here the loss is exact (the in-process network behind a link that drops state
// on demand), so the repair is seen within the resend period.
#include "tests/engine/net/udp/UdpLoopback.h"
#include "tests/support/NetCluster.h"

#include "engine/net/Protocol.h"

using namespace udptest;

namespace {

// Shared by the transport and the connections it makes, so a test can flip `dropping` while the
// runner already holds its connection.
struct StateGate {
    bool dropping = false;
    int dropped = 0;
    int sent = 0;
};

// Passes everything through to the inner connection except state messages, which it counts and,
// while the gate is dropping, swallows.
class GatedConnection final : public INetConnection {
public:
    GatedConnection(std::shared_ptr<INetConnection> inner, std::shared_ptr<StateGate> gate)
        : inner_(std::move(inner)), gate_(std::move(gate)) {}
    bool IsConnected() const override { return inner_->IsConnected(); }
    void Send(std::vector<std::uint8_t> message) override {
        // The first byte is the message kind, so an empty message must be ruled out before it is
        // read. Other kinds pass even while dropping, so the loss touches state alone.
        if (!message.empty() && static_cast<wire::Msg>(message[0]) == wire::Msg::State) {
            // Counted before the drop, so `sent` includes the dropped messages.
            ++gate_->sent;
            if (gate_->dropping) {
                ++gate_->dropped;
                return;
            }
        }
        inner_->Send(std::move(message));
    }
    bool Receive(std::vector<std::uint8_t>& message) override { return inner_->Receive(message); }
    void Disconnect() override { inner_->Disconnect(); }
    TransportStats Stats() const override { return inner_->Stats(); }
    // Answers from the test's choice, not from the inner link. The sender learns from this whether
    // resends are needed, which is the one difference between the two tests.
    bool StateMayBeLost() const override { return lossy_; }
    bool lossy_ = true;

private:
    std::shared_ptr<INetConnection> inner_;
    std::shared_ptr<StateGate> gate_;
};

class GatedTransport final : public INetTransport {
public:
    GatedTransport(std::shared_ptr<INetTransport> inner, bool lossy) : inner_(std::move(inner)), lossy_(lossy) {}
    std::shared_ptr<INetConnection> Connect() override {
        auto c = std::make_shared<GatedConnection>(inner_->Connect(), gate);
        c->lossy_ = lossy_;
        return c;
    }
    std::shared_ptr<StateGate> gate = std::make_shared<StateGate>();

private:
    std::shared_ptr<INetTransport> inner_;
    bool lossy_;
};

// `c` must stay declared before `gated`, whose initialiser takes the network from it.
struct LostDelta {
    testkit::NetCluster c{2};
    std::shared_ptr<GatedTransport> gated;
    NetworkObject* obj = nullptr;

    explicit LostDelta(bool lossy) : gated(std::make_shared<GatedTransport>(c.NetworkPtr(), lossy)) {
        RegisterPrefabs();
        auto args = c.Args();
        args.Transport = gated;
        EXPECT_TRUE(c.Start(0, args).Ok);
        EXPECT_TRUE(c.Start(1).Ok);
        obj = c.In(0, [&] { return c.Runner(0)->Spawn(NetworkPrefabTable::IdOf(kBeacon)); });
        // Lets the spawn reach runner 1 before the gate closes, so that a lost delta later shows
        // there as 0 and not as a missing object.
        c.Step(2);
        // One change whose only delta is lost.
        gated->gate->dropping = true;
        c.In(0, [&] { obj->GetComponent<Beacon>()->Value = 42; });
        c.Step(1);
        gated->gate->dropping = false;
    }
    // Returns -1 when runner 1 has no such object, which keeps "not spawned" apart from the
    // initial value 0.
    int Seen() {
        NetworkObject* o = c.Runner(1)->FindObject(obj->Id());
        return o ? o->GetComponent<Beacon>()->Value : -1;
    }
};

} // namespace

TEST(StateRefresh, ALostDeltaIsRepairedWithinTheResendPeriod) {
    LostDelta t(true);
    ASSERT_EQ(t.gated->gate->dropped, 1);
    EXPECT_EQ(t.Seen(), 0);
    // 90 steps in 1.5 s means 60 steps a second.
    EXPECT_TRUE(t.c.StepUntil([&] { return t.Seen() == 42; }, 90)) << "after 1.5 s";
    EXPECT_EQ(t.c.Network().Service().CachedState("TEST", t.obj->Id().Raw), std::vector<std::uint32_t>{42});
}

TEST(StateRefresh, AReliableLinkGetsNoResends) {
    LostDelta t(false);
    int sent = t.gated->gate->sent;
    // Longer than the 90 steps in which the lossy link must have been repaired.
    t.c.Step(120);
    EXPECT_EQ(t.gated->gate->sent, sent) << "nothing changed, so nothing is sent";
    EXPECT_EQ(t.Seen(), 0) << "the lost delta stays lost where the link promised reliability";
}
