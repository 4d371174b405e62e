// A whole mission as fast as the machine allows: 8 peers in one process on the in-process
// session service, stepped on the cluster's manual clock (no real-time pacing). Peer 0 hosts
// the content's Moon mission on the map scene, the others join, the master launches, and a
// scripted crew works the tasks the scheduler deals: each peer turns the stations of its own
// tasks (and its share of the team tasks) to their goal through its own ape, a few seconds
// after the task appears. Stations that want puzzle input (codes, sliders, welding, cargo) are
// not played: a task still open some seconds after it was worked is completed by the master's
// scheduler, as a crew that solved it would. The run ends when the mission's summary is
// reached on every peer.
//
// Reports the simulated seconds per wall second, the CPU per tick and peer (the process's CPU
// over the mission divided by ticks × peers) and the peak memory per peer (the process's peak
// resident set less the resident set before the first peer, divided by the peers).
//
// Through the environment: ORVANE_BENCH_MISSION_PEERS (8), ORVANE_BENCH_MISSION_SEED (1234),
// ORVANE_BENCH_MISSION_REACTION (3 simulated seconds before a task is worked),
// ORVANE_BENCH_MISSION_SOLVE (8 simulated seconds more before an unsolved task is completed),
// ORVANE_BENCH_MISSION_URGENT_SOLVE (2 such seconds for an emergency), ORVANE_BENCH_MISSION_TRACE
// (every so many simulated seconds: hull, distance, open tasks and the log's warnings).
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/managers/GameStateMachine.h"
#include "game/managers/PlayStateBehaviour.h"
#include "game/managers/TaskSystem.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "game/ship/ShipSystem.h"
#include "tests/support/game/SessionPeers.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <vector>
#include <set>
#include <string>
#include <tuple>

using namespace Orvane;

namespace {

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Resident set now, in kB (from /proc/self/status).
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        std::string rest;
        std::getline(status, rest);
    }
    return 0;
}

long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Crew {
    session_test::Peers& peers;
    int count;
    int reactionTicks;
    int solveTicks;
    int urgentSolveTicks;
    std::map<std::uint16_t, int> firstSeen; // task id → frame it was first seen active
    // (peer, task id, station index) → frame the peer last used that station for the task. A
    // station that a use did not bring to its goal (a puzzle the crew does not play) is used
    // again only after usePeriod: pressing it every frame only logs its refusals.
    std::map<std::tuple<int, std::uint16_t, int>, int> lastUse;
    static constexpr int usePeriod = 60;
    int frame = 0;
    int uses = 0;
    int solved = 0;

    // On the master: tasks the stations' own use did not finish are completed once the crew
    // would have solved them.
    void Solve() {
        peers.In(0, [&] {
            auto* tasks = TaskSystem::Instance();
            if (!tasks || !tasks->IsValid()) return;
            std::vector<std::uint16_t> due;
            for (const TaskProgress& t : tasks->Tasks) {
                if (!t.IsActive()) continue;
                auto seen = firstSeen.find(t.TaskId);
                // An emergency wears the hull down while it is open, so the crew drops the
                // rest for it.
                const int solve = t.IsEmergency() ? urgentSolveTicks : solveTicks;
                if (seen == firstSeen.end() || frame - seen->second < reactionTicks) continue;
                // A task with a time limit is solved before it runs out: a failed one costs
                // the hull its penalty, which no crew that solves everything would pay.
                const auto left = t.Timer.RemainingTicks(peers.Net(0));
                const bool runningOut = left && *left <= reactionTicks / 3;
                if (frame - seen->second >= reactionTicks + solve || runningOut) due.push_back(t.TaskId);
            }
            for (auto id : due) {
                tasks->CompleteTask(id);
                ++solved;
            }
            // Forget the uses of tasks that are over, now and then.
            if (frame % usePeriod != 0) return;
            std::set<std::uint16_t> open;
            for (const TaskProgress& t : tasks->Tasks)
                if (t.IsActive()) open.insert(t.TaskId);
            std::erase_if(lastUse, [&](const auto& entry) { return !open.contains(std::get<1>(entry.first)); });
        });
    }

    // Each peer works its own tasks through its own ape; a team task goes to one peer by its id.
    void Work() {
        ++frame;
        for (int i = 0; i < count; ++i)
            peers.In(i, [&] {
                auto* tasks = TaskSystem::Instance();
                auto* players = PlayerSystem::Instance();
                auto* runner = peers.Net(i);
                auto* ape = players ? players->GetLocalPlayer() : nullptr;
                auto* hands = ape ? ape->GetComponent<PlayerInteractController>() : nullptr;
                if (!tasks || !tasks->IsValid() || !hands || !runner) return;
                const auto local = runner->LocalPlayer();
                for (const TaskProgress& t : tasks->Tasks) {
                    if (!t.IsActive()) continue;
                    bool mine = t.AssignedPlayers.Count() == 0 ? static_cast<int>(t.TaskId % count) == i : false;
                    for (int p = 0; p < t.AssignedPlayers.Count(); ++p) mine = mine || t.AssignedPlayers[p] == local;
                    if (!mine) continue;
                    auto [seen, fresh] = firstSeen.try_emplace(t.TaskId, frame);
                    if (fresh || frame - seen->second < reactionTicks) continue;
                    for (int s = 0; s < t.AssignedInteractables.Count(); ++s) {
                        auto* object = runner->FindObject(t.AssignedInteractables[s]);
                        auto* station = object ? object->GetComponent<Interactable::Interactable>() : nullptr;
                        if (!station || station->IsAtGoalState(t.TaskId) || station->IsInteracting()) continue;
                        auto [used, first] = lastUse.try_emplace({i, t.TaskId, s}, frame);
                        if (!first && frame - used->second < usePeriod) continue;
                        used->second = frame;
                        Interactable::InteractFailureType why{};
                        if (!station->CanInteract(hands, why)) continue;
                        station->Interact(hands);
                        station->EndInteract();
                        ++uses;
                    }
                }
            });
    }
};

} // namespace

int main() {
    const int count = EnvInt("ORVANE_BENCH_MISSION_PEERS", 8);
    const auto seed = static_cast<std::uint32_t>(EnvInt("ORVANE_BENCH_MISSION_SEED", 1234));
    const float frame = 1.0f / 60.0f;
    const int reaction = static_cast<int>(static_cast<float>(EnvInt("ORVANE_BENCH_MISSION_REACTION", 3)) / frame);
    const int solve = static_cast<int>(static_cast<float>(EnvInt("ORVANE_BENCH_MISSION_SOLVE", 8)) / frame);
    const int urgentSolve = static_cast<int>(static_cast<float>(EnvInt("ORVANE_BENCH_MISSION_URGENT_SOLVE", 2)) / frame);

    const long baseKb = ResidentKb();
    const auto wallStart = std::chrono::steady_clock::now();
    session_test::Peers peers(count);
    // A crew whose research has opened every room, so the whole map is worked.
    peers.OpenAllRooms(0);
    if (!peers.HostAndJoin(count)) {
        std::fprintf(stderr, "bench_mission: the crew did not join\n");
        return 1;
    }
    auto crewIn = [&] { return peers.In(0, [] { return PlayerSystem::Instance() ? PlayerSystem::Instance()->ActivePlayers().size() : 0u; }); };
    if (!peers.c.StepUntil([&] { return crewIn() == static_cast<size_t>(count); }, 60 * 30)) {
        std::fprintf(stderr, "bench_mission: %zu of %d apes in the map\n", crewIn(), count);
        return 1;
    }
    const double joinWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    auto state = [&](int i) {
        return peers.In(i, [&]() -> engine::netfsm::StateBehaviour* {
            auto* gm = peers.Manager(i);
            return gm && gm->StateMachine.Get() ? gm->StateMachine->ActiveState() : nullptr;
        });
    };
    auto machine = [&](int i) { return peers.In(i, [&] { return peers.Manager(i)->StateMachine.Get(); }); };
    peers.In(0, [&] {
        machine(0)->PlayState->rngSeed = seed;
        peers.Manager(0)->Server_StartGame();
    });
    if (!peers.c.StepUntil([&] { return state(0) == machine(0)->PlayState.Get(); }, 60 * 60)) {
        std::fprintf(stderr, "bench_mission: the mission did not launch\n");
        return 1;
    }

    Crew crew{peers, count, reaction, solve, urgentSolve, {}, {}, 0, 0, 0};
    const double cpuStart = CpuSeconds();
    const auto missionStart = std::chrono::steady_clock::now();
    const double simStart = peers.c.Now();
    int ticks = 0;
    auto over = [&] {
        for (int i = 0; i < count; ++i) {
            auto* s = state(i);
            auto* m = machine(i);
            if (s != m->SummaryState.Get() && s != m->SummaryTransitionState.Get()) return false;
        }
        return true;
    };
    const int maxTicks = 60 * 60 * 30; // half an hour of mission is a failure
    size_t errors = 0, warnings = 0;
    // The cluster keeps every log line; counted and dropped now and then so that it is not
    // taken for the peers' memory.
    auto drainLog = [&] {
        errors += peers.c.log.Count(engine::LogType::Error);
        warnings += peers.c.log.Count(engine::LogType::Warning);
        peers.c.log.Clear();
    };
    const int trace = EnvInt("ORVANE_BENCH_MISSION_TRACE", 0) * 60;
    auto traceLine = [&] {
        peers.In(0, [&] {
            auto* ship = Ship::ShipSystem::Instance();
            std::string open;
            for (const TaskProgress& t : TaskSystem::Instance()->Tasks)
                open += " " + t.ToString();
            std::printf("  t=%.0f hull %.1f distance %.1f tasks:%s\n", peers.c.Now() - simStart, ship->ShipHealth.Get(),
                        ship->DistanceTraveled.Get(), open.c_str());
        });
        for (const auto& line : peers.c.log.Entries())
            if (line.type == engine::LogType::Error || line.type == engine::LogType::Warning)
                std::printf("    log %s: %s (%s)\n", engine::LogTypeName(line.type), line.message.c_str(), line.contextName.c_str());
    };
    while (!over() && ticks < maxTicks) {
        crew.Work();
        crew.Solve();
        peers.c.Step();
        ++ticks;
        if (trace && ticks % trace == 0) traceLine();
        if (ticks % 600 == 0) drainLog();
    }
    drainLog();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - missionStart).count();
    const double cpu = CpuSeconds() - cpuStart;
    const double sim = peers.c.Now() - simStart;
    const long peakKb = PeakKb();

    const bool won = peers.In(0, [&] { return machine(0)->IsCrewWin(); });
    const double distance = peers.In(0, [] { return Ship::ShipSystem::Instance()->DistanceTraveled.Get(); });
    const float hull = peers.In(0, [] { return Ship::ShipSystem::Instance()->ShipHealth.Get(); });
    const int completed = peers.In(0, [] { return TaskSystem::Instance()->NumMissionTasksCompleted(); });
    const int phases = peers.In(0, [&] { return machine(0)->PlayState->taskPhaseCount.Get(); });

    std::printf("bench_mission: %d peers, seed %u, join %.2f s wall\n", count, seed, joinWall);
    std::printf("  mission: %s after %.1f simulated s (%d ticks), distance %.1f, hull %.1f, %d phases, "
                "%d mission tasks completed, %d station uses, %d solved by the scheduler\n",
                ticks >= maxTicks ? "no end" : (won ? "landed" : "lost"), sim, ticks, distance, hull, phases, completed,
                crew.uses, crew.solved);
    std::printf("  log: %zu errors, %zu warnings during the mission\n", errors, warnings);
    std::printf("  wall %.2f s: %.1f simulated s per wall s (10 min mission in %.1f s)\n", wall, sim / wall,
                600.0 * wall / sim);
    std::printf("  CPU %.2f s: %.3f ms per tick per peer\n", cpu, cpu * 1000.0 / ticks / count);
    std::printf("  memory: peak RSS %.1f MB, before the peers %.1f MB, %.1f MB per peer\n", peakKb / 1024.0,
                baseKb / 1024.0, (peakKb - baseKb) / 1024.0 / count);
    return ticks >= maxTicks ? 1 : 0;
}
