/*
 * Decides whether a peer's request may go ahead by comparing it with what this peer can see for
 * itself: the scheduler's live tasks, the state authority of their stations, and the assets those
 * stations refer to through their reflected fields. The request checks return an empty string to
 * accept and a reason to refuse, so callers test for emptiness. Two pieces of state are shared
 * through WorldStatic: the registered task sources, which TaskRequest searches, and the downs and
 * revives seen per player. SawDown and SawRevive have to record an event before a credit or blame
 * for it can pass, and a granted one uses part of that record up.
 */
#include "game/mission/PeerRequestValidator.h"

#include "engine/base/WorldLocal.h"
#include "engine/core/Component.h"
#include "engine/core/FieldJson.h"
#include "engine/core/GameObject.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/Rpc.h"
#include "game/core/IInteractable.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskDecks.h"
#include "game/mission/TaskSideEffects.h"
#include "game/mission/TaskSystem.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <deque>
#include <map>
#include <unordered_set>

using engine::net::NetworkId;
using engine::net::NetworkRunner;
using engine::net::PlayerRef;
using engine::net::RpcInfo;

namespace Orvane::Mission {

namespace {

// Every object a value's references name, gathered as its fields are written out.
class ReferenceCollector final : public engine::WriteContext {
public:
    std::unordered_set<const engine::Object*> named;
    long long LocalId(const engine::Object* object) override {
        // Only the pointer matters here. CollectReferences throws the written JSON away, so the
        // same id can stand for every object.
        named.insert(object);
        return 1;
    }
};

// Writes the object's fields out for the sole effect of having LocalId called on their references.
// Anything that is neither a component nor an asset adds nothing.
void CollectReferences(engine::Object* object, ReferenceCollector& into) {
    engine::Reflected fields;
    if (auto* component = dynamic_cast<engine::Component*>(object)) fields = engine::ReflectedOf(*component);
    else if (auto* asset = dynamic_cast<engine::Asset*>(object)) fields = engine::ReflectedOf(*asset);
    else return;
    (void)engine::FieldsToJson(fields, into);
}

// The station's own fields and those of every component beside it, and those of the task
// configurations and side-effect decks they name, so a deck's cards count too.
std::unordered_set<const engine::Object*> NamedBy(PeerRequestValidator::Station& station, const BaseTaskSO* taskConfig) {
    ReferenceCollector collector;
    if (taskConfig) collector.named.insert(taskConfig);
    engine::net::NetworkBehaviour* behaviour = station.InteractableBehaviour();
    if (engine::GameObject* go = behaviour ? behaviour->gameObject() : nullptr)
        for (engine::Component* c : go->GetComponents<engine::Component>()) CollectReferences(c, collector);
    if (BaseTaskSO* config = station.GetTaskConfig()) collector.named.insert(config);
    std::unordered_set<const engine::Object*> walked;
    // Repeats until a pass finds nothing new to walk. With a configuration that names a deck that
    // names a card, pass one walks the configuration and adds the deck, pass two walks the deck
    // and adds the card, and pass three ends the loop. Other kinds of object are kept as named but
    // their own fields are not followed.
    for (bool more = true; more;) {
        more = false;
        // The pass runs over a copy because CollectReferences inserts into the set, and a rehash
        // would invalidate iterators into it.
        const std::vector<const engine::Object*> named(collector.named.begin(), collector.named.end());
        for (const engine::Object* o : named) {
            if (walked.contains(o) || !(dynamic_cast<const BaseTaskSO*>(o) || dynamic_cast<const Interactable::SideEffectDeckSO*>(o)))
                continue;
            // Marked before its fields are read, so configurations and decks that refer to each
            // other are walked once and the loop ends.
            walked.insert(o);
            CollectReferences(const_cast<engine::Object*>(o), collector);
            more = true;
        }
    }
    // A member of a local is not moved implicitly on return; without std::move the whole set would
    // be copied.
    return std::move(collector.named);
}

NetworkRunner* RunnerOfScheduler() {
    TaskSystem* tasks = TaskSystem::Instance();
    return tasks && tasks->IsValid() ? tasks->Runner() : nullptr;
}

// Without a runner the master client cannot be known, so only a local invocation passes.
bool IsMasterOrSelf(const RpcInfo& info, const NetworkRunner* runner) {
    return info.IsInvokeLocal || (runner && info.Source == runner->MasterClient());
}

struct TaskSources {
    std::vector<engine::Ref<engine::Component>> sources;
};

std::vector<engine::Ref<engine::Component>>& Sources() { return engine::WorldStatic<TaskSources>().sources; }

// Downs and revives seen per ape, the newest last; a down keeps the players already blamed for it.
struct CareRecord {
    // Upper bound for both the downs and the uncredited revives remembered per player.
    static constexpr size_t kKept = 4;
    struct Ape {
        std::deque<std::vector<PlayerRef>> downs;
        int revives = 0;
    };
    std::map<PlayerRef, Ape> apes;
};

CareRecord& Care() { return engine::WorldStatic<CareRecord>(); }

// Returns an empty string when both players are active and differ. The sender is tested first, so
// an inactive sender is reported even if it also names itself.
std::string OtherActivePlayer(const NetworkRunner& runner, PlayerRef sender, PlayerRef named) {
    const std::vector<PlayerRef>& active = runner.ActivePlayers();
    if (std::find(active.begin(), active.end(), sender) == active.end())
        return "player " + std::to_string(sender.raw) + " is not active";
    if (named == sender) return "player " + std::to_string(sender.raw) + " names itself";
    if (std::find(active.begin(), active.end(), named) == active.end())
        return "player " + std::to_string(named.raw) + " is not active";
    return {};
}

} // namespace

bool PeerRequestValidator::Holds(const RpcInfo& info, const Station& station) {
    if (info.IsInvokeLocal) return true;
    const engine::net::NetworkBehaviour* behaviour = station.InteractableBehaviour();
    // Object() is asked for only once the behaviour is valid. A station without a valid behaviour
    // or network object is held by nobody but a local caller.
    const engine::net::NetworkObject* object = behaviour && behaviour->IsValid() ? behaviour->Object() : nullptr;
    return object && object->StateAuthority() == info.Source;
}

// Goes from tasks to stations, so a station assigned to two tasks appears twice, each time with
// that task's configuration. Ids that resolve to no object are skipped.
std::vector<PeerRequestValidator::HeldStation> PeerRequestValidator::HeldTaskStations(PlayerRef player) {
    std::vector<HeldStation> out;
    TaskSystem* tasks = TaskSystem::Instance();
    NetworkRunner* runner = RunnerOfScheduler();
    if (!runner) return out;
    for (const TaskProgress& task : tasks->Tasks)
        for (NetworkId id : task.AssignedInteractables) {
            engine::net::NetworkObject* object = runner->FindObject(id);
            auto* station = object && object->StateAuthority() == player ? object->GetComponent<Station>() : nullptr;
            if (station) out.push_back({station, task.TaskConfig()});
        }
    return out;
}

bool PeerRequestValidator::StationNames(Station& station, const engine::Object* asset, const BaseTaskSO* taskConfig) {
    return asset && NamedBy(station, taskConfig).contains(asset);
}

// Tries the cheap grounds first: local or master, then the station the request names, then each
// station the sender holds for a task. A named station that fails is no refusal yet, because a
// held one may still name the effect.
std::string PeerRequestValidator::SideEffectRequest(const RpcInfo& info, const BaseTaskSideEffectSO* effect,
                                                    NetworkId aboutStation) {
    if (!effect) return "no such side effect";
    TaskSystem* tasks = TaskSystem::Instance();
    NetworkRunner* runner = tasks ? tasks->Runner() : nullptr;
    if (IsMasterOrSelf(info, runner)) return {};
    if (runner && aboutStation.IsValid())
        if (engine::net::NetworkObject* object = runner->FindObject(aboutStation))
            if (Station* station = object->GetComponent<Station>();
                station && Holds(info, *station) && StationNames(*station, effect))
                return {};
    // Here the task's configuration is searched as well, so an effect listed only by the task and
    // not by the station is accepted.
    for (const HeldStation& held : HeldTaskStations(info.Source))
        if (StationNames(*held.station, effect, held.taskConfig)) return {};
    return "player " + std::to_string(info.Source.raw) + " holds no station of a live task that names " + effect->name();
}

std::string PeerRequestValidator::TaskCreditRequest(const RpcInfo& info, std::uint16_t taskId, const Station& station) {
    TaskSystem* tasks = TaskSystem::Instance();
    const engine::net::NetworkBehaviour* behaviour = station.InteractableBehaviour();
    const engine::net::NetworkObject* object = behaviour && behaviour->IsValid() ? behaviour->Object() : nullptr;
    // Id 0 and an absent scheduler both give a default TaskProgress, which goes through the same
    // IsActive test as a real one.
    const TaskProgress task = tasks && taskId != 0 ? tasks->GetTask(taskId) : TaskProgress{};
    if (!task.IsActive()) return "task " + std::to_string(taskId) + " is not running";
    if (!object || !task.AssignedInteractables.Contains(object->Id())) return "task " + std::to_string(taskId) + " is not at this station";
    // A local invocation skips only this assignment test; the task must still be active and bound
    // to the station.
    if (!info.IsInvokeLocal && !task.AssignedPlayers.Contains(info.Source))
        return "task " + std::to_string(taskId) + " is not given to player " + std::to_string(info.Source.raw);
    return {};
}

std::string PeerRequestValidator::StationRequest(const RpcInfo& info, const Station& station) {
    return Holds(info, station) ? std::string() : "player " + std::to_string(info.Source.raw) + " does not hold the station";
}

// Even the master client and a local caller must name an active target, a registered source's task
// and a task type the target lacks. Being master or local lifts only the rule against asking for
// someone else.
std::string PeerRequestValidator::TaskRequest(const RpcInfo& info, PlayerRef target, const BaseTaskSO* task) {
    if (!task) return "no such task";
    TaskSystem* tasks = TaskSystem::Instance();
    NetworkRunner* runner = RunnerOfScheduler();
    if (!runner) return "no mission runs";
    const std::vector<PlayerRef>& active = runner->ActivePlayers();
    if (std::find(active.begin(), active.end(), target) == active.end())
        return "player " + std::to_string(target.raw) + " is not active";
    if (!IsMasterOrSelf(info, runner) && info.Source != target)
        return "player " + std::to_string(info.Source.raw) + " asks for another player";
    std::vector<engine::Ref<engine::Component>>& sources = Sources();
    // Dead references are dropped first, so the search below dereferences live components only.
    std::erase_if(sources, [](const engine::Ref<engine::Component>& s) { return !s; });
    if (std::none_of(sources.begin(), sources.end(), [&](const engine::Ref<engine::Component>& s) {
            auto* named = dynamic_cast<const ITaskSource*>(s.Get());
            return named && named->RequestableTask() == task;
        }))
        return "no task source of this scene names " + task->name();
    // Using tasks without a test is fine here: RunnerOfScheduler returned a runner, which it does
    // only when the instance exists.
    if (tasks->DoesPlayerHaveTaskType(target, task))
        return "player " + std::to_string(target.raw) + " already has " + task->name();
    return {};
}

// Opens an empty blame list for the new down. A fifth down pushes the oldest out, together with
// the blames it could still have taken.
void PeerRequestValidator::SawDown(PlayerRef ape) {
    auto& downs = Care().apes[ape].downs;
    downs.emplace_back();
    if (downs.size() > CareRecord::kKept) downs.pop_front();
}

void PeerRequestValidator::SawRevive(PlayerRef ape) {
    int& revives = Care().apes[ape].revives;
    // Saturates at kKept: six revives seen without a credit in between leave four to be credited.
    revives = std::min(revives + 1, static_cast<int>(CareRecord::kKept));
}

// The count drops only on success, so a refused request costs nothing. Setting unseen marks the
// one refusal that may turn out differently after a later SawRevive.
std::string PeerRequestValidator::ReviveCreditRequest(const NetworkRunner& runner, PlayerRef sender, PlayerRef healer,
                                                      bool& unseen) {
    unseen = false;
    if (std::string why = OtherActivePlayer(runner, sender, healer); !why.empty()) return why;
    auto found = Care().apes.find(sender);
    if (found == Care().apes.end() || found->second.revives == 0) {
        unseen = true;
        return "no revive of player " + std::to_string(sender.raw) + "'s ape was seen";
    }
    --found->second.revives;
    return {};
}

// Charges the blame to the oldest kept down that does not list this player yet. With two downs,
// blaming one player twice fills both and a third attempt is refused, while another player can
// still be blamed for either.
std::string PeerRequestValidator::AllyBlameRequest(const NetworkRunner& runner, PlayerRef sender, PlayerRef blamed,
                                                   bool& unseen) {
    unseen = false;
    if (std::string why = OtherActivePlayer(runner, sender, blamed); !why.empty()) return why;
    auto found = Care().apes.find(sender);
    if (found != Care().apes.end())
        for (std::vector<PlayerRef>& down : found->second.downs)
            if (std::find(down.begin(), down.end(), blamed) == down.end()) {
                down.push_back(blamed);
                return {};
            }
    // Reached when no down was recorded and also when every kept down already lists the blamed
    // player.
    unseen = true;
    return "no down of player " + std::to_string(sender.raw) + "'s ape left to blame player " + std::to_string(blamed.raw) + " for";
}

void PeerRequestValidator::AddTaskSource(engine::Component* source) {
    if (!source) return;
    // Removing first keeps a source that registers twice to one entry, so a single removal is
    // enough. It also clears out dead references.
    RemoveTaskSource(source);
    Sources().emplace_back(source);
}

void PeerRequestValidator::RemoveTaskSource(const engine::Component* source) {
    std::erase_if(Sources(), [&](const engine::Ref<engine::Component>& s) { return !s || s.Get() == source; });
}

} // namespace Orvane::Mission
