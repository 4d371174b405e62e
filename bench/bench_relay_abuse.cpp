// One legitimate session of 8 players beside one abusive link, on one relay on loopback: how
// many updates a second the legitimate players still see of each other, the relay's CPU, and
// the bytes of log lines a second (the relay's and the players' together, as on one machine).
//
// The abuse is the benchmark's argument:
//   0 none, 1 truncated messages, 2 state for thousands of unknown objects, 3 an RPC flood
//   from a member of the session, 4 join attempts probing room codes.
// ORVANE_BENCH_ABUSE_SECONDS sets the measured time (default 10).
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/World.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/Networked.h"
#include "engine/net/Protocol.h"
#include "engine/net/udp/UdpRelayHost.h"
#include "engine/net/udp/UdpTransport.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace engine;
using namespace engine::net;
using namespace engine::net::udp;

namespace {

constexpr int kPlayers = 8;
constexpr double kFrame = 1.0 / 60.0;

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

class Stepper : public NetworkBehaviour {
    ENGINE_COMPONENT(Stepper)

public:
    Networked<int> Steps{this, "Steps"};
    void FixedUpdateNetwork() override {
        if (HasStateAuthority()) Steps = Steps + 1;
    }
};

// Counts the bytes of every log line.
struct LogBytes final : LogSink {
    std::atomic<std::uint64_t> bytes{0};
    void Write(const LogEntry& entry) override { bytes += entry.message.size() + 1; }
};

std::vector<std::uint8_t> Abuse(int kind, std::uint32_t n, NetworkId target) {
    switch (kind) {
    case 1: return {static_cast<std::uint8_t>(wire::Msg::State), 0x01, static_cast<std::uint8_t>(n)};
    case 2: {
        std::vector<wire::StateEntry> entries;
        for (std::uint32_t i = 0; i < 4000; ++i) entries.push_back(wire::StateEntry{NetworkId{0x00F00000u + i}, 0, {wire::StateRun{0, {n}}}});
        return wire::EncodeState(wire::Msg::State, {n + 1, 0, 0}, entries);
    }
    case 3: {
        wire::Writer w(wire::Msg::Rpc);
        w.Id(target);
        w.U16(900);
        w.U16(900);
        w.U8(wire::kToProxies);
        w.Player(PlayerRef::None());
        w.I32(0);
        w.Words({});
        return w.Take();
    }
    case 4: {
        wire::JoinRequest join;
        join.appVersion = "bench";
        join.sessionName = "PROBE" + std::to_string(n);
        return wire::EncodeJoin(join);
    }
    default: return {};
    }
}

void BM_RelayUnderAbuse(benchmark::State& state) {
    Debug::SetConsoleEnabled(false);
    const int kind = static_cast<int>(state.range(0));
    const char* env = std::getenv("ORVANE_BENCH_ABUSE_SECONDS");
    const double seconds = env && std::atof(env) > 0 ? std::atof(env) : 10.0;
    NetworkPrefabTable::Register("bench/Stepper", [] {
        auto* go = GameObject::Create("Stepper");
        go->AddComponent<NetworkObject>()->DestroyWhenStateAuthorityLeaves = true;
        go->AddComponent<Stepper>();
        return go;
    });
    auto logBytes = std::make_shared<LogBytes>();
    Debug::AddSink(logBytes);

    for (auto _ : state) {
        RelayHostOptions o;
        o.bindAddress = "127.0.0.1";
        o.region = "bench";
        auto host = std::make_unique<UdpRelayHost>(o);
        std::string error;
        if (!host->Start(error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        std::atomic<bool> stop{false};
        std::atomic<int> phase{0}; // 0 joining, 1 measuring, 2 done
        std::atomic<double> relayCpu0{0}, relayCpu1{0};
        std::thread relay([&] {
            bool marked = false;
            while (!stop) {
                host->Service(0.002);
                if (phase == 1 && !marked) {
                    relayCpu0 = ThreadCpuSeconds();
                    marked = true;
                }
            }
            relayCpu1 = ThreadCpuSeconds();
            host->Stop(ShutdownReason::ServerShutdown, 0.5);
        });
        const UdpEndpoint relayAt{"127.0.0.1", host->Port()};

        // The legitimate session: every player counts the changes it sees of the host's stepper.
        struct Player {
            std::unique_ptr<World> world;
            NetworkRunner* runner = nullptr;
            std::optional<Task<StartGameResult>> start;
            bool ready = false;
        };
        std::vector<Player> players(kPlayers);
        auto transport = std::make_shared<UdpTransport>(relayAt);
        NetworkId hostObject{};
        std::atomic<std::uint32_t> hostObjectRaw{0};
        std::uint64_t seen = 0;
        std::vector<int> last(kPlayers, -1);
        std::thread legit([&] {
            for (auto& p : players) {
                p.world = std::make_unique<World>("bench-player");
                World::Scope scope(*p.world);
                p.runner = GameObject::Create("Runner")->AddComponent<NetworkRunner>();
                StartGameArgs args;
                args.SessionName = "LEGIT";
                args.Transport = transport;
                args.CustomAppSettings.AppVersion = "bench";
                p.start = p.runner->StartGame(args);
            }
            auto frame = Clock::now();
            while (phase < 2) {
                for (size_t i = 0; i < players.size(); ++i) {
                    Player& p = players[i];
                    World::Scope scope(*p.world);
                    p.world->StepRealtime();
                    if (p.start && p.start->IsCompleted()) {
                        p.ready = p.start->Result().Ok;
                        if (p.ready && i == 0) {
                            auto* obj = p.runner->Spawn(NetworkPrefabTable::IdOf("bench/Stepper"));
                            if (obj) hostObjectRaw = obj->Id().Raw;
                        }
                        p.start.reset();
                    }
                    if (i == 0 || !p.ready || hostObjectRaw == 0) continue;
                    auto* obj = p.runner->FindObject(NetworkId{hostObjectRaw});
                    auto* stepper = obj ? obj->GetComponent<Stepper>() : nullptr;
                    if (!stepper) continue;
                    int now = stepper->Steps;
                    if (now != last[i]) {
                        if (phase == 1) ++seen;
                        last[i] = now;
                    }
                }
                frame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame));
                if (frame > Clock::now()) std::this_thread::sleep_until(frame);
                else frame = Clock::now();
            }
            for (auto& p : players) {
                World::Scope scope(*p.world);
                p.world->Shutdown();
            }
        });

        auto joinStart = Clock::now();
        while (hostObjectRaw == 0 && Since(joinStart) < 20) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        hostObject = NetworkId{hostObjectRaw};
        std::this_thread::sleep_for(std::chrono::seconds(1));

        // The abuser: one raw link, as fast as it can for the measured time.
        auto abuser = UdpConnection::Open(relayAt, UdpLinkOptions{});
        if (kind == 3 && abuser) {
            wire::JoinRequest join;
            join.appVersion = "bench";
            join.sessionName = "LEGIT";
            abuser->Send(wire::EncodeJoin(join));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::uint64_t log0 = logBytes->bytes;
        phase = 1;
        auto measureStart = Clock::now();
        std::uint64_t sent = 0;
        std::vector<std::uint8_t> sink;
        while (Since(measureStart) < seconds) {
            if (abuser && kind != 0) {
                for (int k = 0; k < 50; ++k) abuser->Send(Abuse(kind, static_cast<std::uint32_t>(sent++), hostObject));
                while (abuser->Receive(sink)) {
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double window = Since(measureStart);
        const std::uint64_t log1 = logBytes->bytes;
        phase = 2;
        legit.join();
        if (abuser) abuser->Disconnect();
        stop = true;
        relay.join();

        state.SetIterationTime(window);
        state.counters["legit_updates_per_s_per_player"] = static_cast<double>(seen) / (window * (kPlayers - 1));
        state.counters["relay_cpu_pct"] = 100.0 * (relayCpu1 - relayCpu0) / window;
        state.counters["log_Bps"] = static_cast<double>(log1 - log0) / window;
        state.counters["abuse_msgs_per_s"] = static_cast<double>(sent) / window;
    }
    Debug::RemoveSink(logBytes);
    NetworkPrefabTable::Unregister("bench/Stepper");
    Debug::SetConsoleEnabled(true);
}
BENCHMARK(BM_RelayUnderAbuse)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
