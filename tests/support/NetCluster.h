#pragma once
// N peers in one process: one world and one runner each, all on one in-process session
// service, stepped together on a shared manual clock. Latency and loss are settings of
// the network. Each peer's world is current only while it is stepped (or inside In()).
#include "engine/log/Log.h"
#include "engine/core/World.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/relay/InProcessNetwork.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testkit {

struct ClusterOptions {
    float frame = 1.0f / 60.0f;
    engine::net::relay::LinkConditions link;
    engine::net::relay::ServiceOptions service;
    // Runs for every peer's world before its runner is made (GameCluster sets the game's up).
    std::function<void(engine::World&)> setUpWorld;
};

class NetCluster {
public:
    explicit NetCluster(int peers = 2, ClusterOptions options = {});
    ~NetCluster();
    NetCluster(const NetCluster&) = delete;
    NetCluster& operator=(const NetCluster&) = delete;

    int Count() const { return static_cast<int>(peers_.size()); }
    engine::World& World(int i) { return *peers_.at(static_cast<size_t>(i)).world; }
    // The peer's current runner (null once its object was destroyed).
    engine::net::NetworkRunner* Runner(int i);
    // Gives the peer a fresh runner object (after the last one shut down).
    engine::net::NetworkRunner* NewRunner(int i);
    // A new peer with its own world and runner; returns its index.
    int AddPeer();

    // Arguments for a shared session on this cluster's network.
    engine::net::StartGameArgs Args(const std::string& session = "TEST") const;
    // Starts peer i and steps every peer until the start completes.
    engine::net::StartGameResult Start(int i, engine::net::StartGameArgs args);
    engine::net::StartGameResult Start(int i) { return Start(i, Args()); }
    // Starts every peer in turn on one session; false when one failed.
    bool StartAll(const engine::net::StartGameArgs& args);
    bool StartAll() { return StartAll(Args()); }

    // One frame on every peer, in order.
    void Step(int frames = 1);
    // Frames until `done` answers true (checked before each frame); false after `maxFrames`.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 600);
    double Now() const { return now_; }

    // Runs `fn` with peer i's world current.
    template <class F>
    auto In(int i, F&& fn) {
        engine::World::Scope scope(World(i));
        return fn();
    }

    engine::net::relay::InProcessNetwork& Network() { return *network_; }
    std::shared_ptr<engine::net::relay::InProcessNetwork> NetworkPtr() { return network_; }

    // The log of every peer.
    engine::LogCapture log;

private:
    struct Peer {
        std::unique_ptr<engine::World> world;
        engine::Ref<engine::net::NetworkRunner> runner;
    };
    ClusterOptions options_;
    double now_ = 0;
    std::shared_ptr<engine::net::relay::InProcessNetwork> network_;
    std::vector<Peer> peers_;
};

} // namespace testkit
