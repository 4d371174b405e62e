/*
 * Runs the match while it is being played: the master client's tick moves and damages the ship,
 * sweeps tasks, deals new ones and ends the mission by landing or failure. Entering from pregame
 * resets the state, seeds the generator and opens the first task phase; entering from elsewhere
 * leaves the running mission's values alone. SweepTasks gathers the counts that OnFixedUpdate then
 * uses to decide on stalling, damage and the rest before the next phase. Networked timers and
 * flags carry landing, rest and lull, and a lull request only raises a flag that the next tick
 * acts on. Other peers join in through the render callbacks and the landing change handler.
 */
#include "game/mission/PlayStateBehaviour.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Time.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/netfsm/StateMachine.h"
#include "game/core/HudFeeds.h"
#include "game/core/MissionInterfaces.h"
#include "game/input/InputManager.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/session/GameSessionRunner.h"
#include "game/mission/InteractablesManager.h"
#include "game/session/PlayerNetworkData.h"
#include "game/session/PlayerRegistryManager.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Orvane::Mission {

namespace {

using engine::net::PlayerRef;
using engine::net::TickTimer;

// Null when the runner, the player's object or its crew component is absent, which callers take to
// mean a player who cannot be given tasks yet.
Core::IMissionCrewMember* ControllerOf(engine::net::NetworkRunner* runner, PlayerRef player) {
    engine::net::NetworkObject* object = runner ? runner->GetPlayerObject(player) : nullptr;
    return object ? object->GetComponent<Core::IMissionCrewMember>() : nullptr;
}

int ActivePlayerCount(engine::net::NetworkRunner* runner) {
    return runner ? static_cast<int>(runner->ActivePlayers().size()) : 0;
}

TaskManifestSO* Manifest() {
    TaskSystem* tasks = TaskSystem::Instance();
    return tasks ? tasks->TaskManifestSO.Get() : nullptr;
}

GameSessionRunner* Session() { return GameSessionRunner::Instance(); }

} // namespace

void PlayStateBehaviour::Reflect(engine::FieldVisitor& v) {
    v("allDownedTime", allDownedTime);
    v("rngSeed", rngSeed);
    v("landingCountdownController", landingCountdownController);
}

// Tells a new mission from a return to this state. Both enter callbacks stop early when it is
// false, so counters, tasks and the generator are not reset in mid-mission.
bool PlayStateBehaviour::PreviousStateWasPregame() const {
    engine::netfsm::StateMachine* machine = Machine();
    return machine && dynamic_cast<PregameStateBehaviour*>(machine->PreviousState()) != nullptr;
}

int PlayStateBehaviour::GetCountdownSeconds() const {
    std::optional<float> remaining = LandingTimer.Get().RemainingTime(Runner());
    // Rounds to the nearest whole second, with halves going to the even number in the default
    // rounding mode: 2.5 gives 2 and 3.5 gives 4. Without a remaining time the result is 10.
    return static_cast<int>(std::nearbyint(remaining.value_or(10.0f)));
}

Core::IMissionLandingCountdown* PlayStateBehaviour::GetLandingCountdownController() const {
    return dynamic_cast<Core::IMissionLandingCountdown*>(landingCountdownController.Get());
}

// ---- entering and leaving

void PlayStateBehaviour::OnEnterState() {
    if (auto* maps = Input::InputManager::Maps(); maps && maps->Player.map) maps->Player.Enable();
    LandingTimer = TickTimer::None();
    if (!PreviousStateWasPregame()) return;
    // Must come before startNextTaskPhase, which draws from the seeded generator, raises
    // taskPhaseCount from 0 and compares against previousTaskInfos.
    InitializeNetworkState();
    startNextTaskPhase();
    // Read after the first phase has opened, because in endless mode that step may have switched
    // the mission settings.
    auto settings = Session::GameManager::Instance() ? Session::GameManager::Instance()->GetMissionSettings() : std::nullopt;
    if (settings) nextEmergentTaskTimer = UrgentTimer(settings->MinUrgentTaskInterval(), settings->MaxUrgentTaskInterval());
}

// The part of the reset that is not reserved for the master client. It is reached through
// InitializeNetworkState or, on peers without state authority, from OnEnterStateRender.
void PlayStateBehaviour::InitializeAllClients() {
    engine::net::NetworkRunner* runner = Runner();
    double tick = runner ? static_cast<double>(runner->Tick()) : 0.0;
    // A non-zero rngSeed makes the draws repeatable. Otherwise the tick times the running time is
    // cut to a whole number and its low 32 bits are used: tick 1000 at 12.5 s seeds 12500.
    rng.seed(rngSeed != 0 ? rngSeed
                          : static_cast<std::uint32_t>(static_cast<std::int64_t>(tick * engine::Time::realtimeSinceStartupAsDouble())));
    allDownedTimer = 0;
    if (auto* registry = Interactable::InteractablesManager::Instance()) registry->CollectInteractables();
}

void PlayStateBehaviour::InitializeNetworkState() {
    InitializeAllClients();
    engine::net::NetworkRunner* runner = Runner();
    // What follows writes match state and starts the ship and the scheduler, so it is left to the
    // master client.
    if (!runner || !runner->IsSharedModeMasterClient()) return;
    auto* gm = Session::GameManager::Instance();
    Session::MissionSettingsSO* mission = gm ? gm->CurrentMission() : nullptr;
    IsEndlessMode = mission && mission->IsEndlessMode;
    taskPhaseCount = 0;
    isShipStalled = false;
    shipNeedsMajorRepairs = false;
    // One past the cooldown, so that a new mission does not begin stalled as if a repair had just
    // been finished.
    ticksSinceShipRepaired = ShipRepairedCooldownInTicks + 1;
    previousTaskInfos.clear();
    lullRequested = false;
    LullEnabled = false;
    // OnRequestLullPhase treats a value above 0 as a lull already used, so this zero is what makes
    // one available again.
    LullExpireSimulationTime = 0.0f;
    if (auto* ship = Core::IMissionShip::Current()) ship->StartMission();
    if (TaskSystem* tasks = TaskSystem::Instance()) tasks->StartMission();
}

void PlayStateBehaviour::OnEnterStateRender() {
    if (auto* gm = Session::GameManager::Instance()) gm->SetSkyboxNormalizedTime(0);
    if (!PreviousStateWasPregame()) return;
    // The peer with state authority is left out: a second call would reseed a generator that
    // OnEnterState may already have drawn from.
    if (!HasStateAuthority()) InitializeAllClients();
    if (auto* local = Core::IMissionCrewMember::Local()) local->TakeoffEnd();
}

void PlayStateBehaviour::OnExitStateRender() {
    if (auto* countdown = GetLandingCountdownController()) countdown->StopCountdown();
}

// Handles both directions of the landing timer, started and stopped, and passes the result on
// through LandingChanged. The 30 seconds serve only when a running timer reports no remaining
// time.
void PlayStateBehaviour::onHasStartedLanding() {
    bool running = LandingTimer.Get().IsRunning();
    engine::Debug::Log(running ? "ShipLanding: landing started" : "ShipLanding: landing stopped", this);
    if (auto* countdown = GetLandingCountdownController()) {
        if (running)
            countdown->StartCountdown(LandingTimer.Get().RemainingTime(Runner()).value_or(30.0f));
        else
            countdown->StopCountdown();
    }
    if (running) Core::IActionLogFeed::AddLogEntry(Core::ActionLogType::ShipLanding);
    LandingChanged.Invoke(running);
}

// ---- lull

void PlayStateBehaviour::OnRequestLullPhase(PlayerRef initiator, float seconds, const engine::net::RpcInfo& info) {
    auto* console = Core::IMissionLullConsole::Current();
    auto* gm = Session::GameManager::Instance();
    GameStateMachine* machine = gm ? MatchMachine(gm) : nullptr;
    bool inPlay = machine && machine->ActiveState() == this;
    // The sender must speak for itself and also be the one the console lists as its user, so
    // nobody can ask on another player's behalf.
    bool fromFocus = console && initiator == info.Source && console->LullUser() == initiator;
    // The mission's one lull: the console spends itself on its own peer, so the grant is kept
    // here, in networked state that a new master client still sees.
    bool spent = lullRequested.Get() || LullEnabled.Get() || LullExpireSimulationTime.Get() > 0;
    if (!inPlay || !fromFocus || spent) {
        engine::Debug::LogWarning("RPC_RequestLullPhase refused from player " + std::to_string(info.Source.raw), this);
        return;
    }
    // The sender's number is bounded before use: -5 becomes 0 and anything above MaxLullSeconds
    // becomes that maximum. Infinity and NaN are caught first, since clamp would let a NaN
    // through.
    lullDuration = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, MaxLullSeconds) : MaxLullSeconds;
    // Only raises the flag. OnFixedUpdate sets the expiry and clears the tasks on the master
    // client's next tick.
    lullRequested = true;
}

// ---- the mission tick

bool PlayStateBehaviour::AllPlayersDowned() const {
    auto* registry = Managers::PlayerRegistryManager::Instance();
    if (!registry) return true;
    for (const auto& ref : registry->Players) {
        PlayerNetworkData* data = ref.Get();
        // A record whose avatar is not linked yet counts as standing.
        auto* controller = data ? data->GetComponent<Core::IMissionCrewMember>() : nullptr;
        if (!controller || !controller->IsDowned()) return false;
    }
    return true;
}

// Works in a fixed order, and earlier steps can end the tick: landing, then failure, then lull,
// then the task sweep whose counts feed the stall, rest and damage steps. Nothing runs unless this
// peer is the master client and the manager, ship and scheduler are all present.
void PlayStateBehaviour::OnFixedUpdate() {
    engine::net::NetworkRunner* runner = Runner();
    if (!runner || !runner->IsSharedModeMasterClient()) return;
    auto* gm = Session::GameManager::Instance();
    auto* ship = Core::IMissionShip::Current();
    TaskSystem* tasks = TaskSystem::Instance();
    if (!gm || !ship || !tasks || !tasks->IsValid()) return;
    const float dt = runner->DeltaTime();

    // Adds up time spent with everyone down. Standing up pauses the clock without clearing it, so
    // spells of 4 s and 3 s count as 7 s; InitializeAllClients sets it to 0.
    if (AllPlayersDowned()) allDownedTimer += dt;
    auto settings = gm->GetMissionSettings();
    if (!settings) return;
    const float stateTime = Machine() ? Machine()->StateTime() : 0.0f;

    // Landing.
    if (ship->IsAtDestination()) {
        // The running timer is the guard that keeps this to the first tick at the destination.
        // Later ticks skip it and only look for the expiry.
        if (!LandingTimer.Get().IsRunning()) {
            GameSessionRunner* session = Session();
            float landing = session && session->DebugFastWin ? 3.0f : settings->LandingTime();
            LandingTimer = TickTimer::CreateFromSeconds(runner, landing);
            SetAllTasksComplete();
            gm->SetSkyboxNormalizedTime(1);
        }
        if (LandingTimer.Get().Expired(runner)) {
            if (auto* countdown = GetLandingCountdownController()) countdown->StopCountdown();
            ship->SetTotalTravelTime(stateTime);
            gm->MissionTimeReached();
            // Leaving here keeps the failure test from also ending a mission that has just landed.
            // Before the expiry there is no return, so the ship can still be lost during the
            // countdown.
            return;
        }
    }

    // Failure.
    if (ship->IsShipDestroyed() || allDownedTimer > allDownedTime) {
        // Counts down and tests the index again because removing a task may shrink the list under
        // the loop. The entry is copied for the same reason.
        for (int i = tasks->Tasks.Count(); i-- > 0;) {
            if (i >= tasks->Tasks.Count()) continue;
            const TaskProgress t = tasks->Tasks[i];
            if (t.IsTask() || t.IsPersonalEvent()) tasks->MarkForRemoval(t.TaskId, true);
        }
        ship->SetTotalTravelTime(stateTime);
        gm->MissionFailed();
        return;
    }

    // Lull.
    if (lullRequested.Get()) {
        // The end is stored as an absolute simulation time, so later ticks only compare and
        // nothing has to be counted down.
        LullExpireSimulationTime = runner->SimulationTime() + lullDuration;
        lullRequested = false;
        LullEnabled = true;
        // Ids are gathered first, since completing and removing tasks may change the list that is
        // being walked.
        std::vector<std::uint16_t> ids;
        for (const TaskProgress& t : tasks->Tasks) ids.push_back(t.TaskId);
        for (std::uint16_t id : ids) {
            tasks->CompleteTask(id);
            tasks->MarkForRemoval(id, false);
        }
    }
    if (LullEnabled.Get()) {
        // During a lull the tick stops here, so no task is swept, the ship neither moves nor takes
        // emergency damage, and no phase or urgent task begins. Landing and failure were already
        // handled above and still apply.
        if (runner->SimulationTime() <= LullExpireSimulationTime.Get()) return;
        LullEnabled = false;
    }

    const int players = ActivePlayerCount(runner);
    int emergencies = 0, missionTasks = 0, majorRepairs = 0;
    float damage = 0;
    SweepTasks(*settings, players, emergencies, damage, missionTasks, majorRepairs);

    // Stall and engine.
    const bool had = shipNeedsMajorRepairs;
    shipNeedsMajorRepairs = majorRepairs > 0;
    if (majorRepairs == 0 && had) {
        ticksSinceShipRepaired = 0;
        isShipStalled = true;
    } else {
        ++ticksSinceShipRepaired;
        // The stall outlasts the repair by the cooldown. If the cooldown were 2 ticks, the tick
        // that sees the repair done sets the counter to 0, the next two reach 1 and 2 and stay
        // stalled, and the third reaches 3 and moves the ship.
        if (majorRepairs > 0 || ticksSinceShipRepaired <= ShipRepairedCooldownInTicks) {
            isShipStalled = true;
        } else {
            isShipStalled = false;
            ship->MoveShip(gm->GetBuffedEngineSpeed() * dt);
        }
    }

    // Rest between phases.
    if (missionTasks == 0 && !LandingTimer.Get().IsRunning() && !isShipStalled) {
        if (!restPhaseTimer.Get().IsRunning()) {
            restPhaseTimer = TickTimer::CreateFromSeconds(runner, settings->RestPhaseTime());
        } else if (restPhaseTimer.Get().Expired(runner)) {
            restPhaseTimer = TickTimer::None();
            startNextTaskPhase();
        }
    }

    // The damage is a rate made into this tick's share by dt. Two emergencies with multipliers 1
    // and 1.5 at a rate of 2 cost 5 per second, or 0.1 in a tick of 0.02 s.
    if (emergencies > 0) ship->DamageShip(damage * settings->EmergencyDamageRate() * dt);

    if (GameSessionRunner* session = Session()) {
        // These debug steps are per tick and not scaled by dt: by themselves they use up the
        // starting health in about 150 ticks and cover the required distance in about 120.
        if (session->DebugFastFail) ship->DamageShip(static_cast<float>(settings->StartingHealth()) / 150.0f);
        if (session->DebugFastWin) ship->MoveShip(static_cast<float>(settings->DistanceRequired()) / 120.0f);
    }

    if (nextEmergentTaskTimer.Get().Expired(runner) && !LandingTimer.Get().IsRunning() && settings->UrgentTaskDeck())
        DealUrgentTask(*settings, players);
}

// Adds to the caller's counters, which therefore have to start at zero. It walks the list
// backwards because finished tasks are marked for removal on the way.
void PlayStateBehaviour::SweepTasks(const Session::MissionSettingsWrapper& settings, int playerCount, int& emergencies,
                                    float& damage, int& missionTasks, int& majorRepairs) {
    TaskSystem* tasks = TaskSystem::Instance();
    auto* ship = Core::IMissionShip::Current();
    const bool landing = LandingTimer.Get().IsRunning();
    // Players × tasks per player in integers; without either there is no share to boost by.
    const long long crewTasks = static_cast<long long>(playerCount) * settings.TasksPerPlayer();
    using State = TaskProgress::TaskStateType;
    for (int i = tasks->Tasks.Count(); i-- > 0;) {
        if (i >= tasks->Tasks.Count()) continue;
        TaskProgress task = tasks->Tasks[i];
        if (!task.haveStartingEffectsTriggered) {
            task.haveStartingEffectsTriggered = true;
            // The flag is stored back before the effects run. The entry here is a copy, and
            // without this write the start effects would fire again on the next tick.
            tasks->Tasks.Set(i, task);
            handleTaskStartSideEffects(task);
            engine::Debug::Log("Triggering Start Side Effect for task " + task.ToString(), this);
        }
        BaseTaskSO* config = task.TaskConfig();
        if (!config) continue;
        // Emergencies are settled here and never reach the branches below: a completed one is
        // removed without success effects or a distance boost.
        if (config->IsEmergency()) {
            if (task.TaskState == State::Active) {
                ++emergencies;
                damage += config->GetBuffedDamageMultiplier();
            } else if (task.TaskState == State::Completed) {
                tasks->MarkForRemoval(task.TaskId, false);
            }
            continue;
        }
        // An active task during landing fails this test and falls through to the landing branch,
        // which removes it. Completed is tested before landing, so a task finished in time still
        // gets its effects.
        if (task.TaskState == State::Active && !landing) {
            if (config->IsMissionTask()) ++missionTasks;
            if (config->IsMajorRepair()) ++majorRepairs;
        } else if (task.TaskState == State::Completed) {
            // Each task is worth its share of one full phase. With 4 players, 3 tasks each and a
            // boost of 600, one task moves the ship 50 times its ProgressMultiplier.
            if (config->IsMissionTask() && !IsEndlessMode.Get() && crewTasks > 0 && ship)
                ship->MoveShip(settings.CompleteTaskDistanceBoost() / static_cast<float>(crewTasks) *
                               config->ProgressMultiplier);
            handleTaskSuccessSideEffects(task);
            tasks->MarkForRemoval(task.TaskId, false);
        } else if (landing) {
            // Also catches failed tasks while landing, so those leave without their penalties.
            if (config->IsTask() || config->IsPersonalEvent()) tasks->MarkForRemoval(task.TaskId, true);
        } else if (task.TaskState == State::Failed) {
            handleTaskPenalties(task);
            tasks->MarkForRemoval(task.TaskId, false);
        }
    }
}

engine::net::TickTimer PlayStateBehaviour::UrgentTimer(float lo, float hi) {
    if (hi < lo) std::swap(lo, hi);
    // The distribution excludes its upper bound. Moving it up by one float lets hi itself be drawn
    // and keeps the range from being empty when lo equals hi.
    float seconds = std::uniform_real_distribution<float>(lo, std::nextafter(hi, hi + 1.0f))(rng);
    engine::net::NetworkRunner* runner = Runner();
    float tick = runner ? runner->DeltaTime() : 0.0f;
    // Written as a negation so that NaN is caught too, along with negative values and those below
    // one tick. A large crew can push the bounds that low in DealUrgentTask.
    if (!(seconds >= tick)) {
        engine::Debug::LogError("CONTENT BUG!!!!: urgent task interval " + std::to_string(seconds) +
                                    " s is shorter than a tick; using one tick",
                                this);
        return TickTimer::CreateFromTicks(runner, 1);
    }
    return TickTimer::CreateFromSeconds(runner, seconds);
}

std::vector<PlayerRef> PlayStateBehaviour::ShuffledActivePlayers() {
    engine::net::NetworkRunner* runner = Runner();
    std::vector<PlayerRef> players = runner ? runner->ActivePlayers() : std::vector<PlayerRef>{};
    // The early return matters: size() - 1 would wrap around on an empty list. The shuffle works
    // on a copy, so the runner's own order is untouched.
    if (players.empty()) return players;
    std::uniform_int_distribution<size_t> pick(0, players.size() - 1);
    for (size_t i = 0; i < players.size(); ++i) std::swap(players[i], players[pick(rng)]);
    return players;
}

// Deals one task from the urgent deck and always sets the timer for the next, even when nothing
// could be handed out. It uses the manager, scheduler and ship that OnFixedUpdate has already
// checked for null.
void PlayStateBehaviour::DealUrgentTask(const Session::MissionSettingsWrapper& settings, int playerCount) {
    auto* gm = Session::GameManager::Instance();
    TaskSystem* tasks = TaskSystem::Instance();
    auto* ship = Core::IMissionShip::Current();
    engine::net::NetworkRunner* runner = Runner();
    const float n = static_cast<float>(playerCount);
    // A larger crew gets less time: 60 s with a scale of 5 leaves 40 s for 4 players.
    float taskTime = gm->GetBuffedUrgentTaskTime() - settings.UrgentTaskTimePlayerScale() * n;
    std::vector<Core::IInteractable*> stations = Interactable::InteractablesManager::CreateInteractablesListOrEmpty();
    std::vector<TaskProgress> created = tasks->CreateNewTasks(TaskDeckSO::From(settings.UrgentTaskDeck()), taskTime, 1, stations);
    for (const TaskProgress& task : created) {
        BaseTaskSO* config = task.TaskConfig();
        // Other urgent tasks keep the visibility they were created with; only those forced onto
        // one player need someone chosen.
        if (!config || !config->ForceAlwaysLimitToSinglePlayer) continue;
        std::optional<PlayerRef> chosen;
        for (PlayerRef p : ShuffledActivePlayers()) {
            Core::IMissionCrewMember* controller = ControllerOf(runner, p);
            // Takes the first player in the shuffled order who has an avatar, does not hold this
            // task type and may have it, so the pick among suitable players is left to the
            // generator.
            if (controller && !tasks->DoesPlayerHaveTaskType(p, config) && controller->CanHaveTask(config)) {
                chosen = p;
                break;
            }
        }
        if (chosen)
            tasks->LimitTaskVisibility(config, task.TaskId, std::span<const PlayerRef>(&*chosen, 1));
        else
            tasks->MarkForRemoval(task.TaskId, true);
    }

    // More players shorten the wait: 40 to 60 s with a scale of 5 and 4 players becomes 20 to 40
    // s. A stalled ship with a repair scale of 2 then halves that to 10 to 20 s.
    float lo = settings.MinUrgentTaskInterval() - settings.UrgentTaskPlayerScale() * n;
    float hi = settings.MaxUrgentTaskInterval() - settings.UrgentTaskPlayerScale() * n;
    if (isShipStalled) {
        float scale = settings.UrgentTaskRepairScale();
        // Zero, negative and NaN scales all count as 1, which keeps the divisions below from
        // flipping or blowing up the interval.
        if (!(scale > 0)) scale = 1;
        lo /= scale;
        hi /= scale;
    }
    if (!IsEndlessMode.Get() && ship) {
        // Ranges from 1.15 when the ship reports 0, through 1 at 0.5, down to 0.85 at 1, so the
        // interval varies by at most 15 percent either way for values in that range.
        float g = 1.0f + 0.3f * (0.5f - static_cast<float>(ship->GetDistanceToDestinationPercent()));
        lo *= g;
        hi *= g;
    }
    nextEmergentTaskTimer = UrgentTimer(lo, hi);
}

// ---- task phases

void PlayStateBehaviour::updateMissionSettingsIfEndlessMode() {
    if (!IsEndlessMode.Get()) return;
    auto* gm = Session::GameManager::Instance();
    if (!gm) return;
    // The count has already been raised for the opening phase, so the first phase asks for round
    // 0. Settings are sent only if they differ from the current mission.
    Session::MissionSettingsSO* next = gm->GetEndlessMissionSettingsForRound(taskPhaseCount.Get() - 1);
    if (next && next != gm->CurrentMission()) gm->SetNetworkedMissionSettingsImmediately(next);
}

// Opens a phase: creates tasks, deals them out so that players tend not to get the configurations
// they had last time, then limits each task to its owner. The count and the endless settings must
// be updated before the settings are read, or the phase would be dealt from the previous round's
// deck.
void PlayStateBehaviour::startNextTaskPhase() {
    taskPhaseCount = taskPhaseCount.Get() + 1;
    updateMissionSettingsIfEndlessMode();
    restPhaseTimer = TickTimer::None();
    auto* gm = Session::GameManager::Instance();
    TaskSystem* tasks = TaskSystem::Instance();
    engine::net::NetworkRunner* runner = Runner();
    auto settings = gm ? gm->GetMissionSettings() : std::nullopt;
    if (!settings || !tasks || !runner) return;
    const int n = ActivePlayerCount(runner);
    if (n <= 0) {
        // Nobody to deal to: the phase opens empty.
        engine::Debug::LogWarning("No active players: no tasks dealt for this phase", this);
        return;
    }
    std::vector<Core::IInteractable*> stations = Interactable::InteractablesManager::CreateInteractablesListOrEmpty();
    std::vector<TaskProgress> fresh =
        tasks->CreateNewTasks(TaskDeckSO::From(settings->TaskDeck()), gm->GetBuffedTaskTime(), n * settings->TasksPerPlayer(), stations);
    // Dealing takes from the front, so lower sort orders are handed out first. The stable sort
    // keeps the created order among equals.
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const TaskProgress& a, const TaskProgress& b) { return a.TaskConfigSortOrder < b.TaskConfigSortOrder; });
    taskPhaseExpirationTimer = TickTimer::CreateFromSeconds(runner, gm->GetBuffedTaskTime());

    std::vector<PlayerRef> order = ShuffledActivePlayers();
    // Rounded up so that the shares cover all tasks: 7 tasks for 3 players give a share of 3,
    // dealt as 3, 3 and 1 if nobody has to pass one over.
    const size_t share = static_cast<size_t>(std::ceil(static_cast<double>(fresh.size()) / static_cast<double>(n)));
    std::map<PlayerRef, std::vector<TaskAssignInfo>> phase;
    auto hadBefore = [&](PlayerRef p, std::int32_t configIndex) {
        auto it = previousTaskInfos.find(p);
        return it != previousTaskInfos.end() &&
               std::any_of(it->second.begin(), it->second.end(),
                           [&](const TaskAssignInfo& a) { return a.TaskConfigIndex == configIndex; });
    };
    for (size_t i = 0; i < order.size(); ++i) {
        PlayerRef p = order[i];
        // A player without an avatar is passed over, and the share is not recalculated for the
        // others.
        if (!ControllerOf(runner, p)) continue;
        const bool last = i + 1 == order.size();
        for (size_t round = 0; round < share && !fresh.empty(); ++round) {
            // Everyone but the last player skips configurations from their previous phase. The
            // last one takes whatever is in front, since nobody comes after to pick up what is
            // left.
            auto it = std::find_if(fresh.begin(), fresh.end(),
                                   [&](const TaskProgress& t) { return last || !hadBefore(p, t.TaskConfigIndex); });
            if (it == fresh.end()) continue;
            phase[p].push_back({it->TaskId, it->TaskConfigIndex});
            fresh.erase(it);
        }
    }

    // Makes up for the last player having had no choice. If it was dealt configuration 5 again and
    // the first player holds 7, which the last did not have before, the two are exchanged. Only
    // the last player's history is consulted, and both keep the same number of tasks.
    if (order.size() >= 2) {
        auto lastNow = phase.find(order.back());
        auto lastBefore = previousTaskInfos.find(order.back());
        auto firstNow = phase.find(order.front());
        if (lastNow != phase.end() && lastBefore != previousTaskInfos.end() && firstNow != phase.end()) {
            auto heldBefore = [&](std::int32_t configIndex) {
                return std::any_of(lastBefore->second.begin(), lastBefore->second.end(),
                                   [&](const TaskAssignInfo& a) { return a.TaskConfigIndex == configIndex; });
            };
            std::vector<TaskAssignInfo>& L = lastNow->second;
            std::vector<TaskAssignInfo>& F = firstNow->second;
            for (auto& item : L) {
                if (!heldBefore(item.TaskConfigIndex)) continue;
                auto j = std::find_if(F.begin(), F.end(), [&](const TaskAssignInfo& a) { return !heldBefore(a.TaskConfigIndex); });
                if (j != F.end()) std::swap(item, *j);
            }
        }
    }

    // Saved after the exchange, so the next phase compares with what players really received.
    previousTaskInfos = phase;
    TaskManifestSO* manifest = Manifest();
    for (PlayerRef p : order) {
        auto it = phase.find(p);
        if (it == phase.end()) continue;
        // Up to here the deal exists only in the local map; this call is what ties each task to
        // its one player.
        for (const TaskAssignInfo& info : it->second)
            tasks->LimitTaskVisibility(manifest ? manifest->GetTask(info.TaskConfigIndex) : nullptr, info.TaskId,
                                       std::span<const PlayerRef>(&p, 1));
    }
    // Can happen because shares are fixed. With 2 players and 4 tasks the share is 2; if the first
    // had all four configurations before, it takes none, the last takes 2, and 2 remain.
    if (!fresh.empty())
        engine::Debug::LogError("Not all tasks were assigned! " + std::to_string(fresh.size()) + " tasks left over.", this);
}

// Completes and removes in one go, so SweepTasks is not what finishes these tasks. Ids are
// collected first because both calls may alter the list.
void PlayStateBehaviour::SetAllTasksComplete() {
    TaskSystem* tasks = TaskSystem::Instance();
    if (!tasks) return;
    std::vector<std::uint16_t> ids;
    if (!tasks->IsValid()) return;
    for (const TaskProgress& t : tasks->Tasks) ids.push_back(t.TaskId);
    for (std::uint16_t id : ids) {
        tasks->CompleteTask(id);
        tasks->MarkForRemoval(id, false);
    }
}

// ---- side effects

void PlayStateBehaviour::ApplySideEffect(BaseTaskSideEffectSO* effect, const TaskProgress& task) {
    engine::net::NetworkRunner* runner = Runner();
    if (!effect || !runner) return;
    const std::vector<PlayerRef> players = task.AssignedPlayers.ToVector();
    for (engine::net::NetworkId id : task.AssignedInteractables) {
        engine::net::NetworkObject* object = runner->FindObject(id);
        auto* station = object ? object->GetComponent<Core::IInteractable>() : nullptr;
        if (station) station->HandleTaskPenalty(effect, players);
    }
}

// Draws from the deck first, for success or failure only, then applies the listed effects of the
// given moment. Listed effects must meet their preconditions for the current crew size and
// unlocked rooms, with 1 room assumed when there is no game manager.
void PlayStateBehaviour::ApplySideEffects(const TaskProgress& task, SideEffectMoment moment) {
    TaskManifestSO* manifest = Manifest();
    BaseTaskSO* config = manifest ? manifest->GetTask(task.TaskConfigIndex) : nullptr;
    if (!config) return;
    auto* gm = Session::GameManager::Instance();
    const int players = ActivePlayerCount(Runner());
    const int rooms = gm ? gm->GetRoomsUnlocked() : 1;
    // A drawn effect of the success or failure deck needs no preconditions.
    if (moment == SideEffectMoment::Success) ApplySideEffect(config->RollForSuccess(players), task);
    if (moment == SideEffectMoment::Failure) ApplySideEffect(config->RollForFailure(players), task);
    const auto& list = moment == SideEffectMoment::Start     ? config->StartSideEffects
                       : moment == SideEffectMoment::Success ? config->SuccessSideEffects
                                                             : config->FailureSideEffects;
    // The reference is tested before use, so an entry whose asset is gone is skipped and the
    // others still apply.
    for (const auto& effect : list)
        if (effect.IsAlive() && effect->CheckPreconditions(players, rooms)) ApplySideEffect(effect.Get(), task);
}

void PlayStateBehaviour::handleTaskStartSideEffects(const TaskProgress& task) { ApplySideEffects(task, SideEffectMoment::Start); }

void PlayStateBehaviour::handleTaskSuccessSideEffects(const TaskProgress& task) {
    ApplySideEffects(task, SideEffectMoment::Success);
}

// SweepTasks calls this for tasks that failed outside landing, just before removing them, so the
// task's stations and players can still be read from its copy.
void PlayStateBehaviour::handleTaskPenalties(const TaskProgress& task) { ApplySideEffects(task, SideEffectMoment::Failure); }

} // namespace Orvane::Mission
