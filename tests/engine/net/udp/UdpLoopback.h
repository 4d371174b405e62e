/*
 * Runs a whole network session, relays and clients, inside one test without extra threads. A test
 * adds a relay first, then peers, whose default transport points at relay 0, and starts each
 * peer's runner. Nothing moves unless Pump runs: it calls the extra hooks, services the relays and
 * then steps the worlds, and Start and the waiting helpers are loops around it. Code that touches
 * a peer's objects goes through In, which makes that peer's world current for the call. The Beacon
 * component gives the tests one replicated value and one RPC to watch.
 */
#pragma once
// Relays and peers over real UDP sockets on 127.0.0.1, all on the test's thread: each Pump
// services every relay host and steps every peer's world on the real clock. Ports are
// chosen by the system. A relay can be left unserviced to play one that stopped answering.
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/World.h"
#include "engine/net/NetworkEvents.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/Networked.h"
#include "engine/net/Rpc.h"
#include "engine/net/udp/UdpRelayHost.h"
#include "engine/net/udp/UdpTransport.h"
#include "tests/support/NetTestObjects.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace udptest {

using namespace engine;
using namespace engine::net;
using namespace engine::net::udp;

// A networked counter whose RPC records the sender it was handed.
class Beacon : public NetworkBehaviour {
    ENGINE_COMPONENT(Beacon)

public:
    Networked<int> Value{this, "Value"};
    Rpc<int> Note{this, "Note", RpcSources::Anyone("any peer may note a value"), RpcTargets::All,
                  [this](int v, RpcInfo info) {
                      notes.push_back(v);
                      // Pushed together with the value, so `notes[k]` came from `sources[k]`.
                      sources.push_back(info.Source);
                  }};
    std::vector<int> notes;
    std::vector<PlayerRef> sources;
};

inline const char* kBeacon = "udptest/Beacon";
inline const char* kLeavingBeacon = "udptest/LeavingBeacon";

// Runs for each fixture that is built, so the same names are registered again within one test
// program.
inline void RegisterPrefabs() {
    NetworkPrefabTable::Register(kBeacon, [] {
        auto* go = GameObject::Create("Beacon");
        go->AddComponent<NetworkObject>();
        go->AddComponent<Beacon>();
        return go;
    });
    NetworkPrefabTable::Register(kLeavingBeacon, [] {
        auto* go = GameObject::Create("LeavingBeacon");
        // The only setting that differs from the plain beacon; it lets a test compare what becomes
        // of the two objects when their owner goes.
        go->AddComponent<NetworkObject>()->DestroyWhenStateAuthorityLeaves = true;
        go->AddComponent<Beacon>();
        return go;
    });
}

// Port 0 leaves the choice to the system, so the port must be read from the started host. The
// time-out of one second keeps the tests of silence short.
inline RelayHostOptions LoopbackRelay(const std::string& region = "eu") {
    RelayHostOptions o;
    o.bindAddress = "127.0.0.1";
    o.port = 0;
    o.region = region;
    o.peerTimeout = 1.0;
    return o;
}

class UdpLoopback {
public:
    UdpLoopback() {
        Debug::SetConsoleEnabled(false);
        RegisterPrefabs();
    }
    // Each world is shut down while it is the current one and while the relays still exist. The
    // peers go before the relays for the same reason.
    ~UdpLoopback() {
        for (auto& p : peers_) {
            World::Scope scope(*p.world);
            p.world->Shutdown();
        }
        peers_.clear();
        relays_.clear();
        Debug::SetConsoleEnabled(true);
    }
    UdpLoopback(const UdpLoopback&) = delete;
    UdpLoopback& operator=(const UdpLoopback&) = delete;

    // Returns the index the other methods take. The relay is started here because Endpoint needs
    // its real port.
    size_t AddRelay(RelayHostOptions options = LoopbackRelay()) {
        auto host = std::make_unique<UdpRelayHost>(std::move(options));
        std::string error;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(host->Start(error)) << error;
        relays_.push_back(Relay{std::move(host), true});
        return relays_.size() - 1;
    }
    UdpRelayHost& RelayHost(size_t i = 0) { return *relays_.at(i).host; }
    UdpEndpoint Endpoint(size_t i = 0) { return UdpEndpoint{"127.0.0.1", RelayHost(i).Port()}; }
    // While false the relay is not serviced: it stops answering.
    void SetServiced(size_t i, bool serviced) { relays_.at(i).serviced = serviced; }
    // While true the peer's world is not stepped, so its link goes silent.
    void SetFrozen(int i, bool frozen) { peers_.at(static_cast<size_t>(i)).frozen = frozen; }

    // The scope lasts until `fn` has returned, so its result is computed in the peer's world, and
    // the world that was current before is not left replaced.
    template <class F>
    auto In(int i, F&& fn) {
        engine::World::Scope scope(World(i));
        return fn();
    }

    // A peer whose runner connects through `transport` (default: straight to relay 0).
    int AddPeer(std::shared_ptr<INetTransport> transport = nullptr, UdpLinkOptions link = Link()) {
        Peer p;
        // Named before the peer is stored, so the number in the name equals the index returned:
        // the first peer is `udp-peer0`.
        p.world = std::make_unique<engine::World>("udp-peer" + std::to_string(peers_.size()));
        // With no transport given, relay 0 must already exist, as Endpoint(0) looks it up. `link`
        // is used only in that case and is ignored when a transport is passed.
        p.transport = transport ? transport : std::make_shared<UdpTransport>(Endpoint(0), link);
        peers_.push_back(std::move(p));
        int i = static_cast<int>(peers_.size()) - 1;
        // Comes after the push because NewRunner finds the peer by its index.
        NewRunner(i);
        return i;
    }
    static UdpLinkOptions Link() {
        UdpLinkOptions l;
        l.timeout = 1.0;
        return l;
    }
    // Puts a fresh runner in the peer's world and makes it the one Runner returns. The peer's
    // world and transport stay the same.
    NetworkRunner* NewRunner(int i) {
        return In(i, [&] {
            auto* go = GameObject::Create("Runner");
            go->AddComponent<NetworkEvents>();
            auto* r = go->AddComponent<NetworkRunner>();
            peers_.at(static_cast<size_t>(i)).runner = r;
            return r;
        });
    }
    // Can be null once the runner's object is gone; Start checks for that.
    NetworkRunner* Runner(int i) { return peers_.at(static_cast<size_t>(i)).runner.Get(); }
    engine::World& World(int i) { return *peers_.at(static_cast<size_t>(i)).world; }

    StartGameArgs Args(int i, const std::string& session = "ROOM") {
        StartGameArgs a;
        a.SessionName = session;
        a.Transport = peers_.at(static_cast<size_t>(i)).transport;
        a.CustomAppSettings.AppVersion = "1.0";
        return a;
    }
    StartGameResult Start(int i, StartGameArgs args) {
        // A peer whose earlier runner is gone gets a new one, so the same index can be started
        // again.
        NetworkRunner* r = Runner(i) ? Runner(i) : NewRunner(i);
        auto task = In(i, [&] { return r->StartGame(std::move(args)); });
        // The relay and the other peers live on this thread, so the task can only finish while
        // they are pumped.
        PumpUntil([&] { return task.IsCompleted(); }, 15);
        // A reason of the harness's own, which the tests tell apart from the ConnectionTimeout
        // that a runner reports itself.
        if (!task.IsCompleted()) return StartGameResult{false, ShutdownReason::CloudTimeout, "the start did not complete"};
        return task.Result();
    }
    StartGameResult Start(int i, const std::string& session = "ROOM") { return Start(i, Args(i, session)); }

    NetworkObject* Spawn(int i, const char* prefab = kBeacon) {
        return In(i, [&] { return Runner(i)->Spawn(NetworkPrefabTable::IdOf(prefab)); });
    }
    template <class T>
    T* Find(int i, NetworkId id) {
        return testkit::Find<T>(Runner(i), id);
    }

    // Runs at each Pump (a raw client's link is serviced that way).
    void Also(std::function<void()> f) { also_.push_back(std::move(f)); }

    void Pump() {
        // Hooks run first, so what a raw client sends here can be read by the relay in the same
        // Pump.
        for (auto& f : also_) f();
        for (auto& r : relays_)
            if (r.serviced && r.host->IsRunning()) r.host->Service(0);
        for (auto& p : peers_) {
            if (p.frozen) continue;
            engine::World::Scope scope(*p.world);
            p.world->StepRealtime();
        }
        // Gives the sockets and the real clock time to move and keeps a waiting test from using a
        // whole core.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // `seconds` is a failure guard only: the wait ends with `done`.
    bool PumpUntil(const std::function<bool()>& done, double seconds = 60) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before the clock and before any pumping: if it already holds,
        // nothing is pumped, and if it comes true in the last Pump the wait still succeeds.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Pump();
        }
        return true;
    }
    void PumpFor(double seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) Pump();
    }

    // Declared before the relays and peers, so it is destroyed after them and is still there while
    // they shut down.
    LogCapture log;

private:
    struct Relay {
        std::unique_ptr<UdpRelayHost> host;
        bool serviced = true;
    };
    struct Peer {
        std::unique_ptr<engine::World> world;
        std::shared_ptr<INetTransport> transport;
        // A Ref and not a raw pointer, since the world owns the runner's object and may destroy it
        // during a test.
        Ref<NetworkRunner> runner;
        bool frozen = false;
    };
    std::vector<Relay> relays_;
    std::vector<Peer> peers_;
    std::vector<std::function<void()>> also_;
};

} // namespace udptest
