// Cost of the networking layer: 8 peers on the in-process session service, 200 networked
// objects (25 per peer) whose state changes every tick. Reported per tick: microseconds
// of frame time per peer, and bytes the service sends each client.
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/World.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/Networked.h"
#include "engine/net/relay/InProcessNetwork.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace engine;
using namespace engine::net;

namespace {

// Drives eight worlds in lockstep from one simulated clock and times only that stepping. The
// Cluster constructor joins the peers one after another, spawns the objects and gives them a few
// frames to spread. The benchmark then checks that they did, reads the tick and byte counters
// before and after its loop, and divides the differences. Time moves in Cluster::Step alone, while
// joining as well as while measuring, so no wait depends on the wall clock.
constexpr int kPeers = 8;
constexpr int kObjects = 200;
constexpr float kFrame = 1.0f / 60.0f; // one tick per frame at 60 ticks per second

class Drifter : public NetworkBehaviour {
    ENGINE_COMPONENT(Drifter)

public:
    Networked<Vector3> Position{this, "Position"};
    Networked<float> Heading{this, "Heading"};
    Networked<int> Steps{this, "Steps"};
    Networked<bool> Moving{this, "Moving"};

    void FixedUpdateNetwork() override {
        Position = Position.Get() + Vector3(0.01f, 0, 0.02f);
        Heading = Heading + 1.5f;
        Steps = Steps + 1;
    }
};

struct Cluster {
    double now = 0;
    std::shared_ptr<relay::InProcessNetwork> network = std::make_shared<relay::InProcessNetwork>();
    std::vector<std::unique_ptr<World>> worlds;
    std::vector<NetworkRunner*> runners;

    Cluster() {
        // The lambda captures this, so the Cluster must stay at one address for as long as the
        // network may ask for the time.
        network->SetClock([this] { return now; });
        NetworkPrefabTable::Register("bench/Drifter", [] {
            auto* go = GameObject::Create("Drifter");
            go->AddComponent<NetworkObject>();
            go->AddComponent<Drifter>();
            return go;
        });
        for (int i = 0; i < kPeers; ++i) {
            worlds.push_back(std::make_unique<World>("peer"));
            World::Scope scope(*worlds.back());
            auto* go = GameObject::Create("Runner");
            runners.push_back(go->AddComponent<NetworkRunner>());
            StartGameArgs args;
            args.SessionName = "BENCH";
            args.Transport = network;
            args.CustomAppSettings.FixedRegion = "eu";
            // The worlds made so far are stepped until this join completes, so peer 0 is in before
            // peer 1 is created.
            auto task = runners.back()->StartGame(args);
            while (!task.IsCompleted()) Step();
        }
        for (int i = 0; i < kObjects; ++i) {
            // Round robin: object 10 goes to peer 2. The scope and the runner must use the same
            // index.
            World::Scope scope(*worlds[i % kPeers]);
            runners[i % kPeers]->Spawn(NetworkPrefabTable::IdOf("bench/Drifter"));
        }
        for (int i = 0; i < 10; ++i) Step();
    }
    // Each world shuts down inside its own scope. The prefab is unregistered last, once no world
    // is left; the pointers in runners dangle after the clear.
    ~Cluster() {
        for (auto& w : worlds) {
            World::Scope scope(*w);
            w->Shutdown();
        }
        worlds.clear();
        NetworkPrefabTable::Unregister("bench/Drifter");
    }
    void Step() {
        // The clock moves first, so all eight worlds see the same new time within a frame.
        now += kFrame;
        for (auto& w : worlds) w->Step(kFrame);
    }
    std::uint64_t BytesToClients() const {
        std::uint64_t total = 0;
        for (auto* r : runners) total += r->ConnectionStats().bytesReceived;
        return total;
    }
};

void BM_EightPeersTwoHundredObjects(benchmark::State& state) {
    Debug::SetConsoleEnabled(false);
    Cluster cluster;
    int objects = 0;
    for (auto* r : cluster.runners) objects += static_cast<int>(r->GetAllNetworkObjects().size());
    // Each peer must list all 200 objects, 1,600 in total. On an error the timed loop does not
    // run, ticks stays 0, and the check below avoids a division by zero.
    if (objects != kPeers * kObjects) state.SkipWithError("not every peer sees every object");
    std::uint64_t bytesBefore = cluster.BytesToClients();
    int ticksBefore = cluster.runners[0]->Tick();
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        cluster.Step();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    int ticks = cluster.runners[0]->Tick() - ticksBefore;
    std::uint64_t bytes = cluster.BytesToClients() - bytesBefore;
    if (ticks > 0) {
        // One Step runs all the peers in turn, hence the division by kPeers: 0.016 s over 100
        // ticks is 16,000 / 800 = 20 us.
        state.counters["us_per_tick_per_peer"] = seconds * 1e6 / (static_cast<double>(ticks) * kPeers);
        state.counters["bytes_per_tick_per_client"] = static_cast<double>(bytes) / (static_cast<double>(ticks) * kPeers);
    }
    state.counters["ticks"] = ticks;
    Debug::SetConsoleEnabled(true);
}
BENCHMARK(BM_EightPeersTwoHundredObjects)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
