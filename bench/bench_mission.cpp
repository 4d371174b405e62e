// A whole mission as fast as the machine allows: 8 peers in one process on the in-process
// session service, stepped on the cluster's manual clock (no real-time pacing). Peer 0 hosts
// the content's Moon mission on the map scene, the others join, the master launches, and a
// scripted crew works the tasks the scheduler deals: each peer works the stations of its own
// tasks (and its share of the team tasks) through its own ape, a few seconds after the task
// appears.
//  - The gauge consoles (thrusters throttle, oxygen wheel) are played: the peer holds the
//    station and feeds it gamepad input as a player reading the meter would (a small
//    controller on the value and its velocity steers into the middle of the goal band and
//    holds it there), takes the station again when a failure ends its use, and lets go when
//    the task's goal is met. A peer plays one gauge at a time; a gauge in play is left to it
//    (the scheduler steps in only when the task's timer runs out). Once used, a gauge's
//    rules run on, so one that is pressed and left drifts into its fail bands and costs the
//    hull; ORVANE_BENCH_MISSION_GAUGES=0 does just that, for comparison.
//  - Every other station is pressed once (Interact + EndInteract), which finishes the
//    one-press stations. Stations that want puzzle input (codes, sliders, welding, cargo) are
//    not played: a task still open some seconds after it was worked is completed by the
//    master's scheduler, as a crew that solved it would. Fires are not pressed (they want the
//    extinguisher) and are left to the scheduler too.
//  - An emergency is answered at once (it sounds the alarm and wears the hull while open)
//    and completed by the scheduler a little later.
// The run ends when the mission's summary is reached on every peer.
//
// Reports the simulated seconds per wall second, the CPU per tick and peer (the process's CPU
// over the mission divided by ticks × peers) and the peak memory per peer (the process's peak
// resident set less the resident set before the first peer, divided by the peers).
//
// Through the environment: ORVANE_BENCH_MISSION_PEERS (8), ORVANE_BENCH_MISSION_SEED (1234),
// ORVANE_BENCH_MISSION_REACTION (3 simulated seconds before a task is worked),
// ORVANE_BENCH_MISSION_SOLVE (8 simulated seconds more before an unsolved task is completed),
// ORVANE_BENCH_MISSION_URGENT_REACTION (0 simulated seconds before an emergency is worked),
// ORVANE_BENCH_MISSION_URGENT_SOLVE (2 such seconds for an emergency), ORVANE_BENCH_MISSION_TRACE
// (every so many simulated seconds: hull, distance, open tasks and the log's warnings; and
// each gauge played, each penalty and at the end where the hull went).
#include "engine/core/StepTimes.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/mission/GameStateMachine.h"
#include "game/mission/InteractablesManager.h"
#include "game/mission/PlayStateBehaviour.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "game/ship/EnvironmentManager.h"
#include "game/ship/RoomEnvironmentProcessor.h"
#include "game/ship/ShipSystem.h"
#include "game/stations/consoles/OxygenSaturationTaskComponent.h"
#include "game/stations/consoles/ThrustersTaskComponent.h"
#include "game/stations/hazards/FireComponent.h"
#include "tests/support/game/SessionPeers.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <numbers>
#include <optional>
#include <vector>
#include <set>
#include <string>
#include <tuple>

using namespace Orvane;
using namespace Orvane::Interactable;
using namespace Orvane::Stations;
using namespace Orvane::Mission;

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

// The task input of one peer's hands at a gauge console: a gamepad whose navigation moves the
// throttle handle and whose stick turns the wheel. Nothing else is pressed.
struct GaugeHands : Interactable::ITaskInput {
    engine::Vector2 stick, navigate;
    bool IsTasksCursorClicked() override { return false; }
    bool CurrentDeviceTypeIsGamepad() override { return true; }
    bool IsUsingVirtualCursor() override { return false; }
    engine::Vector2 GetTasksJoystickValues() override { return stick; }
    engine::Vector2 GetTasksMouseDelta() override { return engine::Vector2::zero; }
    engine::Vector2 GetTasksNavigateValues() override { return navigate; }
    engine::Vector2 CursorPosition() override { return engine::Vector2::zero; }
    engine::Vector2 NormalizedCursorPosition() override { return engine::Vector2::zero; }
    engine::Ray GetCursorRay() override { return engine::Ray(engine::Vector3::zero, engine::Vector3(0, 0, 1)); }
    engine::Vector3 RaycastCursorToCameraFacingPlane(engine::Vector3 p) override { return p; }
    void ResetTaskTouchDelta() override {}
};

// A player reading a gauge's meter: the value, how fast it moves and the goal band it aims at.
struct Meter {
    float value = 0;
    float velocity = 0;
    Orvane::Interactable::TaskGoalZone goal;
    float Aim() const { return (goal.Min + goal.Max) / 2; }
};

// The throttle: the handle is pushed towards a position that brakes the value's velocity into
// the middle of the goal band (a PD controller on the meter), the handle itself moved with
// the navigation input as a gamepad player would.
engine::Vector2 SteerThrottle(const Meter& m, float handle, float halfTravel, bool vertical) {
    const float want = std::clamp(0.03f * (m.Aim() - m.value) - 0.02f * m.velocity, -halfTravel, halfTravel);
    const float push = std::clamp((want - handle) * 20.0f, -1.0f, 1.0f);
    return vertical ? engine::Vector2(0, push) : engine::Vector2(push, 0);
}

// The wheel: the stick goes round (counter-clockwise raises the value), by an angle per tick
// that a PD controller on the meter sets.
float WheelStep(const Meter& m) {
    constexpr float maxStep = 0.6f; // radians per tick, well short of half a turn
    return std::clamp(0.02f * (m.Aim() - m.value) - 0.006f * m.velocity, -maxStep, maxStep);
}

struct Crew {
    session_test::Peers& peers;
    int count;
    int reactionTicks;
    int solveTicks;
    int urgentSolveTicks;
    int urgentReactionTicks;
    std::map<std::uint16_t, int> firstSeen; // task id → frame it was first seen active
    // (peer, task id, station index) → frame the peer last used that station for the task. A
    // station that a use did not bring to its goal (a puzzle the crew does not play) is used
    // again only after usePeriod: pressing it every frame only logs its refusals.
    std::map<std::tuple<int, std::uint16_t, int>, int> lastUse;
    static constexpr int usePeriod = 60;
    int frame = 0;
    int uses = 0;
    int solved = 0;

    // A gauge console a peer plays: it holds the station and steers the meter until the task's
    // goal is met. A peer plays one at a time.
    struct Play {
        std::uint16_t task = 0;
        engine::net::NetworkId station;
        int since = 0;     // frame the play began
        int held = 0;      // last frame the peer held the station
        int asked = -1;    // frame of the last Interact that has not yet given the station
        float lastValue = 0;
        float velocity = 0; // smoothed from the readings
        bool seen = false; // lastValue holds a reading
        int attempts = 0;  // uses of the station (a failure ends one)
    };
    std::vector<std::optional<Play>> plays = std::vector<std::optional<Play>>(static_cast<size_t>(count));
    std::vector<GaugeHands> gaugeInput = std::vector<GaugeHands>(static_cast<size_t>(count));
    std::vector<float> wheelAngle = std::vector<float>(static_cast<size_t>(count), 0.0f);
    static constexpr int askPeriod = 120; // an Interact not answered by then is asked again
    static constexpr int giveUpTicks = 60 * 10, playLimitTicks = 60 * 90;
    int gaugesPlayed = 0, gaugesCleared = 0, gaugeRetries = 0, gaugesSolved = 0, gaugesGivenUp = 0;
    bool trace = false;
    bool playGauges = true;

    static bool IsGauge(Interactable::Interactable* station) {
        return dynamic_cast<Stations::ThrustersTaskComponent*>(station) ||
               dynamic_cast<Stations::OxygenSaturationTaskComponent*>(station);
    }
    bool Played(std::uint16_t task) const {
        return std::any_of(plays.begin(), plays.end(), [task](const auto& p) { return p && p->task == task; });
    }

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
                // An emergency sounds the alarm and wears the hull down while it is open, so
                // the crew drops the rest for it at once.
                const int reaction = t.IsEmergency() ? urgentReactionTicks : reactionTicks;
                const int solve = t.IsEmergency() ? urgentSolveTicks : solveTicks;
                if (seen == firstSeen.end() || frame - seen->second < reaction) continue;
                // A gauge in play is the crew's; the scheduler steps in only when its timer runs
                // out (counted, so that a crew that cannot play shows).
                const auto left = t.Timer.RemainingTicks(peers.Net(0));
                const bool runningOut = left && *left <= reactionTicks / 3;
                if (Played(t.TaskId)) {
                    if (runningOut) {
                        due.push_back(t.TaskId);
                        ++gaugesSolved;
                    }
                    continue;
                }
                // A task with a time limit is solved before it runs out: a failed one costs
                // the hull its penalty, which no crew that solves everything would pay.
                if (frame - seen->second >= reaction + solve || runningOut) due.push_back(t.TaskId);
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

    // One frame of peer i's play (in its world): (re)takes the station, reads the meter and
    // sets the hands' input, and lets go once the task's goal is met or the task is over.
    void Steer(int i, TaskSystem& tasks, engine::net::NetworkRunner& runner, PlayerInteractController* ape) {
        auto& slot = plays[static_cast<size_t>(i)];
        Play& play = *slot;
        auto* object = runner.FindObject(play.station);
        auto* station = object ? object->GetComponent<Stations::StationInteractable>() : nullptr;
        const bool open = tasks.DoesTaskExist(play.task) && tasks.GetTask(play.task).IsActive();
        const bool mine = station && station->IsLocalPlayerInteracting();
        if (!station || !open || station->IsAtGoalState(play.task) || station->BoundTaskId() != play.task) {
            if (station) {
                station->SetTaskInput(nullptr);
                if (mine) station->EndInteract();
            }
            if (station && open && station->IsAtGoalState(play.task)) ++gaugesCleared;
            if (trace)
                std::printf("    gauge task %u on peer %d: %s after %.1f s, %d uses\n", play.task, i,
                            station && station->IsAtGoalState(play.task) ? "cleared" : "ended",
                            (frame - play.since) / 60.0, play.attempts);
            slot.reset();
            return;
        }
        GaugeHands& input = gaugeInput[static_cast<size_t>(i)];
        // A station the peer cannot get back, or a meter it cannot bring to the goal, is
        // given up: the scheduler completes the task as it does the puzzles not played.
        if ((!mine && frame - play.held > giveUpTicks) || frame - play.since > playLimitTicks) {
            station->SetTaskInput(nullptr);
            if (mine) station->EndInteract();
            ++gaugesGivenUp;
            if (trace) std::printf("    gauge task %u on peer %d: given up after %.1f s\n", play.task, i, (frame - play.since) / 60.0);
            slot.reset();
            return;
        }
        if (!mine) {
            // Not (or no longer) held: a failure ends the use, and a request may be refused.
            input = {};
            play.seen = false;
            if (play.asked >= 0 && frame - play.asked < askPeriod) return;
            Interactable::InteractFailureType why{};
            if (!station->CanInteract(ape, why)) return;
            station->SetTaskInput(&input);
            station->Interact(ape);
            if (play.attempts > 0) ++gaugeRetries;
            ++play.attempts;
            ++uses;
            play.asked = frame;
            return;
        }
        play.asked = -1;
        play.held = frame;
        if (auto* thrusters = dynamic_cast<Stations::ThrustersTaskComponent*>(station)) {
            const Meter m{thrusters->CurrentValue.Get(), thrusters->CurrentVelocity.Get(), thrusters->TaskGoalZone.Get()};
            input.navigate = SteerThrottle(m, thrusters->ThrottlePos.Get(), thrusters->ThrottleGuideLength / 2,
                                           thrusters->IsVerticalThrottle);
        } else if (auto* oxygen = dynamic_cast<Stations::OxygenSaturationTaskComponent*>(station)) {
            // No velocity on the meter: the player sees how far the value moved since last frame.
            const float value = oxygen->CurrentValue.Get();
            // The wheel does not move the value every tick: the reading is smoothed.
            const float moved = play.seen ? (value - play.lastValue) * 60.0f : 0.0f;
            play.velocity = play.seen ? play.velocity + 0.3f * (moved - play.velocity) : 0.0f;
            const float velocity = play.velocity;
            play.lastValue = value;
            play.seen = true;
            float& angle = wheelAngle[static_cast<size_t>(i)];
            angle = std::remainder(angle + WheelStep({value, velocity, oxygen->TaskGoalZone.Get()}), 2 * std::numbers::pi_v<float>);
            input.stick = engine::Vector2(std::cos(angle), std::sin(angle));
        }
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
                if (plays[static_cast<size_t>(i)]) {
                    Steer(i, *tasks, *runner, hands);
                    return;
                }
                for (const TaskProgress& t : tasks->Tasks) {
                    if (!t.IsActive()) continue;
                    bool mine = t.AssignedPlayers.Count() == 0 ? static_cast<int>(t.TaskId % count) == i : false;
                    for (int p = 0; p < t.AssignedPlayers.Count(); ++p) mine = mine || t.AssignedPlayers[p] == local;
                    if (!mine) continue;
                    auto [seen, fresh] = firstSeen.try_emplace(t.TaskId, frame);
                    if (fresh || frame - seen->second < (t.IsEmergency() ? urgentReactionTicks : reactionTicks)) continue;
                    for (int s = 0; s < t.AssignedInteractables.Count(); ++s) {
                        auto* object = runner->FindObject(t.AssignedInteractables[s]);
                        auto* station = object ? object->GetComponent<Interactable::Interactable>() : nullptr;
                        if (!station || station->IsAtGoalState(t.TaskId) || station->IsInteracting()) continue;
                        // A fire is put out with the extinguisher, not by hand; pressing it only
                        // takes it over from the master, and one taken over when the scheduler
                        // completes its task is left burning (and heats the room).
                        if (dynamic_cast<Interactable::FireComponent*>(station)) continue;
                        if (playGauges && IsGauge(station)) {
                            Interactable::InteractFailureType why{};
                            if (!station->CanInteract(hands, why)) continue;
                            plays[static_cast<size_t>(i)] = Play{t.TaskId, t.AssignedInteractables[s], frame, frame};
                            ++gaugesPlayed;
                            Steer(i, *tasks, *runner, hands);
                            return;
                        }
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
    const int urgentReaction = static_cast<int>(static_cast<float>(EnvInt("ORVANE_BENCH_MISSION_URGENT_REACTION", 0)) / frame);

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
            return gm && Orvane::Mission::MatchMachine(gm) ? Orvane::Mission::MatchMachine(gm)->ActiveState() : nullptr;
        });
    };
    auto machine = [&](int i) { return peers.In(i, [&] { return Orvane::Mission::MatchMachine(peers.Manager(i)); }); };
    peers.In(0, [&] {
        machine(0)->PlayState->rngSeed = seed;
        peers.Manager(0)->Server_StartGame();
    });
    if (!peers.c.StepUntil([&] { return state(0) == machine(0)->PlayState.Get(); }, 60 * 60)) {
        std::fprintf(stderr, "bench_mission: the mission did not launch\n");
        return 1;
    }

    Crew crew{peers, count, reaction, solve, urgentSolve, urgentReaction, {}, {}, 0, 0, 0};
    const double cpuStart = CpuSeconds();
    const engine::StepTimes stepsStart = engine::ProcessStepTimes();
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
    std::map<std::string, int> kinds; // each warning or error line, and how often it came
    // The cluster keeps every log line; counted and dropped now and then so that it is not
    // taken for the peers' memory.
    auto drainLog = [&] {
        errors += peers.c.log.Count(engine::LogType::Error);
        warnings += peers.c.log.Count(engine::LogType::Warning);
        for (const auto& line : peers.c.log.Entries())
            if (line.type != engine::LogType::Log)
                ++kinds[std::string(engine::LogTypeName(line.type)) + ": " + line.message + " (" + line.contextName + ")"];
        peers.c.log.Clear();
    };
    const int trace = EnvInt("ORVANE_BENCH_MISSION_TRACE", 0) * 60;
    auto traceLine = [&] {
        peers.In(0, [&] {
            auto* ship = Ship::ShipSystem::Instance();
            std::string open;
            for (const TaskProgress& t : TaskSystem::Instance()->Tasks)
                open += " " + t.ToString() + (t.TaskConfig() ? "=" + t.TaskConfig()->name() : "");
            std::printf("  t=%.0f hull %.1f distance %.1f tasks:%s\n", peers.c.Now() - simStart, ship->ShipHealth.Get(),
                        ship->DistanceTraveled.Get(), open.c_str());
            std::string rooms;
            if (auto* env = Interactable::EnvironmentManager::Instance())
                for (const auto& room : env->Rooms())
                    if (room.Get() && (room->TemperatureValue.Get() != 0 || room->OxygenValue.Get() != 0))
                        rooms += " " + room->gameObject()->name() + " T" + std::to_string(room->TemperatureValue.Get()) + " O" +
                                 std::to_string(room->OxygenValue.Get());
            std::string fires;
            if (auto* registry = Interactable::InteractablesManager::Instance())
                for (auto* it : registry->AllInteractables())
                    if (auto* fire = dynamic_cast<Interactable::FireComponent*>(it->InteractableBehaviour()); fire && fire->IsActive.Get())
                        fires += " " + fire->gameObject()->name() + "#" + std::to_string(fire->BoundTaskId()) + "@" +
                                 std::to_string(fire->StateAuthority().raw);
            std::string apes;
            for (const auto& ape : PlayerSystem::Instance()->ActivePlayers())
                if (ape.Get() && ape->VitalsController.Get()) {
                    char b[48];
                    std::snprintf(b, sizeof b, " %.2f/%.2f", ape->VitalsController->Oxygen.Get(), ape->VitalsController->Temperature.Get());
                    apes += b;
                }
            std::printf("    rooms:%s; fires:%s; apes O2/T:%s\n", rooms.c_str(), fires.c_str(), apes.c_str());
        });
        for (const auto& line : peers.c.log.Entries())
            if (line.type == engine::LogType::Error || line.type == engine::LogType::Warning)
                std::printf("    log %s: %s (%s)\n", engine::LogTypeName(line.type), line.message.c_str(), line.contextName.c_str());
    };
    // Where the hull went (with the trace): emergencies wear it a little every tick, a
    // penalty takes a whole side effect at once.
    crew.trace = trace > 0;
    std::map<std::string, double> hullLost;
    float lastHull = peers.In(0, [] { return Ship::ShipSystem::Instance()->ShipHealth.Get(); });
    std::map<std::uint16_t, std::string> wasActive;
    int lastDown = 0;
    std::vector<std::pair<double, std::string>> ended; // tasks that ended lately: a penalty may land after its task
    auto ledger = [&] {
        peers.In(0, [&] {
            const double now = peers.c.Now() - simStart;
            std::map<std::uint16_t, std::string> active;
            for (const TaskProgress& t : TaskSystem::Instance()->Tasks)
                if (t.IsActive() && t.TaskConfig()) active.emplace(t.TaskId, t.TaskConfig()->name());
            for (const auto& [id, name] : wasActive)
                if (!active.contains(id)) ended.emplace_back(now, name);
            wasActive = std::move(active);
            std::erase_if(ended, [now](const auto& e) { return now - e.first > 3; });
            // The apes down (the mission fails after a few seconds of the whole crew down).
            int down = 0;
            std::string vitals;
            for (const auto& ape : PlayerSystem::Instance()->ActivePlayers()) {
                const auto* v = ape.Get() ? ape->VitalsController.Get() : nullptr;
                if (!v) continue;
                down += v->Downed.Get() ? 1 : 0;
                char line[64];
                std::snprintf(line, sizeof line, " %s%.2f/%.2f", v->Downed.Get() ? "DOWN " : "", v->Oxygen.Get(), v->Temperature.Get());
                vitals += line;
            }
            if (down != lastDown) std::printf("    t=%.1f %d apes down (O2/temperature:%s)\n", now, down, vitals.c_str());
            lastDown = down;
            const float hull = Ship::ShipSystem::Instance()->ShipHealth.Get();
            const float lost = lastHull - hull;
            lastHull = hull;
            if (lost <= 0) return;
            std::string open;
            for (const TaskProgress& t : TaskSystem::Instance()->Tasks) {
                if (!t.IsActive() || !t.TaskConfig()) continue;
                if (lost < 1 && !t.IsEmergency()) continue;
                open += " " + t.TaskConfig()->name();
            }
            hullLost[(lost < 1 ? "emergencies:" : "penalty, open:") + open] += lost;
            if (lost < 1) return;
            std::string late;
            for (const auto& e : ended) late += " " + e.second;
            std::printf("    t=%.1f hull -%.1f, open:%s; ended lately:%s\n", now, lost, open.c_str(), late.c_str());
        });
    };
    while (!over() && ticks < maxTicks) {
        crew.Work();
        crew.Solve();
        peers.c.Step();
        ++ticks;
        if (trace) ledger();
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
    std::printf("  gauges: %d played, %d cleared by the crew, %d retaken after a failure, %d given up, %d completed by the "
                "scheduler in play\n",
                crew.gaugesPlayed, crew.gaugesCleared, crew.gaugeRetries, crew.gaugesGivenUp, crew.gaugesSolved);
    if (trace)
        for (const auto& [why, lost] : hullLost) std::printf("  hull lost %.1f to %s\n", lost, why.c_str());
    std::printf("  log: %zu errors, %zu warnings during the mission\n", errors, warnings);
    for (const auto& [line, n] : kinds) std::printf("    %dx %s\n", n, line.c_str());
    std::printf("  wall %.2f s: %.1f simulated s per wall s (10 min mission in %.1f s)\n", wall, sim / wall,
                600.0 * wall / sim);
    std::printf("  CPU %.2f s: %.3f ms per tick per peer\n", cpu, cpu * 1000.0 / ticks / count);
    {
        // CPU time of the engine's steps over the mission; the rest of the CPU is the game's
        // rules (behaviours' updates, their queries and controllers) and the bench's crew.
        const engine::StepTimes& end = engine::ProcessStepTimes();
        const double perTick = 1000.0 / ticks / count;
        const double physics = end.physicsStep - stepsStart.physicsStep;
        const double ticksRules = end.networkTicks - stepsStart.networkTicks;
        const double network = end.network - stepsStart.network - ticksRules;
        const double render = end.renderStep - stepsStart.renderStep;
        const double rules = cpu - physics - network - render;
        std::printf("  split per tick per peer: physics step %.3f ms, network %.3f ms, game rules %.3f ms "
                    "(network ticks %.3f ms of it), render step %.3f ms\n",
                    physics * perTick, network * perTick, rules * perTick, ticksRules * perTick, render * perTick);
    }
    std::printf("  memory: peak RSS %.1f MB, before the peers %.1f MB, %.1f MB per peer\n", peakKb / 1024.0,
                baseKb / 1024.0, (peakKb - baseKb) / 1024.0 / count);
    return ticks >= maxTicks ? 1 : 0;
}
