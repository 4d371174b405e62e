// Every RPC of every networked behaviour type the game registers, called by a peer its
// declaration does not allow, never runs; one open to anyone names its handler's check, and
// sent by a peer that holds nothing with arguments no real caller sends (players and objects
// it does not hold, indexes, times and amounts past any table), changes nothing on the master.
#include "engine/assets/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/Protocol.h"
#include "tests/support/NetTestObjects.h"
#include "tests/support/RawNetPeer.h"
#include "tests/support/game/GameKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::net;

namespace {

// The registered component types that are networked behaviours with RPCs.
std::vector<std::string> TypesWithRpcs(testkit::NetCluster& c) {
    std::vector<std::string> out;
    c.In(0, [&] {
        for (const std::string& name : TypeRegistry::ComponentNames()) {
            std::unique_ptr<Component> made = TypeRegistry::CreateComponent(name);
            auto* b = dynamic_cast<NetworkBehaviour*>(made.get());
            if (b && !b->Rpcs().empty()) out.push_back(name);
        }
    });
    return out;
}

// A payload whose player arguments name the master and whose object arguments name the
// RPC's own object: neither is the raw peer.
std::vector<std::uint32_t> PayloadNamingOthers(const net::detail::RpcBase& rpc, PlayerRef other, NetworkId object) {
    std::vector<std::uint32_t> words(static_cast<size_t>(rpc.PayloadWords()), 0u);
    for (const net::detail::RpcArgument& a : rpc.Arguments()) {
        if (a.kind == net::detail::RpcArgumentKind::Player) NetworkWords<PlayerRef>::Write(words.data() + a.offset, other);
        if (a.kind == net::detail::RpcArgumentKind::Object) NetworkWords<NetworkId>::Write(words.data() + a.offset, object);
    }
    return words;
}

// The same, with every other word past what any caller sends: as an index beyond every table,
// as an amount far out of range, as a float a finite 3.4e38.
std::vector<std::uint32_t> ForgedPayload(const net::detail::RpcBase& rpc, PlayerRef other, NetworkId object) {
    std::vector<std::uint32_t> words(static_cast<size_t>(rpc.PayloadWords()), 0x7F7FFFFFu);
    for (const net::detail::RpcArgument& a : rpc.Arguments()) {
        if (a.kind == net::detail::RpcArgumentKind::Player) NetworkWords<PlayerRef>::Write(words.data() + a.offset, other);
        if (a.kind == net::detail::RpcArgumentKind::Object) NetworkWords<NetworkId>::Write(words.data() + a.offset, object);
    }
    return words;
}

// Open to anyone on purpose, with a forged call that may still move the master's state within
// the bounds its handler keeps (named in its declaration).
const std::set<std::string> kOpenOnPurpose = {
    // Every peer's hazards and stations add room units; the sums saturate.
    "RPC_IncrementEmergency", "RPC_DecrementEmergency", "RPC_DoorsClosed", "RPC_VentsActive",
    "RPC_IncrementTemperature", "RPC_DecrementTemperature", "RPC_IncrementO2", "RPC_DecrementO2",
    // Another ape's hit: forces and stun time are clamped, stamina to one bar.
    "Rpc_ApplyImpulseStun", "Rpc_SubstractStamina",
};

} // namespace

TEST(GameRpcs, NoneRunsFromASenderItsDeclarationDoesNotAllow) {
    // Peer 0 is the master and holds the state authority, peer 1 the input authority, peer 2
    // neither; the raw peer is a plain proxy and not the master.
    testkit::GameCluster c(3);
    ASSERT_TRUE(c.StartAll());
    testkit::RawNetPeer raw(c.Network());
    raw.Join("TEST");
    ASSERT_TRUE(c.StepUntil([&] { return c.Runner(0)->ActivePlayers().size() == 4; }));
    const PlayerRef master = c.Runner(0)->LocalPlayer();
    ASSERT_EQ(c.Runner(0)->MasterClient(), master);

    const std::vector<std::string> types = TypesWithRpcs(c);
    for (const char* known : {"Player::PlayerController", "Orvane::Ship::ShipSystem", "Orvane::GameStateMachine",
                              "Orvane::PlayStateBehaviour", "PlayerNetworkData"})
        EXPECT_NE(std::find(types.begin(), types.end(), known), types.end()) << known << " is walked";

    struct Open {
        std::string type;
        std::string name;
        size_t rpc;
        int behaviour;
    };
    std::vector<Open> open;
    int walked = 0, forged = 0;
    for (const std::string& type : types) {
        SCOPED_TRACE(type);
        testkit::ScopedPrefab prefab("rpc-walk/" + type, [type](GameObject& go) {
            go.AddComponent(TypeRegistry::CreateComponent(type));
        });
        NetworkObject* spawned = c.In(0, [&] {
            return c.Runner(0)->Spawn(prefab.id(), {}, Quaternion::identity, c.Runner(1)->LocalPlayer());
        });
        ASSERT_NE(spawned, nullptr);
        const NetworkId id = spawned->Id();
        ASSERT_TRUE(c.StepUntil([&] { return c.Runner(1)->FindObject(id) && c.Runner(2)->FindObject(id); }));

        // The behaviour's copy on each peer, and its index on the object.
        std::vector<NetworkBehaviour*> copies;
        int behaviourIndex = -1;
        for (int peer = 0; peer < 3; ++peer) {
            std::vector<NetworkBehaviour*> all = c.Runner(peer)->FindObject(id)->NetworkedBehaviours();
            for (size_t i = 0; i < all.size(); ++i)
                if (TypeRegistry::NameOf(*all[i]) == type) {
                    copies.push_back(all[i]);
                    behaviourIndex = static_cast<int>(i);
                }
        }
        ASSERT_EQ(copies.size(), 3u);

        for (size_t k = 0; k < copies[0]->Rpcs().size(); ++k) {
            const net::detail::RpcBase& rpc = *copies[0]->Rpcs()[k];
            SCOPED_TRACE(rpc.Name());
            EXPECT_TRUE(rpc.DeclarationError().empty()) << rpc.DeclarationError();
            const RpcSources& from = rpc.Sources();
            if (from.IsAnyone()) {
                EXPECT_GE(std::strlen(from.OwnCheck()), 12u) << "an RPC open to anyone names its handler's check";
                open.push_back({type, rpc.Name(), k, behaviourIndex});
                continue;
            }
            ASSERT_EQ(from.Roles() & static_cast<RpcRoleMask>(RpcTargets::Proxies), 0)
                << "a plain proxy may send it: give the walk a sender it refuses";
            auto runs = [&] {
                std::uint64_t n = 0;
                for (NetworkBehaviour* b : copies) n += b->Rpcs()[k]->TimesRun();
                return n;
            };
            auto refused = [&] {
                std::uint64_t n = 0;
                for (int peer = 0; peer < 3; ++peer) n += c.Runner(peer)->RpcStats().refused;
                return n;
            };
            const std::uint64_t runsBefore = runs(), refusedBefore = refused();
            std::vector<std::uint32_t> payload = PayloadNamingOthers(rpc, master, id);
            if (rpc.IsTargeted())
                raw.Rpc(id, rpc.Index(), payload, wire::kToPlayer, master, behaviourIndex);
            else
                raw.Rpc(id, rpc.Index(), payload, wire::kToProxies | wire::kToStateAuthority | wire::kToInputAuthority, {},
                        behaviourIndex);
            EXPECT_TRUE(c.StepUntil([&] { return refused() > refusedBefore; })) << "a peer refused it";
            EXPECT_EQ(runs(), runsBefore) << "the body never ran";
            ++walked;
        }
        // Each open RPC, forged by the raw peer: the master's copy of the object stays as it was.
        for (const Open& o : open) {
            if (o.type != type || kOpenOnPurpose.contains(o.name)) continue;
            SCOPED_TRACE(o.name);
            const net::detail::RpcBase& rpc = *copies[0]->Rpcs()[o.rpc];
            auto runs = [&] {
                std::uint64_t n = 0;
                for (NetworkBehaviour* b : copies) n += b->Rpcs()[o.rpc]->TimesRun();
                return n;
            };
            const std::vector<std::uint32_t> before = c.In(0, [&] { return c.Runner(0)->FindObject(id)->StateWords(); });
            const std::uint64_t runsBefore = runs();
            std::vector<std::uint32_t> payload = ForgedPayload(rpc, master, id);
            if (rpc.IsTargeted())
                raw.Rpc(id, rpc.Index(), payload, wire::kToPlayer, master, o.behaviour);
            else
                raw.Rpc(id, rpc.Index(), payload, wire::kToProxies | wire::kToStateAuthority | wire::kToInputAuthority, {},
                        o.behaviour);
            EXPECT_TRUE(c.StepUntil([&] { return runs() > runsBefore; })) << "its handler heard it";
            c.Step(3);
            EXPECT_EQ(c.In(0, [&] { return c.Runner(0)->FindObject(id)->StateWords(); }), before)
                << "a forged call changed the master's state";
            ++forged;
        }
        c.In(0, [&] { c.Runner(0)->Despawn(spawned); });
        ASSERT_TRUE(c.StepUntil([&] { return !c.Runner(2)->FindObject(id); }));
    }
    EXPECT_GT(walked, 0);
    EXPECT_GT(forged, 0);
    // The requests the validator decides are open ones the walk forged.
    for (const char* decided : {"Rpc_RequestApplyShipSideEffect", "Rpc_RequestAddTaskPenalty",
                                "Rpc_NotifyCreditReceivedForRevive", "Rpc_NotifyBlamedForKillingAlly"})
        EXPECT_TRUE(std::any_of(open.begin(), open.end(), [&](const Open& o) { return o.name == decided; })) << decided;
}
