// Acknowledged state deltas: convergence over a link that loses and reorders state, a
// receiver that never acknowledges, a late joiner's objects in pieces, the compact entry
// form, and the precision properties travel at.
#include "engine/core/Transform.h"
#include "engine/net/NetworkTransform.h"
#include "engine/net/Protocol.h"
#include "engine/net/StateInterval.h"
#include "engine/net/WirePrecision.h"
#include "tests/support/NetCluster.h"
#include "tests/support/NetTestObjects.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

using namespace engine;
using namespace engine::net;
using namespace testkit;

namespace {

// The prefab's two components are the ones Converged looks up, so an object built from it can be
// compared on each peer. A prefab without either of them would never count as converged.
void BuildPart(GameObject& go) {
    go.AddComponent<Counter>();
    go.AddComponent<NetworkTransform>();
}

// Wraps the cluster's network: records what each link receives, and can make a link's
// runner acknowledge nothing (its state messages go out with their acknowledgements wiped).
struct TapState {
    // Read on each Send, so a test can switch it while the link is running. Setting it before the
    // runner starts means no acknowledgement gets out at all.
    bool stripAcks = false;
    // Counts messages whose acknowledgement was not already 0. A test can thus tell that the
    // runner had something to acknowledge, and not just that the tap was on.
    int acksStripped = 0;
    // Incoming state messages with entries to lose, and how many were lost.
    int loseStateRelays = 0;
    // Goes up as loseStateRelays goes down, so a test can wait for the loss to have happened
    // before it goes on.
    int stateRelaysLost = 0;
    // Counted before any rewriting, and includes messages that carry nothing but a header.
    int statesSent = 0;
    // Holds what was handed on to the runner, in order of arrival. A message the tap loses is not
    // in it.
    std::vector<std::vector<std::uint8_t>> received;
};

// One link seen through the tap. Sending may rewrite a message and receiving may swallow one; the
// other calls go straight to the wrapped connection, so Stats reports that connection's own
// counts.
class TappedConnection final : public INetConnection {
public:
    TappedConnection(std::shared_ptr<INetConnection> inner, std::shared_ptr<TapState> tap)
        : inner_(std::move(inner)), tap_(std::move(tap)) {}
    bool IsConnected() const override { return inner_->IsConnected(); }
    void Send(std::vector<std::uint8_t> message) override {
        if (!message.empty() && static_cast<wire::Msg>(message[0]) == wire::Msg::State) ++tap_->statesSent;
        if (tap_->stripAcks && !message.empty() && static_cast<wire::Msg>(message[0]) == wire::Msg::State) {
            wire::Reader r(message);
            wire::StateHeader h = wire::GetStateHeader(r);
            // The header's numbers vary in length, so the entries are found from the end: what the
            // reader has left after the header is exactly the entries. They are copied out here
            // because message is replaced below.
            std::vector<std::uint8_t> rest(message.end() - static_cast<std::ptrdiff_t>(r.Remaining()), message.end());
            if (h.ack != 0) ++tap_->acksStripped;
            wire::Writer w(wire::Msg::State);
            // The sequence number is kept, so the service still sees an ordinary run of messages;
            // the acknowledgement and its mask become 0. The new header can be shorter than the
            // old one, which is why the message is rebuilt and not patched in place.
            wire::Put(w, wire::StateHeader{h.seq, 0, 0});
            message = w.Take();
            message.insert(message.end(), rest.begin(), rest.end());
        }
        inner_->Send(std::move(message));
    }
    bool Receive(std::vector<std::uint8_t>& message) override {
        // A lost message must not look like an empty queue. The loop goes on to the next one, and
        // false is returned when the wrapped connection itself has nothing more.
        while (inner_->Receive(message)) {
            if (tap_->loseStateRelays > 0 && CarriesEntries(message)) {
                --tap_->loseStateRelays;
                ++tap_->stateRelaysLost;
                continue;
            }
            tap_->received.push_back(message);
            return true;
        }
        return false;
    }
    void Disconnect() override { inner_->Disconnect(); }
    TransportStats Stats() const override { return inner_->Stats(); }

private:
    // True for a StateRelay with bytes left after its header. A relay that is a bare header
    // carries no object state, so losing it would use up the planned loss without testing a
    // repair. The GetStateHeader call is made for its effect on the reader's position.
    static bool CarriesEntries(const std::vector<std::uint8_t>& message) {
        if (message.empty() || static_cast<wire::Msg>(message[0]) != wire::Msg::StateRelay) return false;
        wire::Reader r(message);
        wire::GetStateHeader(r);
        return r.Remaining() > 0;
    }
    std::shared_ptr<INetConnection> inner_;
    std::shared_ptr<TapState> tap_;
};

// Connections made here share one TapState, so counts and recordings add up over reconnects, and
// the test can still read them through tap after a connection is gone.
class TappedTransport final : public INetTransport {
public:
    explicit TappedTransport(std::shared_ptr<INetTransport> inner) : inner_(std::move(inner)) {}
    std::shared_ptr<INetConnection> Connect() override { return std::make_shared<TappedConnection>(inner_->Connect(), tap); }
    std::shared_ptr<TapState> tap = std::make_shared<TapState>();

private:
    std::shared_ptr<INetTransport> inner_;
};

// A record of a dozen words, so a list of them makes an object the service sends in parts.
struct DeltaRow {
    std::int32_t Id = 0;
    NetworkArray<std::int32_t, 11> Fields;
    static constexpr auto NetworkFields() { return std::tuple{&DeltaRow::Id, &DeltaRow::Fields}; }
};

class DeltaLedger : public NetworkBehaviour {
    ENGINE_COMPONENT(DeltaLedger)

public:
    // At 32 rows of 12 words the rows alone take 384 words, above the 256 that the test using this
    // type asserts as the point where an object goes in parts.
    NetworkLinkedList<DeltaRow, 32> Rows{this, "Rows"};
};

// Whether every peer holds what each object's state authority holds: counters exactly,
// positions within the wire's millimetre.
bool Converged(NetCluster& c, const std::vector<std::pair<int, NetworkId>>& objects, std::string* why = nullptr) {
    // Each pair is the index of the peer with state authority and the object's id. That peer must
    // already hold the object with both components, since its values are read without a null
    // check; on the other peers a missing object just means not converged yet.
    for (auto [owner, id] : objects) {
        Counter* truth = Find<Counter>(c.Runner(owner), id);
        NetworkTransform* pose = Find<NetworkTransform>(c.Runner(owner), id);
        for (int p = 0; p < c.Count(); ++p) {
            if (p == owner) continue;
            Counter* seen = Find<Counter>(c.Runner(p), id);
            NetworkTransform* seenPose = Find<NetworkTransform>(c.Runner(p), id);
            // The null checks come first, so the values are read only once both components exist.
            // Rounding to a millimetre is off by at most 0.5 mm an axis, or about 0.87 mm over
            // three axes, which stays under the 1 mm limit.
            bool same = seen && seenPose && seen->Value.Get() == truth->Value.Get() &&
                        (seenPose->Position.Get() - pose->Position.Get()).magnitude() < 0.001f;
            if (!same) {
                // Written on a mismatch and left alone on success. When a StepUntil runs out of
                // frames, the text therefore describes the last mismatch seen.
                if (why) *why = "peer " + std::to_string(p) + " differs on " + id.ToString();
                return false;
            }
        }
    }
    return true;
}

} // namespace

TEST(StateDelta, EveryPeerConvergesUnderLossAndReorderingWithoutWholeStateResends) {
    for (double loss : {0.1, 0.3}) {
        SCOPED_TRACE(loss);
        ScopedPrefab prefab("test/DeltaPart", BuildPart);
        ClusterOptions options;
        options.link.latency = 0.02;
        options.link.stateLossRate = loss;
        options.link.stateJitter = 0.05;
        NetCluster c(3, options);
        ASSERT_TRUE(c.StartAll());
        std::vector<std::pair<int, NetworkId>> objects;
        // Peer 0 owns 24 objects, peer 1 owns 6 and peer 2 none. State thus flows in both
        // directions between the first two, while the third purely receives.
        for (int owner : {0, 1})
            for (int i = 0; i < (owner == 0 ? 24 : 6); ++i)
                objects.emplace_back(owner, c.In(owner, [&] { return c.Runner(owner)->Spawn(prefab.id())->Id(); }));
        // The fixed seed makes the sequence of writes the same for both loss rates and on each
        // run.
        std::mt19937 rng(7);
        for (int frame = 0; frame < 120; ++frame) {
            for (auto [owner, id] : objects) {
                // Skips three draws in four, so about 7 or 8 of the 30 objects change in a frame.
                // Objects fall quiet and wake again at different times, which mixes fresh deltas
                // with ones still waiting for an acknowledgement.
                if (rng() % 4) continue;
                c.In(owner, [&] {
                    NetworkObject* o = c.Runner(owner)->FindObject(id);
                    o->GetComponent<Counter>()->Value = static_cast<int>(rng() % 1000);
                    o->transform()->SetPosition(Vector3(static_cast<float>(rng() % 2000) * 0.013f, 1.5f, -2.25f));
                });
            }
            c.Step();
        }
        std::string why;
        // Writing has stopped by now, so whatever was lost last has no newer write to carry it.
        // Convergence here depends on the lost state being sent again.
        EXPECT_TRUE(c.StepUntil([&] { return Converged(c, objects, &why); }, 180)) << why;
        // Once acknowledged, quiet objects cost nothing: the service sends nothing more.
        c.Step(60);
        auto before = c.Network().TotalStats().messagesSent;
        c.Step(60);
        // The comparison is for equality on the network's total, so one more message of any kind
        // in these 60 steps fails it, a repeated delta or acknowledgement included.
        EXPECT_EQ(c.Network().TotalStats().messagesSent, before);
        EXPECT_TRUE(Converged(c, objects));
    }
}

TEST(StateDelta, AReceiverThatAcknowledgesNothingStillConverges) {
    ScopedPrefab prefab("test/DeltaPart", BuildPart);
    ClusterOptions options;
    options.link.stateLossRate = 0.2;
    NetCluster c(2, options);
    auto tapped = std::make_shared<TappedTransport>(c.NetworkPtr());
    // Set before peer 1 starts, so the service never learns from it which states arrived. With a
    // fifth of the state messages lost as well, it cannot assume that any given one did.
    tapped->tap->stripAcks = true;
    ASSERT_TRUE(c.Start(0).Ok);
    auto args = c.Args();
    args.Transport = tapped;
    ASSERT_TRUE(c.Start(1, args).Ok);
    std::vector<std::pair<int, NetworkId>> objects;
    for (int i = 0; i < 10; ++i) objects.emplace_back(0, c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id())->Id(); }));
    for (int frame = 0; frame < 60; ++frame) {
        c.In(0, [&] {
            // The writes go round the ten objects. Object 0 is written on frames 0, 10 and so on
            // up to 50, and object 9 last on frame 59, so the last values are 50 to 59 and most
            // objects are already quiet when the loop ends.
            auto* o = c.Runner(0)->FindObject(objects[static_cast<size_t>(frame) % objects.size()].second);
            o->GetComponent<Counter>()->Value = frame;
            o->transform()->SetPosition(Vector3(static_cast<float>(frame), 0, 0));
        });
        c.Step();
    }
    std::string why;
    EXPECT_TRUE(c.StepUntil([&] { return Converged(c, objects, &why); }, 120)) << why;
    // Keeps the test from passing for the wrong reason: if peer 1 had sent no acknowledgements by
    // itself, stripping them would have proved nothing.
    EXPECT_GT(tapped->tap->acksStripped, 0) << "the receiver did try to acknowledge";
}

TEST(StateDelta, ALateJoinerGetsTheStateInPiecesThatFitADatagram) {
    ScopedPrefab prefab("test/DeltaPart", BuildPart);
    NetCluster c(1);
    ASSERT_TRUE(c.StartAll());
    std::vector<NetworkId> ids;
    for (int i = 0; i < 300; ++i)
        ids.push_back(c.In(0, [&] {
            NetworkObject* o = c.Runner(0)->Spawn(prefab.id(), Vector3(static_cast<float>(i), 0, 0));
            o->GetComponent<Counter>()->Value = i * 3;
            return o->Id();
        }));
    c.Step(3);

    int late = c.AddPeer();
    auto tapped = std::make_shared<TappedTransport>(c.NetworkPtr());
    auto args = c.Args();
    args.Transport = tapped;
    ASSERT_TRUE(c.Start(late, args).Ok);
    int pieces = 0;
    // No step is taken between Start and this loop, so the pieces must all have arrived by the
    // time Start reports success.
    for (const auto& m : tapped->tap->received) {
        // The join answer has to fit the same budget, so the objects cannot simply ride along in
        // it.
        if (static_cast<wire::Msg>(m[0]) == wire::Msg::Joined) {
            EXPECT_LE(m.size(), wire::kStateBudget);
        }
        if (static_cast<wire::Msg>(m[0]) != wire::Msg::JoinObjects) continue;
        ++pieces;
        EXPECT_LE(m.size(), wire::kStateBudget);
    }
    EXPECT_GT(pieces, 10) << "300 objects do not fit a few datagrams";
    // Equal counts rule out extra objects, and the lookups by id below rule out missing ones.
    ASSERT_EQ(c.Runner(late)->GetAllNetworkObjects().size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        Counter* seen = Find<Counter>(c.Runner(late), ids[i]);
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->Value.Get(), static_cast<int>(i) * 3);
        EXPECT_NEAR(Find<NetworkTransform>(c.Runner(late), ids[i])->Position.Get().x, static_cast<float>(i), 0.001f);
    }
}

// A large object reaches a receiver in parts. A part written again while its last message
// is still unacknowledged goes with everything that message held, so losing the message
// loses nothing: a list that gains a row and has it changed a flush later arrives whole.
TEST(StateDelta, ALostPartOfALargeObjectIsRepairedByTheNextMessageThatCarriesThePart) {
    ScopedPrefab prefab("test/DeltaLedger", [](GameObject& go) { go.AddComponent<DeltaLedger>(); });
    NetCluster c(2);
    ASSERT_TRUE(c.Start(0).Ok);
    auto tapped = std::make_shared<TappedTransport>(c.NetworkPtr());
    auto args = c.Args();
    args.Transport = tapped;
    ASSERT_TRUE(c.Start(1, args).Ok);
    NetworkId id = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id())->Id(); });
    // The object must have reached peer 1 before the loss is armed. Otherwise the swallowed
    // message could be the one that introduces the object, and the rows lambda would have nothing
    // to look up.
    ASSERT_TRUE(c.StepUntil([&] { return Find<DeltaLedger>(c.Runner(1), id) != nullptr; }));
    ASSERT_GT(c.Runner(0)->FindObject(id)->WordCount(), 256) << "the object must go in parts";
    auto rows = [&](int peer) { return Find<DeltaLedger>(c.Runner(peer), id)->Rows.ToVector(); };

    // The message with the new row (and the list's count) is lost on its way to peer 1.
    tapped->tap->loseStateRelays = 1;
    c.In(0, [&] {
        DeltaRow row;
        row.Id = 41;
        row.Fields.Set(0, 7);
        Find<DeltaLedger>(c.Runner(0), id)->Rows.Add(row);
    });
    // The second write has to wait for the loss. Made any earlier, it could share a message with
    // the new row, and the test would no longer cover a part written again while unacknowledged.
    ASSERT_TRUE(c.StepUntil([&] { return tapped->tap->stateRelaysLost == 1; }, 60));
    c.In(0, [&] {
        DeltaLedger* ledger = Find<DeltaLedger>(c.Runner(0), id);
        // Only field 5 changes in this second write. The id 41 and field 0 were in the lost
        // message, so peer 1 can get them only if the next message carries them too.
        DeltaRow row = ledger->Rows.Get(0);
        row.Fields.Set(5, 9);
        ledger->Rows.Set(0, row);
    });
    auto same = [&] {
        std::vector<DeltaRow> seen = rows(1);
        return seen.size() == 1 && seen[0].Id == 41 && seen[0].Fields.Get(0) == 7 && seen[0].Fields.Get(5) == 9;
    };
    EXPECT_TRUE(c.StepUntil(same, 120)) << "peer 1 holds " << rows(1).size() << " rows";
    // Checked again after a further 60 steps, so that a late or repeated message which undid the
    // repair would show.
    c.Step(60);
    EXPECT_TRUE(same());
}

// A peer sends its state at the rate the service forwards it: once per interval of ticks,
// with what changed on the ticks between, and the acknowledgement of what it got inside.
TEST(StateInterval, APeerSendsItsStateOncePerIntervalAndNothingWrittenBetweenIsLost) {
    ScopedPrefab prefab("test/DeltaPart", BuildPart);
    NetCluster c(2);
    // The tap sits on the sending peer this time, because what is counted is the State messages
    // that leave it.
    auto tapped = std::make_shared<TappedTransport>(c.NetworkPtr());
    auto args = c.Args();
    args.Transport = tapped;
    ASSERT_TRUE(c.Start(0, args).Ok);
    ASSERT_TRUE(c.Start(1).Ok);
    NetworkId id = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id())->Id(); });
    ASSERT_TRUE(c.StepUntil([&] { return Find<Counter>(c.Runner(1), id) != nullptr; }));
    auto write = [&](int value) {
        c.In(0, [&] {
            NetworkObject* o = c.Runner(0)->FindObject(id);
            o->GetComponent<Counter>()->Value = value;
            o->transform()->SetPosition(Vector3(static_cast<float>(value) * 0.1f, 0, 0));
        });
    };

    // Written every tick: half the messages, and the remote peer ends on the last value.
    constexpr int kTicks = 120;
    // Ticks are measured and not taken from the number of steps, since the expected message count
    // depends on how many ticks really ran.
    const int ticksBefore = c.Runner(0)->Tick();
    const int sentBefore = tapped->tap->statesSent;
    for (int t = 0; t < kTicks; ++t) {
        write(1000 + t);
        c.Step();
    }
    const int ticks = c.Runner(0)->Tick() - ticksBefore;
    ASSERT_GE(ticks, kTicks);
    const int sent = tapped->tap->statesSent - sentBefore;
    // The window may open and close at any point within an interval, so one message either way is
    // allowed. At an interval of 2, 120 ticks give 60 messages, and 59 to 61 pass.
    EXPECT_LE(sent, ticks / kStateIntervalTicks + 1) << "over " << ticks << " ticks";
    EXPECT_GE(sent, ticks / kStateIntervalTicks - 1) << "over " << ticks << " ticks";
    std::string why;
    EXPECT_TRUE(c.StepUntil([&] { return Converged(c, {{0, id}}, &why); }, 60)) << why;
    // The last write was 1000 + 119, so the peer must hold 1119 and not a value from an earlier
    // tick.
    EXPECT_EQ(Find<Counter>(c.Runner(1), id)->Value.Get(), 1000 + kTicks - 1);

    // One write on a tick that sends nothing: it goes with the next message.
    int value = 0;
    bool between = false;
    // Tries at most one interval's worth of ticks and stops at the first that sends no state. The
    // value is then one that was written but has not left the peer, which is the case to check.
    for (int t = 0; t < kStateIntervalTicks && !between; ++t) {
        const int sentAtWrite = tapped->tap->statesSent;
        write(++value);
        c.Step();
        between = tapped->tap->statesSent == sentAtWrite;
    }
    ASSERT_TRUE(between) << "every tick sent state";
    EXPECT_TRUE(c.StepUntil([&] { return Find<Counter>(c.Runner(1), id)->Value.Get() == value; }, 60));
    EXPECT_TRUE(c.StepUntil([&] { return Converged(c, {{0, id}}, &why); }, 60)) << why;
}

TEST(StateWire, EntriesRoundTripInTheirCompactFormAndBadOnesAreRefused) {
    std::vector<wire::StateEntry> entries = {
        {NetworkId((3u << 20) | 1), 0, {{0, {1, 2, 3}}, {5, {0xFFFFFFFFu, 0x80000000u}}}},
        {NetworkId(7), 6, {{65534, {42}}}},
        {NetworkId((3u << 20) | 2), 0, {{2, std::vector<std::uint32_t>(300, 5)}}},
        // Lengths about the one a run's head holds, and an entry without runs.
        {NetworkId(9), 3, {{0, std::vector<std::uint32_t>(7, 1)}, {8, std::vector<std::uint32_t>(8, 1u << 31)}, {17, {1, 2, 3, 4, 5, 6, 7, 8, 9}}}},
        {NetworkId(8), 0, {}},
    };
    for (wire::Msg type : {wire::Msg::State, wire::Msg::StateRelay}) {
        auto bytes = wire::EncodeState(type, {70000, 12, 0x80000001u}, entries);
        wire::Reader r(bytes);
        wire::StateHeader h = wire::GetStateHeader(r);
        EXPECT_EQ(h.seq, 70000u);
        EXPECT_EQ(h.ack, 12u);
        EXPECT_EQ(h.ackMask, 0x80000001u);
        // Carried from one GetStateEntry call to the next, so the entries must be read in order
        // with the same variable, and each message starts again from 0.
        std::uint32_t previous = 0;
        for (const auto& want : entries) {
            wire::StateEntry got = wire::GetStateEntry(r, previous, type == wire::Msg::State);
            EXPECT_EQ(got.id, want.id);
            // The audience travels in State but not in StateRelay. The second entry's 6 therefore
            // comes back as 6 from the first and as 0 from the second.
            EXPECT_EQ(got.audience, type == wire::Msg::State ? want.audience : 0u);
            ASSERT_EQ(got.runs.size(), want.runs.size());
            for (size_t k = 0; k < got.runs.size(); ++k) {
                EXPECT_EQ(got.runs[k].offset, want.runs[k].offset);
                EXPECT_EQ(got.runs[k].words, want.runs[k].words);
            }
        }
        r.End();
    }
    // Small words take a byte each: 300 fives and their headers in well under 400 bytes.
    EXPECT_LT(wire::EncodeState(wire::Msg::StateRelay, {1, 0, 0}, {entries[2]}).size(), 320u);
    // Offset 4 followed by offset 2 is refused while encoding, so runs must be given in ascending
    // order of offset.
    EXPECT_THROW(wire::EncodeState(wire::Msg::State, {1, 0, 0}, {{NetworkId(1), 0, {{4, {1}}, {2, {1}}}}}), ArgumentException)
        << "runs out of order";

    // Puts a valid header, sequence 1 with no acknowledgements, in front of the body. A refusal
    // then comes from the entry under test and not from the header.
    auto entryOf = [](std::initializer_list<std::uint8_t> body) {
        std::vector<std::uint8_t> m = {static_cast<std::uint8_t>(wire::Msg::StateRelay), 1, 0, 0};
        m.insert(m.end(), body);
        return m;
    };
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> bad = {
        {"id 0", entryOf({0, 0})},
        {"a long run whose length runs past the object", entryOf({9, 0x0F, 0xFF, 0xFF, 0x03})},
        {"a run past the object's words", entryOf({9, 0xE3, 0xFF, 0x3F, 1, 1})},
        {"more runs than bytes", entryOf({8, 0x7F})},
        {"a number of 11 bytes", entryOf({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01})},
        {"words cut short", entryOf({9, 6, 1, 2, 3, 4})},
        {"a counter beyond its 20 bits", entryOf({3, 0x80, 0x80, 0x40, 1, 1})},
    };
    for (const auto& [what, bytes] : bad) {
        SCOPED_TRACE(what);
        wire::Reader r(bytes);
        // Entries are read until the message is used up, so the refusal may come from any of them
        // and not just the first.
        EXPECT_THROW(
            {
                wire::GetStateHeader(r);
                std::uint32_t previous = 0;
                while (r.Remaining() > 0) wire::GetStateEntry(r, previous, false);
            },
            wire::MalformedMessage);
    }
}

namespace {
// The codec takes properties as raw 32-bit words. Copying the bits, with no numeric conversion,
// hands it the exact float, not-a-number included.
std::vector<std::uint32_t> Words(Vector3 v) {
    return {std::bit_cast<std::uint32_t>(v.x), std::bit_cast<std::uint32_t>(v.y), std::bit_cast<std::uint32_t>(v.z)};
}
Vector3 VectorOf(const std::uint32_t* w) {
    return Vector3(std::bit_cast<float>(w[0]), std::bit_cast<float>(w[1]), std::bit_cast<float>(w[2]));
}
} // namespace

TEST(WirePrecision, PositionsAndRotationsStayWithinTheirStep) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    struct PositionCase {
        PositionPrecision precision;
        float spread;
    };
    for (const auto& pc : {PositionCase{{}, 1000.0f}, PositionCase{{0.01f, Vector3(-50, 0, -50), Vector3(50, 20, 50)}, 40.0f}}) {
        WirePrecision precision(pc.precision);
        for (int i = 0; i < 2000; ++i) {
            // The height is made positive because the second case's box starts at y = 0. The
            // spreads keep all values inside their bounds, so clamping cannot add to the error
            // measured here.
            Vector3 v(unit(rng) * pc.spread, std::fabs(unit(rng)) * 15.0f, unit(rng) * pc.spread);
            auto words = Words(v);
            std::uint32_t image[3], back[3];
            precision.Encode(words.data(), image, 3);
            precision.Decode(image, back, 3);
            Vector3 d = VectorOf(back) - v;
            // Rounding to the nearest step is off by at most half a step, and the extra 0.1 mm
            // covers float error. That allows 0.6 mm at the millimetre step and 5.1 mm at the
            // centimetre one.
            float tolerance = pc.precision.step * 0.5f + 1e-4f;
            ASSERT_LE(std::fabs(d.x), tolerance) << v.x;
            ASSERT_LE(std::fabs(d.y), tolerance) << v.y;
            ASSERT_LE(std::fabs(d.z), tolerance) << v.z;
            // Bounds of 1024 m either way at 1 mm make 2,048,000 steps, just under 2^21 =
            // 2,097,152.
            ASSERT_LT(image[0], 1u << 21) << "a millimetre within 1 km fits 21 bits";
        }
    }
    {
        WirePrecision precision(PositionPrecision{});
        // One vector covers three cases: above the maximum, below the minimum and not a number.
        // Each must still decode to a position inside the bounds.
        auto words = Words(Vector3(5000.0f, -5000.0f, std::nanf("")));
        std::uint32_t image[3], back[3];
        precision.Encode(words.data(), image, 3);
        precision.Decode(image, back, 3);
        EXPECT_NEAR(VectorOf(back).x, 1024.0f, 0.001f) << "outside the bounds: clamped";
        EXPECT_NEAR(VectorOf(back).y, -1024.0f, 0.001f);
        EXPECT_NEAR(VectorOf(back).z, -1024.0f, 0.001f) << "not a number: the minimum";
        // Near the origin the steps are few, so they travel in two bytes each.
        words = Words(Vector3(5.0f, 1.0f, -8.19f));
        precision.Encode(words.data(), image, 3);
        // -8.19 m is 8190 steps from zero. Counting both signs, that range holds 16,381 values,
        // just inside 2^14 = 16,384, and two bytes of seven bits each carry that much.
        for (std::uint32_t w : image) EXPECT_LT(w, 1u << 14);
        precision.Decode(image, back, 3);
        EXPECT_NEAR(VectorOf(back).z, -8.19f, 0.0006f);
    }
    for (int bits : {10, 8}) {
        SCOPED_TRACE(bits);
        WirePrecision precision(RotationPrecision{bits});
        double worst = 0;
        for (int i = 0; i < 2000; ++i) {
            Quaternion q = Quaternion(unit(rng), unit(rng), unit(rng), unit(rng)).normalized();
            std::uint32_t words[4] = {std::bit_cast<std::uint32_t>(q.x), std::bit_cast<std::uint32_t>(q.y),
                                      std::bit_cast<std::uint32_t>(q.z), std::bit_cast<std::uint32_t>(q.w)};
            std::uint32_t image[4], back[4];
            precision.Encode(words, image, 4);
            EXPECT_EQ(image[1] | image[2] | image[3], 0u) << "one word carries the rotation";
            precision.Decode(image, back, 4);
            Quaternion r(std::bit_cast<float>(back[0]), std::bit_cast<float>(back[1]), std::bit_cast<float>(back[2]),
                         std::bit_cast<float>(back[3]));
            // The error is measured as an angle and not component by component, since q and -q are
            // the same rotation and either may come back.
            worst = std::max(worst, static_cast<double>(Quaternion::Angle(q, r)));
        }
        // Two bits fewer make each step about four times coarser, so the limit grows by the same
        // factor, from 0.25 to 1 degree.
        EXPECT_LT(worst, bits == 10 ? 0.25 : 1.0) << "degrees";
        // An upright turn (about the vertical) takes two bytes on the wire, and comes back.
        for (float yaw : {0.0f, 30.0f, -100.0f, 179.0f, 260.0f}) {
            // 260 and -100 degrees are the same turn, but half-angles of 130 and -50 give
            // quaternions of opposite sign, so both signs of one rotation are encoded.
            Quaternion q = Quaternion::Euler(0, yaw, 0);
            std::uint32_t words[4] = {std::bit_cast<std::uint32_t>(q.x), std::bit_cast<std::uint32_t>(q.y),
                                      std::bit_cast<std::uint32_t>(q.z), std::bit_cast<std::uint32_t>(q.w)};
            std::uint32_t image[4], back[4];
            precision.Encode(words, image, 4);
            EXPECT_LT(image[0], 1u << 14) << yaw;
            precision.Decode(image, back, 4);
            Quaternion r(std::bit_cast<float>(back[0]), std::bit_cast<float>(back[1]), std::bit_cast<float>(back[2]),
                         std::bit_cast<float>(back[3]));
            EXPECT_LT(Quaternion::Angle(q, r), bits == 10 ? 0.25f : 1.0f) << yaw;
        }
    }
    // A step of 0 cannot divide a range, and 11 bits is one more than the finest rotation tested
    // above. The scalar asks for 2e9 / 1e-9 = 2e18 steps, while a word counts about 4.3e9.
    EXPECT_THROW(WirePrecision().Position(0, PositionPrecision{0}), ArgumentException);
    EXPECT_THROW(WirePrecision().Rotation(0, RotationPrecision{11}), ArgumentException);
    EXPECT_THROW(WirePrecision().Scalar(0, 1e-9f, -1e9f, 1e9f), ArgumentException) << "too many steps for a word";
}

TEST(WirePrecision, TheStateAuthorityReadsExactlyAndOtherPeersTheWiresValue) {
    ScopedPrefab prefab("test/DeltaPart", BuildPart);
    NetCluster c(2);
    ASSERT_TRUE(c.StartAll());
    NetworkObject* obj = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id()); });
    // The digits go below a millimetre on purpose, so the rounded value differs from the exact one
    // and the two can be told apart.
    const Vector3 exact(1.23456789f, -7.0000123f, 300.0004f);
    const Quaternion turn = Quaternion::Euler(10.123f, 47.77f, -3.3f);
    c.In(0, [&] { obj->GetComponent<NetworkTransform>()->Teleport(exact, turn); });
    auto proxy = [&] { return Find<NetworkTransform>(c.Runner(1), obj->Id()); };
    ASSERT_TRUE(c.StepUntil([&] { return proxy() && (proxy()->Position.Get() - exact).magnitude() < 0.001f; }));
    // Checked after the value has reached the other peer, which shows that sending it did not
    // write the rounded form back into the authority's own properties.
    EXPECT_EQ(obj->GetComponent<NetworkTransform>()->Position.Get(), exact);
    EXPECT_EQ(obj->GetComponent<NetworkTransform>()->Rotation.Get(), turn);
    EXPECT_NE(proxy()->Position.Get(), exact) << "the wire carried millimetres";
    EXPECT_LT(Quaternion::Angle(proxy()->Rotation.Get(), turn), 0.25f);
}

TEST(RemoteSmoothing, ARemoteTransformIsDrawnBetweenTheTicksItReceivesWhileItsPropertiesStayOnThem) {
    ScopedPrefab prefab("test/SmoothedPart", BuildPart);
    ClusterOptions options;
    options.frame = 1.0f / 120.0f; // two frames a tick: some frames fall between ticks
    NetCluster c(2, options);
    ASSERT_TRUE(c.StartAll());
    NetworkObject* obj = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id()); });
    auto proxy = [&] { return Find<NetworkTransform>(c.Runner(1), obj->Id()); };
    ASSERT_TRUE(c.StepUntil([&] { return proxy() != nullptr; }));

    std::vector<float> received;
    float drawnBefore = 0;
    int between = 0;
    for (int frame = 1; frame <= 240; ++frame) {
        // Moves 5 cm a frame along x, always forward, and ends at 240 * 0.05 = 12 m, the value
        // checked at rest.
        c.In(0, [&] { obj->transform()->SetPosition(Vector3(0.05f * static_cast<float>(frame), 0, 0)); });
        c.Step();
        c.In(1, [&] {
            float tick = proxy()->Position.Get().x;
            // Keeps each new property value once, newest last. It must run before the checks
            // below, which read received.back() and need the list not to be empty.
            if (received.empty() || received.back() != tick) received.push_back(tick);
            // The property holds the value of a received tick, while the object's transform holds
            // what is drawn. The test compares the two.
            float drawn = proxy()->transform()->position().x;
            EXPECT_GE(drawn, drawnBefore - 1e-4f) << "frame " << frame << ": the drawing never goes back";
            EXPECT_LE(drawn, received.back() + 1e-4f) << "frame " << frame << ": nor ahead of what arrived";
            // A drawn position within 1 mm of some received value counts as being on a tick.
            // Received values lie at least one 5 cm move apart, so a position drawn between two of
            // them is not mistaken for either, unless it is nearly there.
            bool onATick = std::any_of(received.begin(), received.end(), [&](float x) { return std::fabs(x - drawn) < 1e-3f; });
            if (!onATick) ++between;
            drawnBefore = drawn;
        });
    }
    EXPECT_GT(received.size(), 20u);
    EXPECT_GT(between, 60) << "most frames draw between the received ticks";
    // At rest, the drawing settles on the value received.
    c.Step(30);
    c.In(1, [&] {
        EXPECT_NEAR(proxy()->transform()->position().x, proxy()->Position.Get().x, 1e-4f);
        EXPECT_NEAR(proxy()->Position.Get().x, 12.0f, 1e-3f);
    });
}
