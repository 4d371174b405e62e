// Every RPC of every networked behaviour type the game registers, called by a peer its
// declaration does not allow, never runs; one open to anyone names its handler's check.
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

    int walked = 0;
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
        c.In(0, [&] { c.Runner(0)->Despawn(spawned); });
        ASSERT_TRUE(c.StepUntil([&] { return !c.Runner(2)->FindObject(id); }));
    }
    EXPECT_GT(walked, 0);
}
