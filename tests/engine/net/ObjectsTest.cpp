// Network objects: spawning, despawning, late joiners, authority and its transfer, what a
// leaving player's objects do, scene objects.
#include "engine/core/Transform.h"
#include "engine/net/NetworkBehaviourRef.h"
#include "engine/net/NetworkTransform.h"
#include "tests/support/NetCluster.h"
#include "tests/support/NetTestObjects.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::net;
using namespace testkit;
using testkit::NetCluster;

namespace {

// Records what the authority callbacks report on one peer's copy. The recording members are plain
// fields, so each peer keeps its own and they can be compared between copies.
class AuthorityWatcher : public NetworkBehaviour, public IStateAuthorityChanged, public IAfterSpawned {
    ENGINE_COMPONENT(AuthorityWatcher)

public:
    Networked<int> Owner{this, "Owner"};
    std::vector<PlayerRef> seen;
    bool afterSpawned = false;
    // Stores the holder as the object shows it during the callback, so the list reads as the order
    // of owners. The spawner's own first hold is not in it, as the contested test expects.
    void StateAuthorityChanged() override { seen.push_back(Object()->StateAuthority()); }
    // True only when a Counter sits on the same object and its Spawned has run exactly once by
    // now. On a prefab without a Counter, such as test/Contested, it stays false.
    void AfterSpawned() override { afterSpawned = GetComponent<Counter>() && GetComponent<Counter>()->spawned == 1; }
};

// Tests declare this before their NetCluster. Members are destroyed in reverse order, so the
// prefab is unregistered only after the cluster and its runners are gone.
struct Fixture {
    ScopedPrefab counter{"test/Counter", [](GameObject& go) {
                             go.AddComponent<Counter>();
                             go.AddComponent<AuthorityWatcher>();
                         }};
};

} // namespace

// Peer 0 keeps its object and peer 1 despawns its own, so a third peer that joins afterwards must
// find the first with its latest value and nothing of the second.
TEST(NetObjects, SpawnDespawnAndLateJoinersGetTheLatestState) {
    Fixture f;
    NetCluster c(2);
    ASSERT_TRUE(c.StartAll());
    NetworkObject* kept = c.In(0, [&] { return c.Runner(0)->Spawn(f.counter.id(), Vector3(1, 2, 3)); });
    NetworkObject* gone = c.In(1, [&] { return c.Runner(1)->Spawn(f.counter.id()); });
    ASSERT_TRUE(kept && gone);
    EXPECT_TRUE(kept->GetComponent<AuthorityWatcher>()->afterSpawned) << "after-spawned follows every Spawned";
    // Written after the spawn, so 42 is a later state and not the start value of 5. The late
    // joiner must get this one.
    c.In(0, [&] { kept->GetComponent<Counter>()->Value = 42; });
    c.Step(2);
    NetworkId keptId = kept->Id(), goneId = gone->Id();
    EXPECT_NE(keptId, goneId);
    ASSERT_NE(c.Runner(1)->FindObject(keptId), nullptr);
    EXPECT_EQ(c.Runner(1)->FindObject(keptId)->transform()->position(), Vector3(1, 2, 3));

    std::vector<std::string> despawns;
    // Both peers' callbacks append to one list, which makes the order across peers visible: the
    // despawning owner first, then the other copy. The "?" would show that the owner's callback
    // ran without state.
    gone->GetComponent<Counter>()->onDespawned = [&](bool hasState) { despawns.push_back(hasState ? "owner" : "?"); };
    Counter* goneOnOther = Find<Counter>(c.Runner(0), goneId);
    ASSERT_NE(goneOnOther, nullptr);
    goneOnOther->onDespawned = [&](bool) { despawns.push_back("other"); };
    // The raw pointer must not be used once the instance is destroyed. The Ref can still be asked
    // whether it is alive.
    Ref<NetworkObject> goneRef = gone;
    c.In(1, [&] { c.Runner(1)->Despawn(gone); });
    c.Step(2);
    EXPECT_EQ(despawns, (std::vector<std::string>{"owner", "other"}));
    EXPECT_EQ(c.Runner(0)->FindObject(goneId), nullptr);
    EXPECT_FALSE(goneRef.IsAlive()) << "a despawned instance is destroyed";

    int late = c.AddPeer();
    ASSERT_TRUE(c.Start(late).Ok);
    c.Step();
    Counter* seen = Find<Counter>(c.Runner(late), keptId);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->Value.Get(), 42);
    EXPECT_EQ(seen->spawned, 1);
    EXPECT_EQ(c.Runner(late)->FindObject(goneId), nullptr);
    // A player's raw number is its peer index plus one in these tests: runner 0 is player 1,
    // runner 2 is player 3.
    EXPECT_EQ(c.Runner(late)->FindObject(keptId)->StateAuthority(), PlayerRef::FromRaw(1));
}

// Peer 1 asks to despawn an object that peer 0 spawned. The request changes nothing on either peer
// and leaves a warning in the log.
TEST(NetObjects, OnlyTheStateAuthorityDespawns) {
    Fixture f;
    NetCluster c(2);
    ASSERT_TRUE(c.StartAll());
    NetworkId id = c.In(0, [&] { return c.Runner(0)->Spawn(f.counter.id())->Id(); });
    c.Step(2);
    c.In(1, [&] { c.Runner(1)->Despawn(c.Runner(1)->FindObject(id)); });
    c.Step(2);
    EXPECT_NE(c.Runner(0)->FindObject(id), nullptr);
    EXPECT_NE(c.Runner(1)->FindObject(id), nullptr);
    EXPECT_TRUE(c.log.Contains(LogType::Warning, "only its state authority despawns it"));
}

// SpawnAsync only queues the request and the next step carries it out. The operation and its task
// report the same object.
TEST(NetObjects, AsyncSpawnWithInputAuthorityAndInitializer) {
    Fixture f;
    NetCluster c(2);
    ASSERT_TRUE(c.StartAll());
    NetworkSpawnOp op = c.In(1, [&] {
        // Player 2 is the spawning peer itself, so the object ends up with both state and input
        // authority there. The initializer sets Value before change detection starts, which is why
        // neither peer counts a change.
        return c.Runner(1)->SpawnAsync(f.counter.id(), Vector3(), Quaternion::identity, PlayerRef::FromRaw(2),
                                       [](NetworkRunner*, NetworkObject* o) { o->GetComponent<Counter>()->Value = 77; });
    });
    EXPECT_EQ(op.Status(), NetworkSpawnStatus::Queued);
    // Taken while the spawn is still queued, so the test shows that a task handed out early is
    // completed by the step.
    auto task = op.Task();
    c.Step();
    ASSERT_TRUE(op.IsSpawned());
    ASSERT_TRUE(task.IsCompleted());
    NetworkObject* obj = task.Result();
    ASSERT_EQ(obj, op.Object());
    EXPECT_TRUE(obj->HasStateAuthority());
    EXPECT_TRUE(obj->HasInputAuthority());
    c.Step();
    Counter* remote = Find<Counter>(c.Runner(0), obj->Id());
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->Value.Get(), 77);
    EXPECT_EQ(remote->Object()->InputAuthority(), PlayerRef::FromRaw(2));
    EXPECT_EQ(remote->changes, 0) << "the initializer's value is the spawn state, not a change";
    EXPECT_EQ(obj->GetComponent<Counter>()->changes, 0) << "on the spawning peer neither";

    // A prefab id that yields no instance is still accepted into the queue. The failure appears in
    // the status after the step that tries to create it.
    NetworkSpawnOp bad = c.In(1, [&] { return c.Runner(1)->SpawnAsync(NetworkPrefabId{12345}); });
    c.Step();
    EXPECT_EQ(bad.Status(), NetworkSpawnStatus::FailedToCreateInstance);
}

// Requests reach the service in order; with overrides allowed each is granted in turn, so
// the last one holds the object on every peer.
TEST(NetObjects, AuthorityRequestsAreGrantedInTheOrderTheyArrive) {
    for (bool allowOverride : {true, false}) {
        SCOPED_TRACE(allowOverride ? "override allowed" : "override refused");
        ScopedPrefab prefab("test/Contested", [&](GameObject& go) {
            // ScopedPrefab adds the NetworkObject before it calls this function, so the component
            // can be fetched here instead of added.
            go.GetComponent<NetworkObject>()->AllowStateAuthorityOverride = allowOverride;
            go.AddComponent<AuthorityWatcher>();
        });
        NetCluster c(3);
        ASSERT_TRUE(c.StartAll());
        NetworkId id = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id())->Id(); });
        c.Step(2);
        // Both requests go out before any step, peer 1 first and peer 2 second, so neither
        // requester has seen the other's grant when it asks.
        c.In(1, [&] { c.Runner(1)->FindObject(id)->RequestStateAuthority(); });
        c.In(2, [&] { c.Runner(2)->FindObject(id)->RequestStateAuthority(); });
        EXPECT_FALSE(c.Runner(1)->FindObject(id)->HasStateAuthority()) << "granted by the service, later";
        c.Step(3);
        // With overrides, player 2 gets the object and then player 3 takes it over. Without them,
        // player 1 is still the holder and both requests are refused.
        PlayerRef expected = allowOverride ? PlayerRef::FromRaw(3) : PlayerRef::FromRaw(1);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(c.Runner(i)->FindObject(id)->StateAuthority(), expected) << i;
        // Watched on the first owner's copy. The list must hold both 2 and 3, which shows that the
        // grant in between was delivered too and not just the final holder. When refused, no
        // callback runs at all.
        auto* watcher = c.Runner(0)->FindObject(id)->GetComponent<AuthorityWatcher>();
        if (allowOverride)
            EXPECT_EQ(watcher->seen, (std::vector<PlayerRef>{PlayerRef::FromRaw(2), PlayerRef::FromRaw(3)}));
        else
            EXPECT_TRUE(watcher->seen.empty());
    }
}

// Refusing overrides protects an object only while somebody holds it. Once the holder has left, a
// request is granted even with the flag off.
TEST(NetObjects, ARequesterTakesAnObjectWhoseOwnerLeft) {
    ScopedPrefab prefab("test/Stays", [](GameObject& go) {
        go.GetComponent<NetworkObject>()->AllowStateAuthorityOverride = false;
        go.AddComponent<Counter>();
    });
    NetCluster c(3);
    ASSERT_TRUE(c.StartAll());
    NetworkId id = c.In(1, [&] {
        NetworkObject* o = c.Runner(1)->Spawn(prefab.id());
        // Differs from Counter's start value of 5, so finding 11 later shows that the last state
        // outlived its owner.
        o->GetComponent<Counter>()->Value = 11;
        return o->Id();
    });
    c.Step(2);
    c.In(1, [&] { c.Runner(1)->Shutdown(); });
    c.Step(2);
    NetworkObject* obj = c.Runner(2)->FindObject(id);
    ASSERT_NE(obj, nullptr) << "an object stays when its state authority leaves";
    EXPECT_TRUE(obj->StateAuthority().IsNone());
    EXPECT_EQ(obj->GetComponent<Counter>()->Value.Get(), 11);
    c.In(2, [&] { obj->RequestStateAuthority(); });
    c.Step(2);
    EXPECT_TRUE(obj->HasStateAuthority());
    EXPECT_EQ(c.Runner(0)->FindObject(id)->StateAuthority(), PlayerRef::FromRaw(3));
}

// One leaving player owns an object of each kind: plain objects stay without an owner, those
// marked DestroyWhenStateAuthorityLeaves disappear, and master client objects pass to the new
// master.
TEST(NetObjects, ALeavingPlayersObjectsFollowTheirFlags) {
    ScopedPrefab plain("test/Plain", [](GameObject& go) { go.AddComponent<Counter>(); });
    ScopedPrefab doomed("test/Doomed", [](GameObject& go) {
        go.GetComponent<NetworkObject>()->DestroyWhenStateAuthorityLeaves = true;
        go.AddComponent<Counter>();
    });
    ScopedPrefab masters("test/Masters", [](GameObject& go) {
        go.GetComponent<NetworkObject>()->IsMasterClientObject = true;
        go.AddComponent<Counter>();
    });
    NetCluster c(3);
    ASSERT_TRUE(c.StartAll());
    NetworkId a, b, m, driven;
    c.In(0, [&] {
        a = c.Runner(0)->Spawn(plain.id())->Id();
        b = c.Runner(0)->Spawn(doomed.id())->Id();
        m = c.Runner(0)->Spawn(masters.id())->Id();
        // Player 1 is peer 0, which leaves below. This object therefore loses its input authority
        // as well as its state authority.
        driven = c.Runner(0)->Spawn(plain.id(), {}, Quaternion::identity, PlayerRef::FromRaw(1))->Id();
    });
    c.Step(2);
    c.In(0, [&] { c.Runner(0)->Shutdown(); });
    c.Step(2);
    // Peer 0 has shut down, so only the two remaining runners are asked, and both must agree.
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        NetworkRunner* r = c.Runner(i);
        ASSERT_NE(r->FindObject(a), nullptr);
        EXPECT_TRUE(r->FindObject(a)->StateAuthority().IsNone());
        EXPECT_EQ(r->FindObject(b), nullptr);
        ASSERT_NE(r->FindObject(m), nullptr);
        EXPECT_EQ(r->FindObject(m)->StateAuthority(), PlayerRef::FromRaw(2)) << "the new master takes it";
        EXPECT_TRUE(r->FindObject(driven)->InputAuthority().IsNone());
    }
}

// Ids and references taken from peer 1's copy must resolve to the matching component on peer 0's
// copy, never to the original instance.
TEST(NetObjects, PlayerObjectsAndLookupById) {
    Fixture f;
    NetCluster c(2);
    ASSERT_TRUE(c.StartAll());
    NetworkObject* avatar = c.In(1, [&] {
        NetworkObject* o = c.Runner(1)->Spawn(f.counter.id(), {}, Quaternion::identity, c.Runner(1)->LocalPlayer());
        c.Runner(1)->SetPlayerObject(c.Runner(1)->LocalPlayer(), o);
        c.Runner(1)->SetPlayerObject(PlayerRef::FromRaw(1), o); // not its own player: refused
        return o;
    });
    c.Step(2);
    NetworkObject* seen = c.Runner(0)->GetPlayerObject(PlayerRef::FromRaw(2));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->Id(), avatar->Id());
    EXPECT_EQ(c.Runner(0)->GetPlayerObject(PlayerRef::FromRaw(1)), nullptr);
    NetworkBehaviourId bid = avatar->GetComponent<AuthorityWatcher>()->Id();
    EXPECT_EQ(c.Runner(0)->TryFindBehaviour<AuthorityWatcher>(bid), seen->GetComponent<AuthorityWatcher>());
    // The id names the AuthorityWatcher on that object. Asking for it as a Counter gives null,
    // although the object has a Counter too.
    EXPECT_EQ(c.Runner(0)->TryFindBehaviour<Counter>(bid), nullptr);
    NetworkBehaviourRef<AuthorityWatcher> ref(avatar->GetComponent<AuthorityWatcher>());
    EXPECT_EQ(ref.Get(c.Runner(0)), seen->GetComponent<AuthorityWatcher>());
    // Get without a runner needs a current world to find one, so it is called inside In(0).
    EXPECT_EQ(c.In(0, [&] { return ref.Get(); }), seen->GetComponent<AuthorityWatcher>()) << "the world's runner";
    // A default-constructed reference points at nothing and resolves to null.
    EXPECT_EQ(NetworkBehaviourRef<Counter>().Get(c.Runner(0)), nullptr);
    EXPECT_EQ(WordsOf<NetworkBehaviourRef<Counter>>, 2);
}

// The objects of the session's scene belong to the master client; joiners find them with
// their state, also when the scene loads after they joined.
TEST(NetObjects, SceneObjectsComeWithTheNetworkScene) {
    Fixture f;
    // Each peer that loads the scene runs this builder and makes its own copies. The test relies
    // on the creation order: index 0 is Manager and index 1 is Other.
    SceneRegistry::Register("net/TestMap", [](World&, Scene&) {
        auto* go = GameObject::Create("Manager");
        go->AddComponent<NetworkObject>()->IsMasterClientObject = true;
        go->AddComponent<Counter>();
        auto* other = GameObject::Create("Other");
        other->AddComponent<NetworkObject>();
        // An authored 8 instead of the class's 5 shows that scene objects start from their own
        // defaults.
        other->AddComponent<Counter>()->Value.SetDefault(8);
    });
    NetCluster c(3);
    auto args = c.Args();
    args.Scene.ScenePath = "net/TestMap";
    ASSERT_TRUE(c.Start(0, args).Ok);
    ASSERT_TRUE(c.StepUntil([&] { return c.Runner(0)->IsNetworkSceneLoaded(); }));
    auto objects = c.Runner(0)->GetAllNetworkObjects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_TRUE(objects[0]->IsSceneObject());
    EXPECT_TRUE(objects[0]->HasStateAuthority());
    EXPECT_EQ(objects[1]->GetComponent<Counter>()->Value.Get(), 8);
    // Changed before peers 1 and 2 start. Their own builder produces 8, so the 21 they show can
    // only come from the session's state.
    c.In(0, [&] { objects[1]->GetComponent<Counter>()->Value = 21; });
    ASSERT_TRUE(c.Start(1, args).Ok);
    ASSERT_TRUE(c.Start(2, args).Ok);
    ASSERT_TRUE(c.StepUntil([&] { return c.Runner(2)->GetAllNetworkObjects().size() == 2; }));
    for (int i = 1; i < 3; ++i) {
        auto seen = c.Runner(i)->GetAllNetworkObjects();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1]->GetComponent<Counter>()->Value.Get(), 21) << i;
        EXPECT_EQ(seen[0]->StateAuthority(), PlayerRef::FromRaw(1));
        EXPECT_EQ(seen[0]->GetComponent<Counter>()->spawned, 1);
    }
}

// Every peer builds both objects from the scene itself, so a despawn has to remove a copy that the
// other peer made, and later also one that a joiner makes after the despawn.
TEST(NetObjects, ADespawnedSceneObjectLeavesTheSceneOnEveryPeerAndForLateJoiners) {
    Fixture f;
    SceneRegistry::Register("net/PillMap", [](World&, Scene&) {
        for (const char* name : {"Kept", "Pill"}) {
            auto* go = GameObject::Create(name);
            go->AddComponent<NetworkObject>();
            go->AddComponent<Counter>();
        }
    });
    NetCluster c(3);
    auto args = c.Args();
    args.Scene.ScenePath = "net/PillMap";
    ASSERT_TRUE(c.Start(0, args).Ok);
    ASSERT_TRUE(c.Start(1, args).Ok);
    ASSERT_TRUE(c.StepUntil([&] { return c.Runner(1)->GetAllNetworkObjects().size() == 2; }));
    // GameObject::Find looks in the current world, so the lookup runs inside the chosen peer. It
    // gives null when no object has that name.
    auto named = [&](int peer, const char* name) { return c.In(peer, [&] { return GameObject::Find(name); }); };
    // Taken on peer 1 before the despawn, so the test can poll IsAlive without touching a
    // destroyed object.
    Ref<GameObject> pill = named(1, "Pill");
    ASSERT_TRUE(pill);

    c.In(0, [&] { c.Runner(0)->Despawn(named(0, "Pill")->GetComponent<NetworkObject>()); });
    ASSERT_TRUE(c.StepUntil([&] { return !pill.IsAlive(); })) << "the despawn reaches the other peer's scene";
    c.Step();
    EXPECT_EQ(named(0, "Pill"), nullptr);

    ASSERT_TRUE(c.Start(2, args).Ok);
    // The count alone does not say which object is left, so the wait also asks for Kept by name.
    ASSERT_TRUE(c.StepUntil([&] { return c.Runner(2)->GetAllNetworkObjects().size() == 1 && named(2, "Kept"); }));
    c.Step();
    EXPECT_EQ(named(2, "Pill"), nullptr) << "a late joiner's copy of the despawned object goes too";
    ASSERT_NE(named(2, "Kept"), nullptr);
    EXPECT_TRUE(named(2, "Kept")->GetComponent<NetworkObject>()->IsValid());
}

TEST(NetObjects, TransformFollowsTheStateAuthority) {
    ScopedPrefab prefab("test/Moving", [](GameObject& go) { go.AddComponent<NetworkTransform>(); });
    NetCluster c(2);
    ASSERT_TRUE(c.StartAll());
    NetworkObject* obj = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id(), Vector3(1, 0, 0)); });
    c.Step(2);
    // The test moves the plain transform and writes no networked property. NetworkTransform
    // carries the new position to the other peer, which must come to rest exactly on it.
    c.In(0, [&] { obj->transform()->SetPosition(Vector3(4, 5, 6)); });
    c.Step(3);
    EXPECT_EQ(c.Runner(1)->FindObject(obj->Id())->transform()->position(), Vector3(4, 5, 6));
}
