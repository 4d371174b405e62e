/*
 * Drives a headless run from its options and writes log lines that tests and scripts read. One
 * behaviour opens a network session by itself, spawns counting probes and reports players, master
 * client and probe counts until the session ends. The other waits for the game's own menu, enters
 * a session through it, then reports map, crew, apes and mission, and takes a few actions itself
 * when the options ask for them. Both poll from Update, remember what they last logged so that
 * repeats stay quiet, and sit on objects that outlive scene loads. The entry point at the bottom
 * starts one of these or the tutorial script.
 */
#include "game/scripting/NetScript.h"
#include "game/scripting/TutorialScript.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/text/Format.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/core/TypeName.h"
#include "engine/net/NetworkEvents.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/Networked.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/mission/SummaryStates.h"
#include "game/session/GameSessionRunner.h"
#include "game/session/PlayerNetworkData.h"
#include "game/session/PlayerRegistryManager.h"
#include "game/session/RoomCode.h"
#include "game/session/SceneStateManager.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInputBehaviour.h"
#include "game/player/PlayerSystem.h"
#include "game/ship/ShipSystem.h"

#include <algorithm>
#include <map>
#include <set>
#include <optional>

namespace Orvane::Scripting {

using namespace engine;
using namespace engine::net;

namespace {

// These names are the keys for both registering and looking up the prefabs, so a probe can be told
// from a master probe by its prefab id alone.
const char* kProbe = "orvane/NetProbe";
const char* kMasterProbe = "orvane/MasterProbe";

// Counts ticks on its state authority up to its target.
class NetProbe : public NetworkBehaviour {
    ENGINE_COMPONENT(NetProbe)

public:
    // Raw id of the player who spawned the probe. It is not set on the master probe, which is
    // reported by its state authority instead.
    Networked<int> Owner{this, "Owner"};
    Networked<int> Value{this, "Value"};
    Networked<int> Target{this, "Target"};

    // The game's start-up replaces the first scene; the probes stay with the session.
    void Spawned() override { engine::Object::DontDestroyOnLoad(gameObject()); }
    // Only the peer with state authority adds, one per network tick, and the others read the
    // networked result. With Target 120 the tick that finds 119 writes 120 and later ticks change
    // nothing; a Target of 0 never counts.
    void FixedUpdateNetwork() override {
        if (HasStateAuthority() && Value < Target) Value = Value + 1;
    }
};

std::string Reason(ShutdownReason r) { return Format("{0}({1})", EnumName(r), static_cast<int>(r)); }

// Start launches the session task, Update polls it, OnStarted runs once on success, and Watch then
// runs on each update until Finish ends the run.
class ScriptedNetClient : public Behaviour {
    ENGINE_COMPONENT(ScriptedNetClient)

public:
    ScriptedClientOptions options;

protected:
    void Start() override {
        auto* go = GameObject::Create("NetworkRunner");
        engine::Object::DontDestroyOnLoad(go);
        go->AddComponent<NetworkEvents>();
        runner_ = go->AddComponent<NetworkRunner>();

        StartGameArgs args;
        args.GameMode = GameMode::Shared;
        // An empty option falls back to the application's own version.
        args.CustomAppSettings.AppVersion = options.appVersion.empty() ? Application::version() : options.appVersion;
        args.CustomAppSettings.FixedRegion = options.region;
        // A count of 0 leaves the player count at the default of the start arguments.
        if (options.players > 0) args.PlayerCount = options.players;
        // A host code wins over a join code when both are given, and with neither the client goes
        // to public matchmaking.
        if (!options.hostCode.empty()) {
            args.SessionName = options.hostCode;
            args.CreateOnly = true;
        } else if (!options.joinCode.empty()) {
            args.SessionName = options.joinCode;
            // Joining must not open a room of its own, so a wrong code shows up as a failed start
            // rather than an empty session.
            args.EnableClientSessionCreation = false;
        } else {
            args.MatchmakingMode = MatchmakingMode::SerialMatching;
        }
        // This line reads the arguments, so it has to stay ahead of the call below that moves them
        // away.
        Debug::Log(Format("NET starting {0}", args.CreateOnly             ? "host of " + args.SessionName
                                              : !options.joinCode.empty() ? "join of " + options.joinCode
                                                                           : std::string("public match")));
        start_ = runner_->StartGame(std::move(args));
    }

    void Update() override {
        if (finished_) return;
        NetworkRunner* runner = runner_.Get();
        // The result is taken out before the task is dropped. An empty start_ then tells the later
        // checks that starting is over, so this block runs once.
        if (start_ && start_->IsCompleted()) {
            StartGameResult result = start_->Result();
            start_.reset();
            if (!result.Ok) return Finish(Format("NET start failed reason={0} message={1}", Reason(result.ShutdownReason),
                                                 result.ErrorMessage),
                                          3);
            OnStarted(*runner);
        }
        // Nothing is watched while the start is pending.
        if (start_ || !started_) return;
        if (!runner || runner->IsShutdown()) {
            // A runner that no longer exists, or one that recorded no reason, counts as Ok and
            // ends the run with exit code 0.
            auto reason = runner ? runner->LastShutdownReason().value_or(ShutdownReason::Ok) : ShutdownReason::Ok;
            return Finish("NET shutdown reason=" + Reason(reason), reason == ShutdownReason::Ok ? 0 : 4);
        }
        Watch(*runner);
    }

    void OnDestroy() override {
        // Covers an ordinary quit while the session is still running. Finish sets finished_, so a
        // run that already logged its end does not log a second one here.
        if (started_ && !finished_) Debug::Log("NET shutdown reason=" + Reason(ShutdownReason::Ok));
    }

private:
    void OnStarted(NetworkRunner& runner) {
        started_ = true;
        const auto& s = runner.SessionInfo();
        Debug::Log(Format("NET started session={0} region={1} player={2} master={3} players={4}/{5}", s.Name(), s.Region(),
                          runner.LocalPlayer().ToString(), runner.MasterClient().ToString(), s.PlayerCount(), s.MaxPlayers()));
        // The starting players and master are stored as the baseline for Watch. Peers already in
        // the room are therefore part of the started line's count and are not logged as joins.
        players_ = runner.ActivePlayers();
        master_ = runner.MasterClient();
        PlayerRef me = runner.LocalPlayer();
        int target = options.probeTicks;
        // Every peer spawns one probe for itself. The callback fills in the new object and holds
        // copies of the player and the target, so it does not depend on this component.
        runner.Spawn(NetworkPrefabTable::IdOf(kProbe), {}, Quaternion::identity, me, [me, target](NetworkRunner*, NetworkObject* o) {
            auto* p = o->GetComponent<NetProbe>();
            p->Owner = me.raw;
            p->Target = target;
        });
        bool haveMasterProbe = false;
        // A master client may start in a room that already holds a master probe, so the existing
        // objects are searched first and a second one is not spawned.
        for (NetworkObject* o : runner.GetAllNetworkObjects())
            haveMasterProbe |= o->PrefabId() == NetworkPrefabTable::IdOf(kMasterProbe);
        if (runner.IsSharedModeMasterClient() && !haveMasterProbe)
            runner.Spawn(NetworkPrefabTable::IdOf(kMasterProbe), {}, Quaternion::identity, PlayerRef::None(),
                         [target](NetworkRunner*, NetworkObject* o) { o->GetComponent<NetProbe>()->Target = target; });
    }

    void Watch(NetworkRunner& runner) {
        // Compares the stored list with the current one in both directions. With 1,2 stored and
        // 2,3 present, the first loop logs that 3 joined and the second that 1 left. The stored
        // list may be replaced only after both loops.
        const auto& now = runner.ActivePlayers();
        for (PlayerRef p : now)
            if (std::find(players_.begin(), players_.end(), p) == players_.end()) Debug::Log("NET player joined " + p.ToString());
        for (PlayerRef p : players_)
            if (std::find(now.begin(), now.end(), p) == now.end()) Debug::Log("NET player left " + p.ToString());
        players_ = now;
        if (runner.MasterClient() != master_) {
            master_ = runner.MasterClient();
            Debug::Log("NET master " + master_.ToString());
        }

        std::string view = View(runner);
        double t = Time::realtimeSinceStartupAsDouble();
        // The comparison is with the last logged view, not the last seen one. A change 0.1 s after
        // a line is held back, still counts as changed on later updates, and is logged once 0.25 s
        // have passed. If the view returns to the logged text before that, nothing is printed
        // until the two-second line.
        bool changed = view != lastView_;
        if ((changed && t - lastViewAt_ >= 0.25) || t - lastViewAt_ >= 2.0) {
            Debug::Log("NET view " + view);
            lastView_ = view;
            lastViewAt_ = t;
        }
    }

    static std::string View(NetworkRunner& runner) {
        std::string players;
        for (PlayerRef p : runner.ActivePlayers()) players += (players.empty() ? "" : ",") + std::to_string(p.raw);
        // Keyed by owner, so the list comes out in ascending order whatever order the runner
        // returns its objects in, and a mere reordering does not look like a change.
        std::map<int, int> probes;
        std::string master = "none";
        for (NetworkObject* o : runner.GetAllNetworkObjects()) {
            auto* p = o->GetComponent<NetProbe>();
            if (!p) continue;
            // Both prefabs carry the same component, so the prefab id decides where a probe is
            // shown. The master probe is printed as authority:count, which makes a change of
            // authority visible.
            if (o->PrefabId() == NetworkPrefabTable::IdOf(kMasterProbe))
                master = Format("{0}:{1}", o->StateAuthority().raw, p->Value.Get());
            else
                probes[p->Owner] = p->Value;
        }
        std::string list;
        for (auto& [owner, value] : probes) list += Format("{0}{1}:{2}", list.empty() ? "" : ",", owner, value);
        return Format("master={0} players={1} probes={2} masterprobe={3}", runner.MasterClient().raw, players, list, master);
    }

    void Finish(const std::string& line, int exitCode) {
        // Set before quitting, because updates may still run until the application ends; it stops
        // them and silences OnDestroy.
        finished_ = true;
        Debug::Log(line);
        Application::Quit(exitCode);
    }

    Ref<NetworkRunner> runner_;
    std::optional<Task<StartGameResult>> start_;
    bool started_ = false;
    bool finished_ = false;
    std::vector<PlayerRef> players_;
    PlayerRef master_;
    std::string lastView_;
    double lastViewAt_ = -10;
};


// The game's own flow: waits for the menu state, enters the game by the scripted flags, then
// logs what the match shows (states by their registered names, which scripts and tests read):
//   NET entering game host=1 code=SPACE1
//   NET map state=Pregame session=SPACE1 player=[Player:1] master=true
//   NET crew players=1:Ana:0,2:Ben:1,3:Cid:2
//   NET rooms open=1                    (the crew's research, on each change)
//   NET apes count=2                    NET ape [Player:1] moved
//   NET mission state=Orvane::PlayStateBehaviour phase=1 tasks=2 distance=12.0 hull=100.0
//   NET state Orvane::SummaryStateBehaviour session=SPACE1 master=true
//   NET playing again from session=SPACE1 next=SPACE2        NET left the map
class ScriptedSessionFlow : public Behaviour {
    ENGINE_COMPONENT(ScriptedSessionFlow)

public:
    ScriptedClientOptions options;

protected:
    void Update() override {
        SceneStateManager* scenes = SceneStateManager::Instance();
        if (!entered_) {
            // Entry has to wait until the scene manager exists, shows the menu and is past its
            // initial load. Until then each update returns here and tries again.
            if (!scenes || scenes->CurrentState() != SceneStateManager::SceneStateType::Menu || scenes->IsInitialLoad()) return;
            // Set before the request, so the session is entered once even if the menu state lasts
            // for more updates.
            entered_ = true;
            using LoadingType = SceneStateManager::LoadingType;
            if (options.publicGame) {
                Debug::Log("NET entering game public");
                SceneStateManager::EnterQuickPublicGame(0, nullptr, LoadingType::Launch);
            } else {
                bool host = !options.hostCode.empty();
                // As the join screen does: upper-cased, '-' and blanks removed.
                std::string given = host ? options.hostCode : options.joinCode;
                std::string typed = RoomCode::NormalizeTypedCode(given);
                // If normalizing leaves nothing, the text is passed on as given. The reference
                // points at one of two locals that both live until the call below is done.
                const std::string& code = typed.empty() ? given : typed;
                Debug::Log(Format("NET entering game host={0} code={1}", host ? 1 : 0, code));
                SceneStateManager::EnterGame(host, host, code, 0, nullptr, LoadingType::Launch);
            }
            return;
        }
        Session::GameManager* gm = Session::GameManager::Instance();
        Orvane::GameSessionRunner* session = Orvane::GameSessionRunner::Instance();
        NetworkRunner* runner = session ? session->Runner() : nullptr;
        // Applied on every update, so a session runner that appears later gets the flag too.
        if (session && options.fastWin) session->DebugFastWin = true;
        // Playing again moves to another session without passing the menu: a new runner or
        // room is a new map.
        const bool sameMap = inMap_ && runner == mapRunner_.Get() && runner && runner->SessionInfo().Name() == mapSession_;
        // On the first pass inMap_ is false, so this block only checks that manager, runner and
        // local player data are there. When the room changes it closes the old map, and if all
        // three are present the new one opens in the same update. If one is missing for a while in
        // the same room, the map stays open unless the menu is showing.
        if (!gm || !runner || !PlayerNetworkData::Local() || !sameMap) {
            if (inMap_ && (!sameMap || (scenes && scenes->CurrentState() == SceneStateManager::SceneStateType::Menu))) {
                inMap_ = false;
                // Clearing these makes the next map log its first state and room count even when
                // they equal the previous map's.
                lastState_.clear();
                lastRoomsOpen_ = -1;
                Debug::Log("NET left the map");
            }
            if (!gm || !runner || !PlayerNetworkData::Local()) return;
        }
        if (!inMap_) {
            inMap_ = true;
            mapRunner_ = runner;
            mapSession_ = runner->SessionInfo().Name();
            // Launching and playing again each happen once per run; this re-arms both for every
            // new map, which gives the endless loop.
            if (options.keepPlaying) launched_ = playedAgain_ = false;
            auto* active = Mission::MatchMachine(gm) ? Mission::MatchMachine(gm)->ActiveState() : nullptr;
            Debug::Log(Format("NET map state={0} session={1} player={2} master={3}",
                              active ? engine::TypeRegistry::NameOf(*active) : std::string("none"), mapSession_,
                              runner->LocalPlayer().ToString(), Orvane::GameSessionRunner::IsMasterClient() ? "true" : "false"));
        }
        WatchState(*gm, *runner);
        if (const int rooms = gm->GetRoomsUnlocked(); rooms != lastRoomsOpen_) {
            lastRoomsOpen_ = rooms;
            Debug::Log(Format("NET rooms open={0}", rooms));
        }
        WatchApes();
        int crewCount = 0;
        // The crew is gathered before the mission is watched, because its size decides whether the
        // mission may be launched.
        std::string crew = Crew(crewCount);
        WatchMission(*gm, crewCount);
        double t = Time::realtimeSinceStartupAsDouble();
        // Same pacing as the view line: a change waits for 0.25 s since the last line, and an
        // unchanged crew is repeated every two seconds.
        if ((crew != lastCrew_ && t - lastCrewAt_ >= 0.25) || t - lastCrewAt_ >= 2.0) {
            Debug::Log("NET crew players=" + crew);
            lastCrew_ = crew;
            lastCrewAt_ = t;
        }
    }

private:
    // Logs each change of the match state; with --play-again the master client presses the
    // summary's next button once the summary is there.
    void WatchState(Session::GameManager& gm, NetworkRunner& runner) {
        auto* machine = Mission::MatchMachine(gm);
        auto* active = machine ? machine->ActiveState() : nullptr;
        std::string name = active ? engine::TypeRegistry::NameOf(*active) : std::string("none");
        if (name != lastState_) {
            lastState_ = name;
            Debug::Log(Format("NET state {0} session={1} master={2}", name, mapSession_,
                              Orvane::GameSessionRunner::IsMasterClient() ? "true" : "false"));
        }
        auto* summary = machine ? machine->SummaryState.Get() : nullptr;
        // The button is pressed only while the summary is the active state and only by the peer
        // with authority over the game manager.
        if (!options.playAgain || playedAgain_ || !summary || active != summary || !gm.HasStateAuthority()) return;
        // Set first, since the summary can remain active for further updates and the button must
        // not be pressed again.
        playedAgain_ = true;
        Debug::Log(Format("NET playing again from session={0} next={1}", mapSession_,
                          Session::GameManager::getNextRoomCode(mapSession_, runner.SessionInfo().Region())));
        summary->HandleNext();
    }

    // Counts the apes this peer sees and tells once of each that walked a metre from where it
    // was first seen; with --walk the local ape walks to and fro once another ape is there.
    void WatchApes() {
        PlayerSystem* system = PlayerSystem::Instance();
        if (!system) return;
        const auto& apes = system->ActivePlayers();
        // The count starts at 0, so an empty map logs nothing until the first ape appears.
        if (apes.size() != apesSeen_) {
            apesSeen_ = apes.size();
            Debug::Log(Format("NET apes count={0}", static_cast<int>(apesSeen_)));
        }
        for (const auto& ref : apes) {
            ::Player::PlayerController* ape = ref.Get();
            if (!ape || !ape->IsValid()) continue;
            std::string who = ape->StateAuthority().ToString();
            engine::Vector3 at = ape->transform()->position();
            // emplace keeps the position stored at first sight, so the distance is measured from
            // there and not from the previous update. An ape first seen at 0 stays unreported at
            // 0.6 and is logged at 1.2, once, because its name then enters moved_.
            auto [it, first] = firstSeen_.emplace(who, at);
            if (!first && !moved_.count(who) && engine::Vector3::Distance(it->second, at) > 1.0f) {
                moved_.insert(who);
                Debug::Log("NET ape " + who + " moved");
            }
        }
        if (options.walk && !walkStarted_ && system->GetLocalPlayer() && apes.size() >= 2) {
            walkStarted_ = true;
            // Forward and back for two seconds of game time each, for as long as the run lasts: a
            // peer that sees this ape late (a loaded machine) still sees it walk a metre, and slow
            // frames walk as far as fast ones.
            double from = Time::timeAsDouble();
            // The source holds only a copy of the start time, so it works without this component.
            Player::PlayerInputBehaviour::SetSampleSource([from](Player::PlayerInputBehaviour&) {
                Player::PlayerInputBehaviour::Sample sample;
                // Whole two-second spans are counted and even ones go forward: 1.0 s gives 0,
                // forward; 3.0 s gives 1, back; 4.5 s gives 2, forward again.
                const bool forward = static_cast<long long>((Time::timeAsDouble() - from) / 2.0) % 2 == 0;
                sample.move = {0, forward ? 1.0f : -1.0f};
                return std::optional<Player::PlayerInputBehaviour::Sample>(sample);
            });
        }
    }

    // With --launch-when-crew the master starts the mission once that many players have
    // their crew records (so the mission is dealt for all of them); every peer in it logs its course.
    void WatchMission(Session::GameManager& gm, int crewCount) {
        double t = Time::realtimeSinceStartupAsDouble();
        // A setting of 0 turns launching off. launched_ is set before the call, so the mission is
        // requested once even though the crew stays large enough on later updates.
        if (options.launchWhenCrew > 0 && !launched_ && crewCount >= options.launchWhenCrew &&
            Orvane::GameSessionRunner::IsMasterClient()) {
            launched_ = true;
            Debug::Log(Format("NET launching the mission crew={0}", crewCount));
            gm.Server_StartGame();
        }
        auto* machine = Mission::MatchMachine(gm);
        auto* play = machine ? machine->PlayState.Get() : nullptr;
        auto* active = machine ? machine->ActiveState() : nullptr;
        auto* ship = Orvane::Ship::ShipSystem::Instance();
        // Silent in the pregame state and without a ship, then at most one line every two seconds.
        // The launch above comes first because it happens while this check would still return.
        if (!play || !active || active == machine->PregameState.Get() || !ship || t - lastMissionAt_ < 2.0) return;
        lastMissionAt_ = t;
        int tasks = 0;
        std::string taskIds;
        if (TaskSystem* system = TaskSystem::Instance(); system && system->IsValid())
            for (const TaskProgress& task : system->Tasks) {
                // Only active tasks are counted, but the list names all of them as id:config, so
                // two active tasks out of three give tasks=2 with three entries.
                tasks += task.IsActive() ? 1 : 0;
                taskIds += (taskIds.empty() ? "" : ",") + std::to_string(task.TaskId) + ":" + std::to_string(task.TaskConfigIndex);
            }
        Debug::Log(Format("NET mission state={0} phase={1} tasks={2} distance={3:F1} hull={4:F1} list=[{5}]",
                          engine::TypeRegistry::NameOf(*active), play->taskPhaseCount.Get(), tasks,
                          ship->DistanceTraveled.Get(), ship->ShipHealth.Get(), taskIds));
    }

    // Without a registry count is left untouched, so the caller's 0 stands and no launch can
    // follow.
    static std::string Crew(int& count) {
        auto* registry = Orvane::Managers::PlayerRegistryManager::Instance();
        if (!registry) return {};
        // Sorting by player id keeps the text the same when the registry's order changes. Entries
        // that are empty or not valid are left out of both the text and the count.
        std::map<int, std::string> byPlayer;
        for (const auto& ref : registry->Players)
            if (PlayerNetworkData* data = ref.Get(); data && data->IsValid())
                byPlayer[data->Player().raw] = Format("{0}:{1}:{2}", data->Player().raw, data->Nickname.Get().Value(),
                                                      registry->CrewIndexOf(*data));
        std::string out;
        for (auto& [raw, text] : byPlayer) out += (out.empty() ? "" : ",") + text;
        count = static_cast<int>(byPlayer.size());
        return out;
    }

    bool entered_ = false;
    bool inMap_ = false;
    Ref<NetworkRunner> mapRunner_;
    std::string mapSession_;
    std::string lastState_;
    bool playedAgain_ = false;
    size_t apesSeen_ = 0;
    std::map<std::string, engine::Vector3> firstSeen_;
    std::set<std::string> moved_;
    bool walkStarted_ = false;
    bool launched_ = false;
    // Far enough below zero that the first line does not have to wait out the interval, even right
    // at start-up.
    double lastMissionAt_ = -10;
    std::string lastCrew_;
    int lastRoomsOpen_ = -1;
    double lastCrewAt_ = -10;
};

} // namespace

void RegisterNetProbes() {
    NetworkPrefabTable::Register(kProbe, [] {
        auto* go = GameObject::Create("NetProbe");
        // A player's probe goes away with that player, so it also drops out of the other peers'
        // views.
        go->AddComponent<NetworkObject>()->DestroyWhenStateAuthorityLeaves = true;
        go->AddComponent<NetProbe>();
        return go;
    });
    NetworkPrefabTable::Register(kMasterProbe, [] {
        auto* go = GameObject::Create("MasterProbe");
        // Belongs to the master client's role rather than to one player. The count is networked,
        // so a new authority goes on from the value it has received.
        go->AddComponent<NetworkObject>()->IsMasterClientObject = true;
        go->AddComponent<NetProbe>();
        return go;
    });
}

// The tutorial wins over the session flow, and the session flow over the probe client. Only the
// last needs the probe prefabs, which must be registered before it looks up their ids.
void StartScriptedClient(const ScriptedClientOptions& options) {
    if (options.tutorial) {
        StartScriptedTutorial();
        return;
    }
    if (options.sessionFlow) {
        auto* flow = GameObject::Create("ScriptedSessionFlow");
        engine::Object::DontDestroyOnLoad(flow);
        flow->AddComponent<ScriptedSessionFlow>()->options = options;
        return;
    }
    RegisterNetProbes();
    auto* go = GameObject::Create("ScriptedNetClient");
    engine::Object::DontDestroyOnLoad(go);
    // The options are filled in after the component is added, so this relies on Start running
    // later than AddComponent.
    go->AddComponent<ScriptedNetClient>()->options = options;
}

} // namespace Orvane::Scripting
