// One legitimate session of 8 players beside one abusive link, on one relay on loopback: how
// many updates a second the legitimate players still see of each other, the relay's CPU, and
// the bytes of log lines a second (the relay's and the players' together, as on one machine).
//
// The abuse is the benchmark's argument; every abusive link speaks from 127.0.0.2:
//   0 none, 1 truncated messages, 2 state for thousands of unknown objects, 3 an RPC flood
//   from a member of the session, 4 join attempts probing room codes,
//   5 authority taken and given back again and again on an object of 256 KiB,
//   6 joins and leaves of a session holding 8 MiB, on eight links,
//   7 a member of the session that reads but never acknowledges its state,
//   8 32 links each filling a session of its own with state,
//   9 four sessions of 16,384 one-word objects, one word written a tick, each with a reader,
//   10 links from 129 addresses that never join, holding the link slots (2,000 in cases 10
//      and 15),
//   11 a member rewriting ten objects of 140 words every second tick, beside one writing an
//      object in bursts (its viewer's updates a second during the bursts: quiet_updates_per_s),
//   12 5,000 datagrams a second over 4,096 bytes from one address,
//   13 a member taking 100 objects of another member of its session at once, every second,
//      while that member writes them for 100 ms before it takes them back (as it would until
//      it learns),
//   14 a member rewriting one object of 256 KiB every 2 s, with 2 % of datagrams lost on the
//      legitimate players' links,
//   15 links from 129 addresses, each in a session of its own, holding the link slots,
//   16 seven addresses, sixteen links each, every link filling a session of its own with
//      objects of 256 KiB at what its budget lets through, and sixteen more addresses holding
//      4 MiB each, filling the service's state; each newcomer's session spawns 256 KiB and
//      writes it (new_sessions_unusable counts those whose viewer saw none of it within 3 s).
// Besides the legitimate players' updates a second and their longest gap, each case reports the
// process's memory growth (the relay's: the players and the abuser keep theirs flat) and, for
// 10 to 16, how long newcomers take to join; 13 reports whether the member lost its link.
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

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>
#include <chrono>
#include <cmath>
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

// One seat of the session's eight is left for the abusive member of cases 3, 5 and 7.
constexpr int kPlayers = 7;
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

// The process's resident memory, in MiB.
double RssMiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        std::getline(status, key);
    }
    return 0;
}

constexpr int kLastAbuse = 16;

// One raw link of the abuser, from its address.
struct RawLink {
    std::shared_ptr<UdpConnection> link;
    std::uint32_t prefix = 0;
    std::uint32_t seq = 0;
    std::uint64_t received = 0;

    static RawLink Open(const UdpEndpoint& relay, const std::string& from = "127.0.0.2") {
        UdpLinkOptions o;
        o.localAddress = from;
        return RawLink{UdpConnection::Open(relay, o)};
    }
    void Send(std::vector<std::uint8_t> bytes) {
        if (!link) return;
        link->Send(std::move(bytes));
        link->Flush();
    }
    // A viewer's: the object whose updates it counts, how many messages carried it, and the
    // newest state message it acknowledges.
    std::uint32_t watched = 0;
    std::uint64_t updates = 0;
    std::uint32_t newestState = 0;
    // Reads what arrived, noting the prefix a Joined handed out; a viewer counts and acknowledges.
    void Drain() {
        if (!link) return;
        std::vector<std::uint8_t> bytes;
        bool acks = false;
        while (link->Receive(bytes)) {
            received += bytes.size();
            if (!bytes.empty() && static_cast<wire::Msg>(bytes[0]) == wire::Msg::Joined) {
                wire::Reader r(bytes);
                r.Type();
                r.Player();
                prefix = r.U32();
            }
            if (watched != 0 && !bytes.empty() && static_cast<wire::Msg>(bytes[0]) == wire::Msg::StateRelay) {
                wire::Reader r(bytes);
                r.Type();
                newestState = std::max(newestState, wire::GetStateHeader(r).seq);
                std::uint32_t previous = 0;
                while (r.Remaining() > 0)
                    if (wire::GetStateEntry(r, previous, false).id.Raw == watched) ++updates;
                acks = true;
            }
        }
        if (acks) Send(wire::EncodeState(wire::Msg::State, {++seq, newestState, 0xFFFFFFFFu}, {}));
    }
    void Join(const std::string& session, bool mayCreate) {
        wire::JoinRequest join;
        join.appVersion = "bench";
        join.sessionName = session;
        join.mayCreate = mayCreate;
        Send(wire::EncodeJoin(join));
    }
    // Joins and waits (a few seconds at most) for the prefix.
    bool JoinAndWait(const std::string& session, bool mayCreate) {
        prefix = 0;
        Join(session, mayCreate);
        auto start = Clock::now();
        while (prefix == 0 && Since(start) < 5) {
            Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return prefix != 0;
    }
    void Spawn(std::uint32_t counter, size_t words) {
        wire::ObjectRecord rec;
        rec.id = NetworkId((prefix << 20) | counter);
        rec.prefab = NetworkPrefabId{1};
        rec.words.assign(words, counter);
        wire::Writer w(wire::Msg::Spawn);
        wire::Put(w, rec);
        Send(w.Take());
    }
    void Authority(wire::Msg kind, std::uint32_t counter, std::uint32_t ofPrefix = 0) {
        wire::Writer w(kind);
        w.Id(NetworkId(((ofPrefix ? ofPrefix : prefix) << 20) | counter));
        Send(w.Take());
    }
    // Rewrites objects 1..count of its own with `words` words each, in one state message.
    void Write(std::uint32_t count, size_t words) {
        std::vector<wire::StateEntry> entries;
        ++seq;
        for (std::uint32_t i = 1; i <= count; ++i)
            entries.push_back(wire::StateEntry{NetworkId((prefix << 20) | i), 0,
                                               {wire::StateRun{0, std::vector<std::uint32_t>(words, 0x40000000u + seq)}}});
        Send(wire::EncodeState(wire::Msg::State, {seq, 0, 0}, entries));
    }
    bool Closed() const { return link && !link->IsConnected(); }
};

// Whether a newcomer's session holds what it spawns: 256 KiB in four objects, written, and
// seen by a viewer that joined it, within 3 s.
bool SessionIsUsable(const UdpEndpoint& relay, RawLink& host, const std::string& session) {
    RawLink viewer = RawLink::Open(relay, "127.0.0.3");
    bool seen = false;
    if (viewer.JoinAndWait(session, false)) {
        for (std::uint32_t i = 1; i <= 4; ++i) host.Spawn(i, 16384);
        viewer.watched = (host.prefix << 20) | 1;
        for (auto start = Clock::now(); !seen && Since(start) < 3;) {
            host.Write(1, 4);
            host.Drain();
            viewer.Drain();
            seen = viewer.updates > 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
    if (viewer.link) viewer.link->Disconnect();
    return seen;
}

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
        // The crowd cases want more links than the relay has slots: fewer slots than the one
        // process of the bench can keep links in the air.
        if (kind == 10 || kind == 15) o.maxPeers = 2000;
        auto host = std::make_unique<UdpRelayHost>(o);
        std::string error;
        if (!host->Start(error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        std::atomic<bool> stop{false};
        std::atomic<int> phase{0}; // 0 joining, 1 measuring, 2 done
        std::atomic<double> relayCpu0{0}, relayCpu1{0};
        // The state the relay holds as the measurement starts (read on its own thread).
        std::atomic<size_t> stateHeld{0};
        RelayStats statsAtStart; // read once the relay thread has ended
        std::thread relay([&] {
            bool marked = false, ended = false;
            while (!stop) {
                host->Service(0.002);
                if (phase == 1 && !marked) {
                    relayCpu0 = ThreadCpuSeconds();
                    stateHeld = host->Sessions().StateBytes();
                    statsAtStart = host->Stats();
                    marked = true;
                }
                if (phase == 2 && !ended) {
                    relayCpu1 = ThreadCpuSeconds();
                    ended = true;
                }
            }
            if (!ended) relayCpu1 = ThreadCpuSeconds();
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
        UdpLinkOptions legitLinks;
        if (kind == 14) legitLinks.lossRate = 0.02;
        auto transport = std::make_shared<UdpTransport>(relayAt, legitLinks);
        NetworkId hostObject{};
        std::atomic<std::uint32_t> hostObjectRaw{0};
        std::uint64_t seen = 0;
        std::vector<int> last(kPlayers, -1);
        // The longest a legitimate player went without an update while measured.
        std::vector<std::optional<Clock::time_point>> lastChange(kPlayers);
        double longestGap = 0;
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
                        if (phase == 1) {
                            ++seen;
                            if (lastChange[i]) longestGap = std::max(longestGap, Since(*lastChange[i]));
                            lastChange[i] = Clock::now();
                        }
                        last[i] = now;
                    }
                }
                frame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame));
                if (frame > Clock::now()) std::this_thread::sleep_until(frame);
                else frame = Clock::now();
            }
            for (auto& at : lastChange)
                if (at) longestGap = std::max(longestGap, Since(*at));
            for (auto& p : players) {
                World::Scope scope(*p.world);
                p.world->Shutdown();
            }
        });

        auto joinStart = Clock::now();
        while (hostObjectRaw == 0 && Since(joinStart) < 20) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        hostObject = NetworkId{hostObjectRaw};
        std::this_thread::sleep_for(std::chrono::seconds(1));

        // The abuser: raw links from its own address, as fast as they can for the measured time.
        auto abuser = UdpConnection::Open(relayAt, [] {
            UdpLinkOptions o;
            o.localAddress = "127.0.0.2";
            return o;
        }());
        if (kind == 3 && abuser) {
            wire::JoinRequest join;
            join.appVersion = "bench";
            join.sessionName = "LEGIT";
            abuser->Send(wire::EncodeJoin(join));
        }
        std::vector<RawLink> links;
        auto open = [&](int count, const std::string& from = "127.0.0.2") {
            for (int i = 0; i < count; ++i) links.push_back(RawLink::Open(relayAt, from));
        };
        std::vector<double> newcomerJoins;
        int newcomersFailed = 0;
        switch (kind) {
        case 5:
        case 14:
            open(1);
            if (links[0].JoinAndWait("LEGIT", false)) links[0].Spawn(1, 65535);
            break;
        case 6:
            open(9);
            if (links[0].JoinAndWait("BIG", true))
                for (std::uint32_t i = 1; i <= 32; ++i) links[0].Spawn(i, 65535);
            break;
        case 7:
            open(1);
            links[0].JoinAndWait("LEGIT", false);
            break;
        case 8:
            open(32);
            for (size_t i = 0; i < links.size(); ++i) links[i].Join("MASS-" + std::to_string(i), true);
            break;
        case 16:
            for (int a = 0; a < 7; ++a) open(16, "127.0.2." + std::to_string(a + 1));
            for (int a = 0; a < 16; ++a) open(2, "127.0.3." + std::to_string(a + 1));
            for (size_t i = 0; i < links.size(); ++i) links[i].Join("POOL-" + std::to_string(i), true);
            break;
        case 9:
            open(8);
            for (int i = 0; i < 4; ++i) {
                RawLink& master = links[static_cast<size_t>(2 * i)];
                if (!master.JoinAndWait("WIDE-" + std::to_string(i), true)) continue;
                wire::Writer w(wire::Msg::RegisterSceneObjects);
                w.U32(16384);
                for (std::uint32_t k = 1; k <= 16384; ++k) {
                    wire::ObjectRecord rec;
                    rec.id = NetworkId(k);
                    rec.prefab = NetworkPrefabId{1};
                    rec.scene = true;
                    rec.words = {k};
                    wire::Put(w, rec);
                }
                master.Send(w.Take());
                links[static_cast<size_t>(2 * i + 1)].Join("WIDE-" + std::to_string(i), false);
            }
            break;
        case 10:
        case 15:
            // 129 addresses, 31 links each: more than the relay has slots.
            for (int a = 0; a < 129; ++a) open(31, "127.0.1." + std::to_string(a + 1));
            if (kind == 15)
                for (size_t i = 0; i < links.size(); ++i) links[i].Join("CROWD-" + std::to_string(i), true);
            break;
        case 11:
            // A session of their own: the busy writer, a writer in bursts and its viewer.
            open(3);
            if (links[0].JoinAndWait("BUSY", true) && links[1].JoinAndWait("BUSY", false) && links[2].JoinAndWait("BUSY", false)) {
                for (std::uint32_t i = 1; i <= 10; ++i) links[0].Spawn(i, 140);
                links[1].Spawn(1, 4);
                links[2].watched = (links[1].prefix << 20) | 1;
            }
            break;

        case 13:
            open(1);
            open(1, "127.0.0.4");
            // A session of their own: the legitimate one has one seat left.
            if (links[0].JoinAndWait("TAKE", true) && links[1].JoinAndWait("TAKE", false))
                for (std::uint32_t i = 1; i <= 100; ++i) {
                    wire::ObjectRecord rec;
                    rec.id = NetworkId((links[1].prefix << 20) | i);
                    rec.prefab = NetworkPrefabId{1};
                    rec.flags = wire::kAllowStateAuthorityOverride;
                    rec.words.assign(4, 1);
                    wire::Writer w(wire::Msg::Spawn);
                    wire::Put(w, rec);
                    links[1].Send(w.Take());
                }
            break;
        default: break;
        }
        int oversized = -1;
        if (kind == 12) {
            oversized = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in from{};
            from.sin_family = AF_INET;
            inet_pton(AF_INET, "127.0.0.2", &from.sin_addr);
            ::bind(oversized, reinterpret_cast<sockaddr*>(&from), sizeof from);
        }
        sockaddr_in relaySock{};
        relaySock.sin_family = AF_INET;
        relaySock.sin_port = htons(host->Port());
        inet_pton(AF_INET, "127.0.0.1", &relaySock.sin_addr);
        const std::vector<std::uint8_t> big(5000, 0xAB);
        bool memberClosed = false;
        std::uint64_t sent0 = 0;
        int unusable = 0;
        bool inBurst = false;
        std::uint64_t burstUpdates0 = 0, quietUpdates = 0;
        double burstSeconds = 0;
        auto lastTake = Clock::now();
        bool taken = false;
        for (int settle = 0; settle < 300; ++settle) {
            for (auto& l : links) l.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The crowd connects at its addresses' connect rate: it is measured once it is in.
        auto crowdIn = [&] {
            return std::count_if(links.begin(), links.end(), [](const RawLink& l) { return l.prefix != 0; });
        };
        // Two objects of 256 KiB a second on each link: what its byte budget lets through.
        auto lastFill = Clock::now();
        auto fill = [&] {
            if (Since(lastFill) < 0.5) return;
            lastFill = Clock::now();
            for (size_t i = 0; i < links.size(); ++i)
                if (RawLink& l = links[i]; l.prefix != 0 && l.seq < (kind == 16 && i >= 112 ? 8u : 64u)) {
                    l.Spawn(++l.seq, 65535);
                    ++sent0;
                }
        };
        if (kind == 15) {
            state.counters["links_refused"] = static_cast<double>(statsAtStart.linksRefused + statsAtStart.connectsRefused);
            state.counters["handshakes_timed_out"] = static_cast<double>(statsAtStart.handshakesTimedOut);
            state.counters["links_made_room"] = static_cast<double>(statsAtStart.linksMadeRoom);
        }
        if (kind == 16) {
            // The seven addresses fill the service before the measurement starts.
            for (auto start = Clock::now(); Since(start) < 30;) {
                fill();
                for (auto& l : links) l.Drain();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        if (kind == 15) {
            for (auto start = Clock::now(); crowdIn() < 1900 && Since(start) < 30;) {
                for (auto& l : links) l.Drain();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            state.counters["crowd_in_sessions"] = static_cast<double>(crowdIn());
            state.counters["crowd_connected"] = static_cast<double>(
                std::count_if(links.begin(), links.end(), [](const RawLink& l) { return l.link && l.link->IsConnected(); }));
        }
        const std::uint64_t log0 = logBytes->bytes;
        std::uint64_t abuserReceived0 = 0;
        for (auto& l : links) abuserReceived0 += l.received;
        const double rss0 = RssMiB();
        double rssPeak = rss0;
        phase = 1;
        sent0 = 0;
        auto measureStart = Clock::now();
        std::atomic<std::uint64_t> flooded{0};
        // 5,000 a second, paced, on a thread of its own so newcomers' joins do not pause it.
        std::thread flood([&] {
            while (oversized >= 0 && phase == 1) {
                while (static_cast<double>(flooded) < 5000.0 * Since(measureStart)) {
                    ::sendto(oversized, big.data(), big.size(), 0, reinterpret_cast<const sockaddr*>(&relaySock), sizeof relaySock);
                    ++flooded;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        std::uint64_t sent = 0;
        std::vector<std::uint8_t> sink;
        auto lastTick = Clock::now();
        auto lastNewcomer = Clock::now();
        while (Since(measureStart) < seconds) {
            if (abuser && kind >= 1 && kind <= 4) {
                for (int k = 0; k < 50; ++k) abuser->Send(Abuse(kind, static_cast<std::uint32_t>(sent++), hostObject));
                while (abuser->Receive(sink)) {
                }
            }
            const bool tick = Since(lastTick) >= kFrame;
            if (tick) lastTick = Clock::now();
            switch (kind) {
            case 5:
                // About a thousand a second: within the link's message budget.
                links[0].Authority(sent++ % 2 ? wire::Msg::RequestAuthority : wire::Msg::ReleaseAuthority, 1);
                break;
            case 6:
                // A join and a leave a second on each link: within its join budget.
                if (Since(lastNewcomer) >= 1.0) {
                    lastNewcomer = Clock::now();
                    for (size_t i = 1; i < links.size(); ++i, sent += 2) {
                        links[i].Join("BIG", false);
                        links[i].Send(wire::Writer(wire::Msg::Leave).Take());
                    }
                }
                break;
            case 8:
            case 16: fill(); break;
            case 9:
                if (tick)
                    for (int i = 0; i < 4; ++i, ++sent) {
                        RawLink& master = links[static_cast<size_t>(2 * i)];
                        ++master.seq;
                        master.Send(wire::EncodeState(wire::Msg::State, {master.seq, 0, 0},
                                                      {wire::StateEntry{NetworkId(1 + master.seq % 16384), 0, {wire::StateRun{0, {master.seq}}}}}));
                    }
                break;
            case 11:
                // The busy writer every second tick; the other in bursts of half a second, a
                // second apart, its viewer's updates counted while they last.
                if (tick) {
                    if (sent++ % 2 == 0) links[0].Write(10, 140);
                    const double t = Since(measureStart);
                    const bool burst = std::fmod(t, 1.0) < 0.5;
                    if (burst) links[1].Write(1, 4);
                    if (burst != inBurst) {
                        if (burst) burstUpdates0 = links[2].updates;
                        else quietUpdates += links[2].updates - burstUpdates0, burstSeconds += 0.5;
                        inBurst = burst;
                    }
                }
                break;
            case 14:
                if (Since(lastTake) >= 2.0) {
                    lastTake = Clock::now();
                    links[0].Write(1, 65535);
                    ++sent;
                }
                break;
            case 13:
                // The holder writes every tick until 100 ms after a take (its round trip), then
                // takes its objects back.
                if (!taken && Since(lastTake) >= 1.0) {
                    for (std::uint32_t i = 1; i <= 100; ++i, ++sent) links[0].Authority(wire::Msg::RequestAuthority, i, links[1].prefix);
                    lastTake = Clock::now();
                    taken = true;
                } else if (taken && Since(lastTake) >= 0.1) {
                    for (std::uint32_t i = 1; i <= 100; ++i, ++sent) links[0].Authority(wire::Msg::ReleaseAuthority, i, links[1].prefix);
                    for (std::uint32_t i = 1; i <= 100; ++i, ++sent) links[1].Authority(wire::Msg::RequestAuthority, i);
                    taken = false;
                }
                if (tick) links[1].Write(100, 4);
                memberClosed = memberClosed || links[1].Closed();
                break;
            default: break;
            }
            switch (kind) {
            case 10:
            case 11:
            case 12:
            case 13:
            case 14:
            case 15:
            case 16:
                // A newcomer every second: how long until it is in a session of its own.
                if (Since(lastNewcomer) >= 1.0) {
                    lastNewcomer = Clock::now();
                    RawLink newcomer = RawLink::Open(relayAt, "127.0.0.3");
                    auto start = Clock::now();
                    const std::string name = "NEW-" + std::to_string(newcomerJoins.size() + static_cast<size_t>(newcomersFailed));
                    if (newcomer.JoinAndWait(name, true)) {
                        newcomerJoins.push_back(Since(start));
                        if (kind == 16 && !SessionIsUsable(relayAt, newcomer, name)) ++unusable;
                    } else {
                        ++newcomersFailed;
                    }
                    if (newcomer.link) newcomer.link->Disconnect();
                }
                break;
            default: break;
            }
            for (auto& l : links) l.Drain();
            rssPeak = std::max(rssPeak, RssMiB());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double window = Since(measureStart);
        const std::uint64_t log1 = logBytes->bytes;
        std::uint64_t abuserReceived = 0;
        for (auto& l : links) abuserReceived += l.received;
        phase = 2;
        flood.join();
        sent += flooded + sent0;
        legit.join();
        if (abuser) abuser->Disconnect();
        for (auto& l : links)
            if (l.link) l.link->Disconnect();
        // What stays once the attack is over and its links are gone.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double rssAfter = RssMiB();
        stop = true;
        relay.join();

        state.SetIterationTime(window);
        state.counters["legit_updates_per_s_per_player"] = static_cast<double>(seen) / (window * (kPlayers - 1));
        state.counters["relay_cpu_pct"] = 100.0 * (relayCpu1 - relayCpu0) / window;
        state.counters["log_Bps"] = static_cast<double>(log1 - log0) / window;
        state.counters["abuse_msgs_per_s"] = static_cast<double>(sent) / window;
        state.counters["legit_longest_gap_s"] = longestGap;
        state.counters["rss_growth_MiB"] = rssPeak - rss0;
        state.counters["rss_left_MiB"] = rssAfter - rss0;
        state.counters["abuser_down_Bps"] = static_cast<double>(abuserReceived - abuserReceived0) / window;
        if (oversized >= 0) ::close(oversized);
        if (kind == 13) state.counters["member_closed"] = memberClosed;
        if (kind == 16) {
            state.counters["new_sessions_unusable"] = unusable;
            state.counters["state_held_MiB"] = static_cast<double>(stateHeld) / (1 << 20);
        }
        if (kind == 11) state.counters["quiet_updates_per_s"] = burstSeconds > 0 ? static_cast<double>(quietUpdates) / burstSeconds : 0;
        if (kind >= 10) {
            std::sort(newcomerJoins.begin(), newcomerJoins.end());
            state.counters["newcomer_join_ms_max"] = newcomerJoins.empty() ? 0 : 1000 * newcomerJoins.back();
            state.counters["newcomers_failed"] = newcomersFailed;
        }
    }
    Debug::RemoveSink(logBytes);
    NetworkPrefabTable::Unregister("bench/Stepper");
    Debug::SetConsoleEnabled(true);
}
BENCHMARK(BM_RelayUnderAbuse)->DenseRange(0, kLastAbuse)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
