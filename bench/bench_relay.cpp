// One relay on loopback with many sessions of 8 scripted clients each, for a while: the
// relay's CPU, the bytes per second each client sends and receives, and the time to join.
// Each session's clients speak from a loopback address of their own (127.0.0.2, 127.0.0.3,
// …), as players behind their own routers, so the relay runs with its limits on; the bench
// fails when not every client joined.
// The relay host runs on a thread of its own (its CPU time is that thread's); the clients
// are runners in worlds of their own, spread over a few threads, each with its own UDP link,
// stepped at 60 frames a second, each moving one object every tick.
//
// Full size by default (100 sessions, 60 s); shorter runs through the environment:
//   ORVANE_BENCH_RELAY_SESSIONS, ORVANE_BENCH_RELAY_SECONDS, ORVANE_BENCH_RELAY_THREADS.
#include "bench/RelayBench.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/World.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/Networked.h"
#include "engine/net/udp/UdpRelayHost.h"
#include "engine/net/udp/UdpTransport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <optional>
#include <thread>
#include <vector>

using namespace engine;
using namespace engine::net;
using namespace engine::net::udp;

namespace {

constexpr int kPlayersPerSession = 8;
constexpr double kFrame = 1.0 / 60.0;

using relaybench::Clock;
using relaybench::EnvNumber;
using relaybench::Since;
using relaybench::ThreadCpuSeconds;

// A player's avatar in small: a position, a heading and a step count, all changing every tick.
class Walker : public NetworkBehaviour {
    ENGINE_COMPONENT(Walker)

public:
    Networked<Vector3> Position{this, "Position"};
    Networked<float> Heading{this, "Heading"};
    Networked<int> Steps{this, "Steps"};

    void FixedUpdateNetwork() override {
        if (!HasStateAuthority()) return;
        Position = Position.Get() + Vector3(0.01f, 0, 0.02f);
        Heading = Heading + 1.5f;
        Steps = Steps + 1;
    }
};

using relaybench::RelayThread;

struct ClientStats {
    std::vector<double> joinSeconds;
    int failed = 0;
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;
};

// One thread's clients: their worlds and runners live and die on it.
void RunClients(int first, int count, std::uint16_t port, const std::atomic<int>& phase, std::atomic<int>& joinedCount,
                std::mutex& statsMutex, ClientStats& total, ClientStats& atMark) {
    struct Client {
        std::unique_ptr<World> world;
        NetworkRunner* runner = nullptr;
        std::optional<Task<StartGameResult>> start;
        Clock::time_point startedAt;
        bool spawned = false;
    };
    // One address, and one transport, for each session.
    std::map<int, std::shared_ptr<UdpTransport>> transports;
    auto transportOf = [&](int session) {
        auto& t = transports[session];
        if (!t) {
            UdpLinkOptions link;
            link.localAddress = "127.0." + std::to_string(session / 250) + "." + std::to_string(2 + session % 250);
            t = std::make_shared<UdpTransport>(UdpEndpoint{"127.0.0.1", port}, link);
        }
        return t;
    };
    std::vector<Client> clients(static_cast<size_t>(count));
    ClientStats mine;
    int started = 0;
    auto frameStart = Clock::now();
    bool marked = false;
    while (phase.load() < 3) {
        // Start a few clients each frame so the joins spread a little.
        for (int k = 0; k < 8 && started < count; ++k, ++started) {
            Client& c = clients[static_cast<size_t>(started)];
            c.world = std::make_unique<World>("bench-client");
            World::Scope scope(*c.world);
            c.runner = GameObject::Create("Runner")->AddComponent<NetworkRunner>();
            StartGameArgs args;
            const int session = (first + started) / kPlayersPerSession;
            args.SessionName = "BENCH-" + std::to_string(session);
            args.Transport = transportOf(session);
            args.CustomAppSettings.AppVersion = "bench";
            c.startedAt = Clock::now();
            c.start = c.runner->StartGame(args);
        }
        for (auto& c : clients) {
            if (!c.world) continue;
            World::Scope scope(*c.world);
            c.world->StepRealtime();
            if (c.start && c.start->IsCompleted()) {
                if (c.start->Result().Ok) {
                    mine.joinSeconds.push_back(Since(c.startedAt));
                    c.runner->Spawn(NetworkPrefabTable::IdOf("bench/Walker"));
                    c.spawned = true;
                    ++joinedCount;
                } else {
                    ++mine.failed;
                    ++joinedCount;
                }
                c.start.reset();
            }
        }
        if (phase.load() == 2 && !marked) {
            marked = true;
            std::lock_guard lock(statsMutex);
            for (auto& c : clients)
                if (c.runner && c.spawned && c.world) {
                    World::Scope scope(*c.world);
                    auto s = c.runner->ConnectionStats();
                    atMark.bytesSent += s.bytesSent;
                    atMark.bytesReceived += s.bytesReceived;
                }
        }
        frameStart += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame));
        if (frameStart > Clock::now())
            std::this_thread::sleep_until(frameStart);
        else
            frameStart = Clock::now();
    }
    for (auto& c : clients) {
        if (!c.world) continue;
        World::Scope scope(*c.world);
        if (c.spawned) {
            auto s = c.runner->ConnectionStats();
            mine.bytesSent += s.bytesSent;
            mine.bytesReceived += s.bytesReceived;
        }
        c.world->Shutdown();
    }
    std::lock_guard lock(statsMutex);
    total.joinSeconds.insert(total.joinSeconds.end(), mine.joinSeconds.begin(), mine.joinSeconds.end());
    total.failed += mine.failed;
    total.bytesSent += mine.bytesSent;
    total.bytesReceived += mine.bytesReceived;
}

void BM_RelaySessionsOfEight(benchmark::State& state) {
    Debug::SetConsoleEnabled(false);
    const int sessions = static_cast<int>(EnvNumber("ORVANE_BENCH_RELAY_SESSIONS", 100));
    const double seconds = EnvNumber("ORVANE_BENCH_RELAY_SECONDS", 60);
    const int threads = std::clamp(static_cast<int>(EnvNumber("ORVANE_BENCH_RELAY_THREADS", 8)), 1, 64);
    const int clients = sessions * kPlayersPerSession;
    NetworkPrefabTable::Register("bench/Walker", [] {
        auto* go = GameObject::Create("Walker");
        go->AddComponent<NetworkObject>()->DestroyWhenStateAuthorityLeaves = true;
        go->AddComponent<Walker>();
        return go;
    });

    for (auto _ : state) {
        RelayThread relay;
        std::string error;
        if (!relay.Start(sessions, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        std::atomic<int> phase{1}; // 1 joining, 2 measuring, 3 done
        std::atomic<int> joined{0};
        std::mutex statsMutex;
        ClientStats total, atMark;
        std::vector<std::thread> workers;
        int per = (clients + threads - 1) / threads;
        // Whole sessions per thread keep a session's clients on one clock.
        per = (per + kPlayersPerSession - 1) / kPlayersPerSession * kPlayersPerSession;
        for (int first = 0; first < clients; first += per)
            workers.emplace_back(RunClients, first, std::min(per, clients - first), relay.host->Port(), std::cref(phase),
                                 std::ref(joined), std::ref(statsMutex), std::ref(total), std::ref(atMark));

        auto joinStart = Clock::now();
        while (joined.load() < clients && Since(joinStart) < 120) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        double joinWall = Since(joinStart);
        std::this_thread::sleep_for(std::chrono::seconds(1)); // settle: every object spawned everywhere

        phase = 2;
        relay.Mark();
        auto measureStart = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        double window = Since(measureStart);
        phase = 3;
        for (auto& w : workers) w.join();
        relay.Join();

        double relayCpu = relay.cpuAtEnd - relay.cpuAtMark;
        auto joinedOk = static_cast<double>(total.joinSeconds.size());
        std::vector<double> joins = total.joinSeconds;
        std::sort(joins.begin(), joins.end());
        auto pct = [&](double p) { return joins.empty() ? 0.0 : joins[std::min(joins.size() - 1, static_cast<size_t>(p * static_cast<double>(joins.size())))]; };
        double mean = 0;
        for (double j : joins) mean += j;
        mean = joins.empty() ? 0 : mean / static_cast<double>(joins.size());

        state.SetIterationTime(window);
        state.counters["clients"] = clients;
        state.counters["joined"] = joinedOk;
        state.counters["refused"] = total.failed;
        state.counters["relay_cpu_pct"] = 100.0 * relayCpu / window;
        if (joinedOk > 0) {
            state.counters["down_Bps_per_client"] =
                static_cast<double>(total.bytesReceived - atMark.bytesReceived) / (window * joinedOk);
            state.counters["up_Bps_per_client"] = static_cast<double>(total.bytesSent - atMark.bytesSent) / (window * joinedOk);
        }
        state.counters["relay_datagrams_out_per_s"] = static_cast<double>(relay.atEnd.datagramsSent - relay.atMark.datagramsSent) / window;
        state.counters["relay_datagrams_in_per_s"] =
            static_cast<double>(relay.atEnd.datagramsReceived - relay.atMark.datagramsReceived) / window;
        const double datagrams = static_cast<double>(relay.atEnd.datagramsSent - relay.atMark.datagramsSent +
                                                     relay.atEnd.datagramsReceived - relay.atMark.datagramsReceived);
        // The clients' pace varies with the machine's load: the CPU per datagram compares runs.
        if (datagrams > 0) state.counters["relay_cpu_us_per_datagram"] = 1e6 * relayCpu / datagrams;
        state.counters["relay_send_calls_per_s"] =
            static_cast<double>(relay.atEnd.datagramSendCalls - relay.atMark.datagramSendCalls) / window;
        state.counters["relay_receive_calls_per_s"] =
            static_cast<double>(relay.atEnd.datagramReceiveCalls - relay.atMark.datagramReceiveCalls) / window;
        state.counters["relay_messages_out_per_s"] = static_cast<double>(relay.atEnd.messagesSent - relay.atMark.messagesSent) / window;
        state.counters["relay_connects_refused"] = static_cast<double>(relay.atEnd.connectsRefused);
        state.counters["relay_handshakes_timed_out"] = static_cast<double>(relay.atEnd.handshakesTimedOut);
        state.counters["join_ms_mean"] = mean * 1000;
        state.counters["join_ms_p95"] = pct(0.95) * 1000;
        state.counters["join_ms_max"] = joins.empty() ? 0 : joins.back() * 1000;
        state.counters["all_joined_s"] = joinWall;
        if (static_cast<int>(joinedOk) != clients) {
            std::fprintf(stderr, "bench_relay: only %d of %d clients joined\n", static_cast<int>(joinedOk), clients);
            state.SkipWithError("not every client joined");
        }
    }
    NetworkPrefabTable::Unregister("bench/Walker");
    Debug::SetConsoleEnabled(true);
}
BENCHMARK(BM_RelaySessionsOfEight)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
