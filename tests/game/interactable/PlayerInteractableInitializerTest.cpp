// The stations that belong to one player: spawned with the ape on its owner's client, at most
// four, the linked ones listed among the hands' children on every peer, and gone with the ape.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ContentFile.h"
#include "engine/core/GameObject.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/PlayerInteractableInitializer.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "game/player/PlayerVitalsController.h"
#include "tests/support/NetTestObjects.h"
#include "tests/support/ScopedTestEnvironment.h"
#include "tests/support/game/GameKit.h"
#include "tests/support/game/MatchPeer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using engine::net::NetworkId;
using Orvane::Interactable::PlayerInteractableInitializer;
using Orvane::Interactable::PlayerInteractController;
using ::Player::PlayerController;

// A content folder of its own: two station templates, one that follows its player.
struct StationContent {
    // The destructor body runs before the members go, so the content root points back to its old
    // place before this folder is destroyed.
    testkit::TempFolder folder;
    // Read by the member initializer, so it holds the root that was in force before the
    // constructor body switches it.
    std::string previous = engine::ContentRoot();
    StationContent() {
        std::filesystem::create_directories(folder.path() / "prefabs");
        auto write = [&](const std::string& path, const std::string& text) { std::ofstream(folder / path) << text; };
        write("manifest.json", R"({"networkPrefabs": ["prefabs/Linked.prefab.json", "prefabs/Loose.prefab.json"]})");
        // The extra text lands inside the component array, so it must be empty or start with a
        // comma, and its ids must not reuse 1 to 4. The linked station takes 5.
        auto station = [](const std::string& name, const std::string& extra) {
            return R"({"type": "prefab", "root": {"id": 1, "name": ")" + name + R"(", "components": [
                {"id": 2, "type": "engine::net::NetworkObject"}, {"id": 3, "type": "AuthorityHandler"},
                {"id": 4, "type": "Orvane::Interactable::PlayerInteractTaskComponent"})" + extra + "]}}";
        };
        write("prefabs/Linked.prefab.json", station("Linked", R"(, {"id": 5, "type": "PlayerLinkController"})"));
        write("prefabs/Loose.prefab.json", station("Loose", ""));
        engine::SetContentRoot(folder.path().string() + "/");
    }
    // Tests that run later in the same process load from the former root again.
    ~StationContent() { engine::SetContentRoot(previous); }
};

// Member order matters: the content root is switched before the ape's prefab loads its stations,
// and the cluster, declared last, is torn down first, while the prefab and the content are still
// there.
struct InitializerCrew {
    StationContent content;
    testkit::ScopedPrefab ape{"owned/Ape", [](engine::GameObject& go) {
                                  // The ape stays inactive while its components are wired to each
                                  // other and the station list is filled; switching it on is the
                                  // last step.
                                  go.SetActive(false);
                                  auto* a = go.AddComponent<PlayerController>();
                                  a->VitalsController = go.AddComponent<Orvane::Player::PlayerVitalsController>();
                                  a->animatorController = go.AddComponent<Orvane::Player::PlayerAnimatorController>();
                                  auto* hands = go.AddComponent<PlayerInteractController>();
                                  a->interactController = hands;
                                  hands->PlayerController = a;
                                  auto* init = go.AddComponent<PlayerInteractableInitializer>();
                                  init->playerController = a;
                                  init->playerInteractController = hands;
                                  // Five entries from two templates. The first four are Linked,
                                  // Loose, Linked, Linked, which gives four stations of which
                                  // three are linked; the last Loose is the one beyond the limit.
                                  for (const char* name : {"Linked", "Loose", "Linked", "Linked", "Loose"})
                                      init->InteractablePrefabs.emplace_back(
                                          engine::AssetDatabase::LoadPrefab(std::string("prefabs/") + name + ".prefab.json"));
                                  go.SetActive(true);
                              }};
    testkit::GameCluster c{2};

    InitializerCrew() {
        testkit::MatchPeer::RegisterPrefabs();
        EXPECT_TRUE(c.StartAll());
        c.In(0, [&] {
            c.Runner(0)->Spawn(std::string("testkit/Match"));
            c.Runner(0)->Spawn(std::string("testkit/PlayerSystem"));
        });
        c.Step(2);
    }
    // The spawning peer names its own local player as the last argument. The id is returned rather
    // than the object, since each peer has its own copy to look up.
    NetworkId SpawnApe(int peer) {
        return c.In(peer, [&] {
            return c.Runner(peer)->Spawn(ape.id(), {}, engine::Quaternion::identity, c.Runner(peer)->LocalPlayer())->Id();
        });
    }
    PlayerInteractableInitializer* Init(int peer, NetworkId ape) {
        return testkit::Find<PlayerInteractableInitializer>(c.Runner(peer), ape);
    }
};

} // namespace

TEST(PlayerInteractables, AnApeGetsAtMostFourOfItsStationsAndOnlyTheLinkedOnesAreChildrenOfItsHands) {
    InitializerCrew crew;
    const NetworkId apeId = crew.SpawnApe(1);
    // Minus one stands for an ape that is not on that peer yet, so the count can be polled
    // straight after the spawn.
    auto listed = [&](int peer) { return crew.Init(peer, apeId) ? crew.Init(peer, apeId)->interactableInstances.Count() : -1; };
    // No null check here: the wait below reaches it only after listed(0) has returned 4, because
    // && stops at the first false operand.
    auto children = [&](int peer) {
        return crew.c.In(peer, [&] { return crew.Init(peer, apeId)->playerInteractController->childrenInteractables.Count(); });
    };
    ASSERT_TRUE(crew.c.StepUntil([&] { return listed(0) == 4 && listed(1) == 4 && children(0) == 3; }))
        << "four of the five templates, in order; the loose one is not a child";
    // The ids are copied out while the ape lives, because the list is part of the ape and the ids
    // are needed after it is gone. List order follows template order, so index 0 is Linked and
    // index 1 is Loose.
    std::vector<NetworkId> stations;
    crew.c.In(0, [&] {
        for (auto id : crew.Init(0, apeId)->interactableInstances) stations.push_back(id.Object);
    });
    for (NetworkId id : stations) {
        EXPECT_NE(crew.c.Runner(0)->FindObject(id), nullptr);
        EXPECT_EQ(crew.c.Runner(0)->FindObject(id)->StateAuthority(), crew.c.Runner(1)->LocalPlayer()) << "the ape's owner's";
    }
    crew.c.In(1, [&] {
        PlayerInteractController* hands = crew.Init(1, apeId)->playerInteractController.Get();
        EXPECT_TRUE(hands->childrenInteractables.Contains(stations[0]));
        EXPECT_FALSE(hands->childrenInteractables.Contains(stations[1])) << "the loose one";
    });

    // The ape goes: its stations go on every peer.
    crew.c.In(1, [&] { crew.c.Runner(1)->Despawn(crew.c.Runner(1)->FindObject(apeId)); });
    ASSERT_TRUE(crew.c.StepUntil([&] {
        for (NetworkId id : stations)
            for (int i = 0; i < 2; ++i)
                if (crew.c.Runner(i)->FindObject(id)) return false;
        return true;
    }));
}

TEST(PlayerInteractables, AnOwnerThatShutsDownAsksNoHandsToLetGoOfTheApesStations) {
    InitializerCrew crew;
    const NetworkId apeId = crew.SpawnApe(1);
    auto listed = [&](int peer) { return crew.Init(peer, apeId) ? crew.Init(peer, apeId)->interactableInstances.Count() : -1; };
    ASSERT_TRUE(crew.c.StepUntil([&] { return listed(0) == 4 && listed(1) == 4; }));
    std::vector<NetworkId> stations;
    crew.c.In(0, [&] {
        for (auto id : crew.Init(0, apeId)->interactableInstances) stations.push_back(id.Object);
    });
    // Peer 0 comes to own the stations of peer 1's ape, as the master does after a hand-over.
    for (NetworkId id : stations) crew.c.In(0, [&] { crew.c.Runner(0)->FindObject(id)->RequestStateAuthority(); });
    // The request is not taken as granted: the shutdown waits until peer 0 itself sees its player
    // as the authority of all four.
    ASSERT_TRUE(crew.c.StepUntil([&] {
        for (NetworkId id : stations)
            if (crew.c.Runner(0)->FindObject(id)->StateAuthority() != crew.c.Runner(0)->LocalPlayer()) return false;
        return true;
    }));
    // Quitting takes everything down with the runner no longer running: nothing can be sent.
    crew.c.In(0, [&] { crew.c.Runner(0)->Shutdown(); });
    // The log is searched for a message that must be absent, so some steps have to pass first to
    // give it time to appear.
    crew.c.Step(4);
    EXPECT_FALSE(crew.c.log.Contains(engine::LogType::Warning, "the object is not spawned")) << "no request sent at shutdown";
}
