// A ship's worth of state through the UDP relay on loopback, two workloads.
//
// Parts: in each session the master client owns 200 ship parts (a transform and a condition
// each) of which 5 % change every tick, and each of the 8 players moves an avatar (a
// transform walking a circle). 60 ticks a second. Reports per client and tick the message
// bytes down and up, the kbit/s down and up with every header (ENet's, and 28 bytes of IP
// and UDP per datagram), the largest UDP datagram either way, the clients' CPU per tick and
// peer, and the relay's CPU.
//
// Map: eight game peers in one process, each with its own UDP link to the relay, host and
// join a session of the content's map (its scene with every station), launch the mission and
// walk their apes about it, stepped at 60 frames a second in real time. Reports the same
// kbit/s down and up per client with headers and the largest datagrams.
//
// One session for 20 s by default; through the environment:
//   ORVANE_BENCH_SHIP_SESSIONS, ORVANE_BENCH_SHIP_SECONDS, ORVANE_BENCH_SHIP_THREADS (parts);
//   ORVANE_BENCH_SHIP_SECONDS also sets the map workload's measuring window.
#include "bench/RelayBench.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/NetworkTransform.h"
#include "engine/net/Networked.h"
#include "engine/net/udp/UdpRelayHost.h"
#include "engine/net/udp/UdpTransport.h"
#include "game/mission/GameStateMachine.h"
#include "game/mission/PlayStateBehaviour.h"
#include "game/player/PlayerInputBehaviour.h"
#include "game/player/PlayerSystem.h"
#include "tests/support/game/SessionPeers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace engine;
using namespace engine::net;
using namespace engine::net::udp;

namespace {

// Client k of a worker belongs to that worker's session k / 8 and is its first player when k % 8
// is 0, so this number drives the grouping, the start order and who spawns the ship parts.
constexpr int kPlayersPerSession = 8;
constexpr int kShipParts = 200;
constexpr double kFrame = 1.0 / 60.0;
// 20 bytes of IPv4 header plus 8 of UDP, charged once per datagram, so many small datagrams cost
// more than a few large ones carrying the same payload.
constexpr double kIpUdpHeader = 28;

using relaybench::Clock;
using relaybench::EnvNumber;
using relaybench::Since;
using relaybench::ThreadCpuSeconds;

// A hatch, a valve, a light: one in twenty changes its condition on any tick.
class ShipPart : public NetworkBehaviour {
    ENGINE_COMPONENT(ShipPart)

public:
    Networked<int> Condition{this, "Condition", 100};

    void FixedUpdateNetwork() override {
        // Runs on every peer that holds a copy, but just the owner may write. The other copies get
        // the value over the network.
        if (!HasStateAuthority()) return;
        // The id shifts each part's turn so that the changes are spread over the ticks: the part
        // with id 7 changes on ticks 13, 33, 53. Adding one makes each write differ from the value
        // before it.
        if ((static_cast<std::uint32_t>(Runner()->Tick()) + Object()->Id().Raw) % 20 == 0) Condition = Condition + 1;
    }
};

// A player's avatar walking a circle at about 4 m/s, facing where it goes.
class Walker : public NetworkBehaviour {
    ENGINE_COMPONENT(Walker)

public:
    void FixedUpdateNetwork() override {
        if (!HasStateAuthority()) return;
        // The angle comes from the tick alone, so no error builds up and no state is kept. 0.8
        // rad/s on the 5 m radius gives 4 m/s, a full circle in about 7.9 s. The id adds 0 to 6
        // radians so that the avatars don't all move in step.
        float a = static_cast<float>(Runner()->Tick()) * Runner()->DeltaTime() * 0.8f + static_cast<float>(Object()->Id().Raw % 7);
        transform()->SetPositionAndRotation(Vector3(5.0f * std::cos(a), 1.0f, 5.0f * std::sin(a)),
                                            Quaternion::Euler(0, -a * Mathf::Rad2Deg, 0));
    }
};

using relaybench::RelayThread;

// Sums over clients. The counters in start and end run from each client's connection, so just
// their difference describes the measuring window. largestDown is a maximum read at the end and
// has no counterpart at the mark.
struct Totals {
    int joined = 0;
    int failed = 0;
    TransportStats start, end;
    double cpu = 0;
    std::uint64_t ticks = 0;
    std::uint64_t largestDown = 0;
};

// Sums field by field, so a new counter stays at zero in the totals until it is added here. The
// largest datagram is left out because maxima can't be summed; callers combine it with std::max.
void Add(TransportStats& into, const TransportStats& s) {
    into.bytesSent += s.bytesSent;
    into.bytesReceived += s.bytesReceived;
    into.datagramsSent += s.datagramsSent;
    into.datagramsReceived += s.datagramsReceived;
    into.datagramBytesSent += s.datagramBytesSent;
    into.datagramBytesReceived += s.datagramBytesReceived;
}

// One thread's sessions: their worlds and runners live and die on it.
void RunClients(int firstSession, int sessions, std::uint16_t port, const std::atomic<int>& phase, std::atomic<int>& joinedCount,
                std::mutex& totalsMutex, Totals& totals) {
    struct Client {
        std::unique_ptr<World> world;
        // Not owned: the runner lives on an object in the world above, so it must not be used once
        // that world has shut down.
        NetworkRunner* runner = nullptr;
        std::optional<Task<StartGameResult>> start;
        bool ready = false;
        int tickAtMark = 0;
    };
    auto transport = std::make_shared<UdpTransport>(UdpEndpoint{"127.0.0.1", port});
    const int count = sessions * kPlayersPerSession;
    // Sized once and never grown, so references to its elements stay valid. Worlds are made later,
    // when a client's turn to start comes, hence the checks for a null world below.
    std::vector<Client> clients(static_cast<size_t>(count));
    Totals mine;
    int started = 0;
    auto frameStart = Clock::now();
    bool marked = false;
    double cpuAtMark = 0;
    while (phase.load() < 3) {
        // The first player of a session starts alone, so it is the master; the rest follow.
        for (int k = 0; k < 8 && started < count; ++k) {
            bool first = started % kPlayersPerSession == 0;
            // Rounds down to the index of the session's first player: for client 13 that is 13 - 5
            // = 8. Until that one is ready nobody after it starts either, so a refused master
            // holds back the rest of this worker's clients.
            if (!first && !clients[static_cast<size_t>(started - started % kPlayersPerSession)].ready) break;
            Client& c = clients[static_cast<size_t>(started)];
            c.world = std::make_unique<World>("bench-ship");
            // Makes this client's world the current one, which is where GameObject::Create puts
            // the runner. Each touch of a client below needs its own scope, as one thread serves
            // many worlds.
            World::Scope scope(*c.world);
            c.runner = GameObject::Create("Runner")->AddComponent<NetworkRunner>();
            StartGameArgs args;
            // firstSession keeps the names distinct between workers: with firstSession 2, client
            // 11 joins SHIP-3, since 11 / 8 is 1.
            args.SessionName = "SHIP-" + std::to_string(firstSession + started / kPlayersPerSession);
            args.Transport = transport;
            args.CustomAppSettings.AppVersion = "bench";
            c.start = c.runner->StartGame(args);
            ++started;
            // A new master needs frames to finish joining, so starting its followers in this same
            // pass would be pointless. When a session's seven followers start, the eighth turn of
            // the loop can still start the next session's master.
            if (first) break;
        }
        for (size_t i = 0; i < clients.size(); ++i) {
            Client& c = clients[i];
            if (!c.world) continue;
            World::Scope scope(*c.world);
            c.world->StepRealtime();
            // The start is polled once a frame rather than waited for, since the join can only
            // advance while the worlds keep stepping. The reset below makes this branch run once
            // per client, so nothing is spawned twice.
            if (c.start && c.start->IsCompleted()) {
                if (c.start->Result().Ok) {
                    // The session's first player spawns all the parts and so owns them. They stand
                    // in a grid of 20 by 10: part 45 gets x = 5 * 2 = 10 and z = 2 * 3 = 6.
                    if (i % kPlayersPerSession == 0)
                        for (int p = 0; p < kShipParts; ++p)
                            c.runner->Spawn(NetworkPrefabTable::IdOf("bench/ShipPart"),
                                            Vector3(static_cast<float>(p % 20) * 2.0f, 0, static_cast<float>(p / 20) * 3.0f));
                    c.runner->Spawn(NetworkPrefabTable::IdOf("bench/Avatar"));
                    c.ready = true;
                    ++mine.joined;
                } else {
                    ++mine.failed;
                }
                // Counts refusals as well as joins: the benchmark waits for an answer to each
                // start, not for a success.
                ++joinedCount;
                c.start.reset();
            }
        }
        // Each worker takes its own mark, on the first frame on which it sees phase 2. The flag
        // keeps later frames from moving the mark.
        if (phase.load() == 2 && !marked) {
            marked = true;
            cpuAtMark = ThreadCpuSeconds();
            for (auto& c : clients)
                if (c.ready && c.world) {
                    World::Scope scope(*c.world);
                    Add(mine.start, c.runner->ConnectionStats());
                    c.tickAtMark = c.runner->Tick();
                }
        }
        // The deadline advances from the previous deadline, not from the time of waking, so
        // oversleeping doesn't slow the average rate. A frame that overran sets the deadline to
        // now, which avoids a burst of catch-up frames.
        frameStart += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame));
        if (frameStart > Clock::now())
            std::this_thread::sleep_until(frameStart);
        else
            frameStart = Clock::now();
    }
    // Read before the shutdowns below so that teardown isn't charged to the clients. It covers
    // everything this thread did since the mark, for all its worlds together.
    mine.cpu = ThreadCpuSeconds() - cpuAtMark;
    for (auto& c : clients) {
        if (!c.world) continue;
        World::Scope scope(*c.world);
        if (c.ready) {
            // The statistics and the tick must be read before Shutdown, which ends the world the
            // runner lives in.
            auto s = c.runner->ConnectionStats();
            Add(mine.end, s);
            mine.largestDown = std::max(mine.largestDown, s.largestDatagramReceived);
            mine.ticks += static_cast<std::uint64_t>(c.runner->Tick() - c.tickAtMark);
        }
        c.world->Shutdown();
    }
    // Results are gathered locally and merged once, so workers don't contend for the lock while
    // they are being measured.
    std::lock_guard lock(totalsMutex);
    totals.joined += mine.joined;
    totals.failed += mine.failed;
    Add(totals.start, mine.start);
    Add(totals.end, mine.end);
    totals.cpu += mine.cpu;
    totals.ticks += mine.ticks;
    totals.largestDown = std::max(totals.largestDown, mine.largestDown);
}

void BM_ShipThroughRelay(benchmark::State& state) {
    Debug::SetConsoleEnabled(false);
    const int sessions = static_cast<int>(EnvNumber("ORVANE_BENCH_SHIP_SESSIONS", 1));
    const double seconds = EnvNumber("ORVANE_BENCH_SHIP_SECONDS", 20);
    // The lower bound of 1 also protects the division that shares out the sessions below.
    const int threads = std::clamp(static_cast<int>(EnvNumber("ORVANE_BENCH_SHIP_THREADS", 1)), 1, 64);
    const int clients = sessions * kPlayersPerSession;
    // Both prefabs are registered before any worker starts, as the workers look them up by name
    // when they spawn.
    NetworkPrefabTable::Register("bench/ShipPart", [] {
        auto* go = GameObject::Create("ShipPart");
        go->AddComponent<NetworkObject>();
        go->AddComponent<NetworkTransform>();
        go->AddComponent<ShipPart>();
        return go;
    });
    NetworkPrefabTable::Register("bench/Avatar", [] {
        auto* go = GameObject::Create("Avatar");
        go->AddComponent<NetworkObject>()->DestroyWhenStateAuthorityLeaves = true;
        go->AddComponent<Walker>();
        go->AddComponent<NetworkTransform>();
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
        std::mutex totalsMutex;
        Totals totals;
        std::vector<std::thread> workers;
        // Rounded up so that no session is left over: 5 sessions on 2 threads give 3 and 2. It can
        // use fewer threads than asked for: 5 sessions on 4 threads give 2, 2 and 1.
        int per = (sessions + threads - 1) / threads;
        for (int first = 0; first < sessions; first += per)
            workers.emplace_back(RunClients, first, std::min(per, sessions - first), relay.host->Port(), std::cref(phase),
                                 std::ref(joined), std::ref(totalsMutex), std::ref(totals));

        // Gives up waiting after 120 s and measures with whoever has joined; the joined and
        // refused counters then show the shortfall.
        auto joinStart = Clock::now();
        while (joined.load() < clients && Since(joinStart) < 120) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::seconds(2)); // settle: every object spawned everywhere

        phase = 2;
        relay.Mark();
        auto measureStart = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        // Measured rather than taken from the setting, because the sleep may last longer than
        // asked and the rates divide by this.
        double window = Since(measureStart);
        phase = 3;
        // The workers finish first, so they read their last statistics and leave while the relay
        // still runs. After these joins totals can be read without the lock.
        for (auto& w : workers) w.join();
        relay.Join();

        // At least 1, so that a run in which nobody joined doesn't divide by zero.
        const double n = std::max(1, totals.joined);
        const double ticks = window * 60.0;
        const auto& a = totals.start;
        const auto& b = totals.end;
        // Divides by the nominal 60 ticks a second, not by the ticks the clients ran. With 8
        // clients over 20 s, 960,000 bytes come to 960,000 / (8 * 1200) = 100 bytes per client and
        // tick.
        auto perClientTick = [&](std::uint64_t to, std::uint64_t from) { return static_cast<double>(to - from) / (n * ticks); };
        auto kbps = [&](std::uint64_t bytesTo, std::uint64_t bytesFrom, std::uint64_t dgTo, std::uint64_t dgFrom) {
            // For 8 clients over 20 s, 4,000,000 bytes in 10,000 datagrams become 4,280,000 with
            // headers, which is 34,240 kbit, or 214 kbit/s per client.
            double bytes = static_cast<double>(bytesTo - bytesFrom) + kIpUdpHeader * static_cast<double>(dgTo - dgFrom);
            return bytes * 8.0 / 1000.0 / (n * window);
        };
        state.SetIterationTime(window);
        state.counters["clients"] = clients;
        state.counters["joined"] = totals.joined;
        state.counters["refused"] = totals.failed;
        state.counters["down_B_per_tick"] = perClientTick(b.bytesReceived, a.bytesReceived);
        state.counters["up_B_per_tick"] = perClientTick(b.bytesSent, a.bytesSent);
        state.counters["down_kbps_headers"] =
            kbps(b.datagramBytesReceived, a.datagramBytesReceived, b.datagramsReceived, a.datagramsReceived);
        state.counters["up_kbps_headers"] = kbps(b.datagramBytesSent, a.datagramBytesSent, b.datagramsSent, a.datagramsSent);
        state.counters["down_datagrams_per_tick"] = perClientTick(b.datagramsReceived, a.datagramsReceived);
        state.counters["largest_down_B"] = static_cast<double>(totals.largestDown);
        // What the clients send is what the relay receives, so the upward maximum is taken from
        // the relay's side.
        state.counters["largest_up_B"] = static_cast<double>(relay.atEnd.largestDatagramReceived);
        // Uses the ticks the clients really ran, summed over all of them, so the figure is the
        // cost of one client's tick even when the frames fall behind.
        state.counters["client_cpu_us_per_tick"] =
            totals.ticks ? 1e6 * totals.cpu / static_cast<double>(totals.ticks) : 0.0;
        // One full second of relay CPU time per second of window reads as 100.
        state.counters["relay_cpu_pct"] = 100.0 * (relay.cpuAtEnd - relay.cpuAtMark) / window;
    }
    NetworkPrefabTable::Unregister("bench/ShipPart");
    NetworkPrefabTable::Unregister("bench/Avatar");
    Debug::SetConsoleEnabled(true);
}
// A single iteration holds the whole join, settling and window, so it isn't repeated. Manual time
// makes the reported time the window alone.
BENCHMARK(BM_ShipThroughRelay)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_ShipMapThroughRelay(benchmark::State& state) {
    using namespace Orvane;
    using namespace Orvane::Mission;
    Debug::SetConsoleEnabled(false);
    const double seconds = EnvNumber("ORVANE_BENCH_SHIP_SECONDS", 20);
    // Each ape walks a slow curve of its own, so it keeps moving about the rooms rather than
    // pressing on one wall.
    Orvane::Player::PlayerInputBehaviour::SetSampleSource([](Orvane::Player::PlayerInputBehaviour& input) {
        const auto t = static_cast<float>(Time::realtimeSinceStartupAsDouble());
        // The heading turns at 0.9 rad/s, a full turn in about 7 s, offset by 0 to 10 radians by
        // object id. Input without an object yet uses offset 0.
        const float a = t * 0.9f + static_cast<float>(input.Object() ? input.Object()->Id().Raw % 11 : 0);
        Orvane::Player::PlayerInputBehaviour::Sample sample;
        // Sine and cosine of one angle make a vector of length 1, so the stick is always fully
        // pushed and only its direction changes.
        sample.move = Vector2(std::sin(a), std::cos(a));
        return std::optional<Orvane::Player::PlayerInputBehaviour::Sample>(sample);
    });

    for (auto _ : state) {
        RelayThread relay;
        std::string error;
        if (!relay.Start(1, error, "eu")) {
            state.SkipWithError(error.c_str());
            break;
        }
        {
            session_test::Peers peers(kPlayersPerSession);
            auto transport = std::make_shared<UdpTransport>(UdpEndpoint{"127.0.0.1", relay.host->Port()});
            // Set in each peer's world before any peer starts, since the Start calls below name no
            // transport.
            for (int i = 0; i < kPlayersPerSession; ++i) peers.In(i, [&] { SetWorldDefaultTransport(transport); });
            // The peers' clock is the cluster's; frames go at the real rate so that it keeps
            // pace with the relay's.
            auto frameStart = Clock::now();
            // Steps all peers together until done() holds and answers whether it did. The limit is
            // counted in frames, so 30 means 1800 steps and takes longer than 30 s if frames run
            // late. done() is asked once more after the last step.
            auto stepUntil = [&](const std::function<bool()>& done, double most) {
                for (int f = 0; f < static_cast<int>(most * 60.0); ++f) {
                    if (done()) return true;
                    peers.c.Step();
                    frameStart += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame));
                    if (frameStart > Clock::now())
                        std::this_thread::sleep_until(frameStart);
                    else
                        frameStart = Clock::now();
                }
                return done();
            };
            auto machine = [&](int i) { return peers.In(i, [&] { return Orvane::Mission::MatchMachine(peers.Manager(i)); }); };
            auto apes = [&] {
                return peers.In(0, [] { return PlayerSystem::Instance() ? PlayerSystem::Instance()->ActivePlayers().size() : 0u; });
            };
            // The first peer must be in its session before the others start, because they join
            // with the code read from it.
            peers.Start(0, true, true, "");
            bool ok = stepUntil([&] { return peers.Joined(0); }, 30);
            for (int i = 1; ok && i < kPlayersPerSession; ++i) {
                peers.Start(i, false, false, peers.Code(0));
                ok = stepUntil([&] { return peers.Joined(i); }, 30);
            }
            // Counted in the first peer's world alone; a world without a player system counts as
            // zero apes.
            ok = ok && stepUntil([&] { return apes() == static_cast<size_t>(kPlayersPerSession); }, 60);
            if (ok) {
                peers.In(0, [&] { peers.Manager(0)->Server_StartGame(); });
                ok = stepUntil([&] { return peers.In(0, [&] { return machine(0)->ActiveState() == machine(0)->PlayState.Get(); }); },
                               60);
            }
            if (!ok) {
                state.SkipWithError("the crew did not join, or the mission did not launch");
                // The relay is joined on this path too before leaving the loop.
                relay.Join();
                break;
            }
            stepUntil([] { return false; }, 3); // settle: every ape spawned and walking everywhere

            // The runners are remembered to tell later whether a peer is still on the same one. A
            // different runner would have counters of its own, and end minus start would mean
            // nothing.
            std::vector<NetworkRunner*> runners;
            TransportStats start, end;
            std::uint64_t largestDown = 0;
            for (int i = 0; i < kPlayersPerSession; ++i) {
                runners.push_back(peers.Net(i));
                Add(start, peers.In(i, [&] { return runners.back()->ConnectionStats(); }));
            }
            relay.Mark();
            auto measureStart = Clock::now();
            // The clock decides when the window ends; the frame limit with its extra 60 s just
            // bounds a run that falls behind.
            stepUntil([&] { return Since(measureStart) >= seconds; }, seconds + 60);
            double window = Since(measureStart);
            int same = 0;
            for (int i = 0; i < kPlayersPerSession; ++i) {
                // Compares the pointers before the old one is used, so a runner that has been
                // replaced is never called.
                if (peers.Net(i) != runners[static_cast<size_t>(i)]) continue;
                ++same;
                auto s = peers.In(i, [&] { return runners[static_cast<size_t>(i)]->ConnectionStats(); });
                Add(end, s);
                largestDown = std::max(largestDown, s.largestDatagramReceived);
            }
            const bool inMission = peers.In(0, [&] { return machine(0)->ActiveState() == machine(0)->PlayState.Get(); });
            relay.Join();
            // Rates from a crew that shrank or had left the mission would not be comparable, so
            // the run is reported as an error instead.
            if (same != kPlayersPerSession || !inMission) {
                state.SkipWithError("a peer left its session or the mission ended while measuring");
                break;
            }
            // The full crew can be assumed here, as the check above has ruled out any other count.
            const double n = kPlayersPerSession;
            auto kbps = [&](std::uint64_t bytesTo, std::uint64_t bytesFrom, std::uint64_t dgTo, std::uint64_t dgFrom) {
                double bytes = static_cast<double>(bytesTo - bytesFrom) + kIpUdpHeader * static_cast<double>(dgTo - dgFrom);
                return bytes * 8.0 / 1000.0 / (n * window);
            };
            state.SetIterationTime(window);
            state.counters["clients"] = n;
            state.counters["down_kbps_headers"] =
                kbps(end.datagramBytesReceived, start.datagramBytesReceived, end.datagramsReceived, start.datagramsReceived);
            state.counters["up_kbps_headers"] =
                kbps(end.datagramBytesSent, start.datagramBytesSent, end.datagramsSent, start.datagramsSent);
            state.counters["down_datagrams_per_tick"] =
                static_cast<double>(end.datagramsReceived - start.datagramsReceived) / (n * window * 60.0);
            state.counters["largest_down_B"] = static_cast<double>(largestDown);
            state.counters["largest_up_B"] = static_cast<double>(relay.atEnd.largestDatagramReceived);
            state.counters["relay_cpu_pct"] = 100.0 * (relay.cpuAtEnd - relay.cpuAtMark) / window;
        }
    }
    // The sample source is static and would outlast this benchmark, so it is cleared. The error
    // paths leave the loop with break and pass here too.
    Orvane::Player::PlayerInputBehaviour::SetSampleSource({});
    Debug::SetConsoleEnabled(true);
}
BENCHMARK(BM_ShipMapThroughRelay)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
