#pragma once
// Where the peer that owns what a request would change decides on a peer's request. A
// request names an intent (this side effect, this task for this player); the sender must
// stand behind it:
//  - the receiver itself or the master client (which runs the match) may always ask;
//  - any other sender must hold a station bound to a live task of the scheduler, or the
//    station the request is about, and that station (its authored fields, its own and its
//    task's configuration) must name what it asks for;
//  - a task for a player comes only from that player (or the master client), only for a task
//    a task source of the receiver's scene names, and only while the player has none of it;
//  - a credit for a task at a station comes from a player the live task is given to, and a
//    report of what happened at a station from the station's holder;
//  - a revive credit or a blame comes from the ape that was revived or downed, for another
//    active player, once per revive (per player blamed, once per down) this peer saw.
// The receiver then takes times, amounts and indexes from its own configuration, never from
// the request. A refusal answers why, for the receiver's log line.
#include "engine/core/Ref.h"
#include "engine/net/NetworkId.h"
#include "engine/net/PlayerRef.h"
#include "engine/net/Rpc.h"

#include <string>
#include <vector>

class BaseTaskSO;
class BaseTaskSideEffectSO;

namespace engine {
class Component;
class Object;
} // namespace engine

namespace engine::net {
class NetworkRunner;
} // namespace engine::net

namespace Orvane::Core {
class IInteractable;
} // namespace Orvane::Core

namespace Orvane::Mission {

class PeerRequestValidator {
public:
    using Station = Core::IInteractable;

    // What an RPC decided here names as its check (it is open to anyone, and the handler asks
    // this validator).
    static constexpr engine::net::RpcOwnCheck Check{"decided by the peer request validator"};

    // Why the sender may not have `effect` applied (empty when it may). `aboutStation`, when
    // valid, is the station the request names as its reason.
    static std::string SideEffectRequest(const engine::net::RpcInfo& info, const BaseTaskSideEffectSO* effect,
                                         engine::net::NetworkId aboutStation = {});
    // Why the sender may not have `task` given to `target` (empty when it may).
    static std::string TaskRequest(const engine::net::RpcInfo& info, engine::net::PlayerRef target, const BaseTaskSO* task);

    // Why the sender may not have its part of task `taskId` at `station` credited (empty when
    // it may): the task is live and active, bound to the station, and given to the sender.
    static std::string TaskCreditRequest(const engine::net::RpcInfo& info, std::uint16_t taskId, const Station& station);
    // Why the sender may not report what happened at `station` (empty when it may): it holds it.
    static std::string StationRequest(const engine::net::RpcInfo& info, const Station& station);

    // What this peer saw of the apes' downs and revives (their mirrored downed state), by the
    // player whose ape it was; a few of each are kept per player.
    static void SawDown(engine::net::PlayerRef ape);
    static void SawRevive(engine::net::PlayerRef ape);
    // Why `sender` may not have `healer` credited for reviving its ape, or `blamed` blamed for
    // its down (empty when it may; the revive or the blame is then used up). `unseen` is set
    // when the refusal is only that no such revive or down was seen yet.
    static std::string ReviveCreditRequest(const engine::net::NetworkRunner& runner, engine::net::PlayerRef sender,
                                           engine::net::PlayerRef healer, bool& unseen);
    static std::string AllyBlameRequest(const engine::net::NetworkRunner& runner, engine::net::PlayerRef sender,
                                        engine::net::PlayerRef blamed, bool& unseen);

    // Whether the sender holds the station (its state authority) or is this peer.
    static bool Holds(const engine::net::RpcInfo& info, const Station& station);
    // A station bound to a live task (active or resolving), with that task's configuration.
    struct HeldStation {
        Station* station = nullptr;
        const BaseTaskSO* taskConfig = nullptr;
    };
    // The stations of live tasks whose state authority is `player`.
    static std::vector<HeldStation> HeldTaskStations(engine::net::PlayerRef player);
    // Whether the station's authored fields, its configuration or `taskConfig` (their
    // side-effect decks included) name `asset`.
    static bool StationNames(Station& station, const engine::Object* asset, const BaseTaskSO* taskConfig = nullptr);

    // A scene object that asks for a task for the ape at it, counted while it is registered
    // (from its enable to its disable); a destroyed one is dropped.
    class ITaskSource {
    public:
        virtual ~ITaskSource() = default;
        virtual const BaseTaskSO* RequestableTask() const = 0;
    };
    static void AddTaskSource(engine::Component* source);
    static void RemoveTaskSource(const engine::Component* source);
};

} // namespace Orvane::Mission
