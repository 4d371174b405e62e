// The runner's side of the session service's messages. Each handler reads its whole
// message before acting, so a malformed one is refused (logged) and changes nothing.
#include "engine/text/Format.h"
#include "engine/log/Log.h"
#include "engine/core/TypeName.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/Protocol.h"
#include "engine/net/RunnerWire.h"
#include "engine/net/Rpc.h"

#include <algorithm>

namespace engine::net {

namespace {
// More objects than any session may hold: a join announcing them is malformed.
constexpr std::uint32_t kMaxObjectsInJoin = 1u << 20;
} // namespace

// Drains the messages waiting on the link, then checks whether the link itself is gone. The loop
// tests connection_ and state_ again before each receive, because a handled message can shut the
// runner down.
void NetworkRunner::ReceiveMessages() {
    std::vector<std::uint8_t> bytes;
    while (connection_ && state_ != RunnerState::Shutdown && connection_->Receive(bytes)) HandleMessage(bytes);
    // Tested after the drain, so messages that arrived before the link dropped are still handled.
    // When one of them already ended the session, the state is Shutdown and no timeout is reported
    // on top of it.
    if (connection_ && !connection_->IsConnected() && state_ != RunnerState::Shutdown) {
        Debug::LogWarning("NetworkRunner: the link to the session service was lost", this);
        ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnDisconnectedFromServer(this, NetDisconnectReason::Timeout); });
        if (auto* ev = Events()) ev->OnDisconnectedFromServer(this, NetDisconnectReason::Timeout);
        ShutdownNow(ShutdownReason::ConnectionTimeout, state_ == RunnerState::Starting, true);
    }
}

// Reads the type, then passes the same reader, now standing behind the type, to the matching
// handler. The handlers signal bad input by throwing MalformedMessage, which is caught here, so
// one bad message does not stop ReceiveMessages from going on to the next.
void NetworkRunner::HandleMessage(const std::vector<std::uint8_t>& bytes) {
    wire::Msg type{};
    try {
        wire::Reader r(bytes);
        type = r.Type();
        // Until the join completes there is no session state for other messages to act on, so just
        // the two join answers, a refusal and a disconnect get through.
        if (state_ == RunnerState::Starting && type != wire::Msg::Joined && type != wire::Msg::JoinObjects &&
            type != wire::Msg::JoinRefused && type != wire::Msg::Disconnect) {
            wire_->refusals.WarnOfKind(Format("NetworkRunner: refused a {0} message that came before the session was joined",
                                     wire::MsgName(type)),
                              this);
            return;
        }
        switch (type) {
        case wire::Msg::Joined: OnJoined(r); break;
        case wire::Msg::JoinObjects: OnJoinObjects(r); break;
        case wire::Msg::JoinRefused: OnJoinRefused(r); break;
        case wire::Msg::PlayerJoined: OnPlayerJoinedMsg(r); break;
        case wire::Msg::PlayerLeft: OnPlayerLeftMsg(r); break;
        case wire::Msg::MasterChanged: OnMasterChanged(r); break;
        case wire::Msg::SessionUpdate: OnSessionUpdate(r); break;
        case wire::Msg::Spawned: OnSpawned(r); break;
        case wire::Msg::SceneObjects: OnSceneObjects(r); break;
        case wire::Msg::Despawned: OnDespawned(r); break;
        case wire::Msg::StateRelay: OnStateRelay(r); break;
        case wire::Msg::Authority: OnAuthority(r); break;
        case wire::Msg::AuthorityRefused: OnAuthorityRefused(r); break;
        case wire::Msg::InputAuthority: OnInputAuthority(r); break;
        case wire::Msg::RpcRelay: OnRpcRelay(r); break;
        case wire::Msg::PlayerObject: OnPlayerObject(r); break;
        case wire::Msg::Disconnect: OnDisconnect(r); break;
        default:
            // The runner's own types are matched first, so a handler set through SetMessageHandler
            // for one of them is not reached from here.
            if (auto it = messageHandlers_.find(type); it != messageHandlers_.end()) {
                // The handler gets the whole message, type included, and needs its own reader. A
                // MalformedMessage it throws is caught below like any other.
                it->second(bytes);
                break;
            }
            wire_->refusals.WarnOfKind(Format("NetworkRunner: refused a message of unknown kind {0}", static_cast<int>(type)), this);
            break;
        }
    } catch (const wire::MalformedMessage& e) {
        // When the type itself could not be read, `type` still has its zero value, and the name in
        // this warning is the one for that value.
        wire_->refusals.WarnOfKind(Format("NetworkRunner: refused a malformed {0} message: {1}", wire::MsgName(type), e.what()), this);
    }
}

// Reads the join answer into a PendingJoin and leaves the runner's own fields alone. The session
// starts in CompleteJoin, at once when no objects are announced, otherwise when OnJoinObjects has
// collected them all.
void NetworkRunner::OnJoined(wire::Reader& r) {
    PendingJoin join;
    join.local = r.Player();
    join.prefix = r.U32();
    join.tick = r.I32();
    join.rate = r.U16();
    join.session = wire::GetSessionData(r);
    join.master = r.Player();
    std::uint16_t playerCount = r.U16();
    for (std::uint16_t i = 0; i < playerCount; ++i) join.players.push_back(r.Player());
    join.sceneKnown = r.Bool();
    join.objectCount = r.U32();
    std::uint16_t playerObjectCount = r.U16();
    for (std::uint16_t i = 0; i < playerObjectCount; ++i) {
        PlayerRef p = r.Player();
        NetworkId id = r.Id();
        join.playerObjects.emplace_back(p, id);
    }
    r.End();
    // The id prefix must lie in 1 to 4095 and the tick rate must be at least 1. The object count
    // is bounded here because OnJoinObjects later collects records up to that number.
    if (!join.local.IsRealPlayer() || join.rate < 1 || join.prefix == 0 || join.prefix >= (1u << 12) ||
        join.objectCount > kMaxObjectsInJoin)
        throw wire::MalformedMessage("bad join answer");
    // A second answer is dropped, both while the first still waits for its objects and once the
    // session runs, so it cannot replace records already collected.
    if (state_ != RunnerState::Starting || wire_->join) return;
    // With nothing announced, no JoinObjects message is needed to finish the join, so waiting for
    // one could leave the runner in Starting.
    if (join.objectCount == 0) return CompleteJoin(join);
    wire_->join = std::move(join);
}

// Adds one piece of the announced objects to the waiting join and completes it when the count is
// reached. With 5 announced, pieces of 3 and 2 complete it at the second piece.
void NetworkRunner::OnJoinObjects(wire::Reader& r) {
    std::uint16_t count = r.U16();
    // Compared before the reserve, so a count the message cannot hold does not decide how much
    // memory is taken.
    if (count > r.Remaining()) throw wire::MalformedMessage("object count beyond the message");
    std::vector<wire::ObjectRecord> records;
    records.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) records.push_back(wire::GetObjectRecord(r));
    r.End();
    if (state_ != RunnerState::Starting || !wire_->join) {
        wire_->refusals.WarnOfKind("NetworkRunner: refused a piece of a join that is not under way", this);
        return;
    }
    auto& join = *wire_->join;
    // A piece that would overshoot is dropped whole and the records collected so far stay. With 5
    // announced and 3 held, a piece of 3 is refused, while a piece of 2 still completes the join.
    if (join.records.size() + records.size() > join.objectCount) {
        wire_->refusals.WarnOfKind("NetworkRunner: refused a piece of the join: more objects than announced", this);
        return;
    }
    for (auto& rec : records) join.records.push_back(std::move(rec));
    if (join.records.size() < join.objectCount) return;
    // The join is moved out and the slot cleared before CompleteJoin runs callbacks, so they find
    // no join under way. `join` refers into the slot and must not be used after the reset.
    PendingJoin done = std::move(join);
    wire_->join.reset();
    CompleteJoin(done);
}

// Turns a complete join into a running session. The fields are all set before the first callback,
// so callbacks see the session, its players and its master. Callbacks may shut the runner down,
// which is why the state is tested again between the steps.
void NetworkRunner::CompleteJoin(PendingJoin& join) {
    PlayerRef local = join.local;
    std::uint32_t prefix = join.prefix;
    std::int32_t tick = join.tick;
    std::uint16_t rate = join.rate;
    wire::SessionData& session = join.session;
    PlayerRef master = join.master;
    std::vector<PlayerRef>& players = join.players;
    bool sceneKnown = join.sceneKnown;
    std::vector<wire::ObjectRecord>& records = join.records;
    auto& playerObjects = join.playerObjects;

    state_ = RunnerState::Running;
    local_ = local;
    idPrefix_ = prefix;
    tick_ = tick;
    tickRate_ = rate;
    accumulator_ = 0;
    session_.valid_ = true;
    session_.name_ = session.name;
    session_.region_ = session.region;
    session_.visible_ = session.visible;
    session_.open_ = session.open;
    session_.playerCount_ = session.playerCount;
    session_.maxPlayers_ = session.maxPlayers;
    session_.properties_ = session.properties;
    master_ = master;
    // Empties join.players as well; the code below must read players_ instead.
    players_ = std::move(players);
    sceneObjectsKnown_ = sceneKnown;
    for (auto& [p, id] : playerObjects) playerObjects_[p] = id;

    ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnConnectedToServer(this); });
    if (auto* ev = Events()) ev->OnConnectedToServer(this);
    if (state_ != RunnerState::Running) return;

    for (auto& rec : records) {
        // Scene objects wait in pendingScene, keyed by raw id, while the others are spawned right
        // away from their record.
        if (rec.scene)
            wire_->pendingScene[rec.id.Raw] = std::move(rec);
        else
            SpawnFromRecord(rec);
        if (state_ != RunnerState::Running) return;
    }
    // A std::exception from this callback is logged and the start carries on.
    if (args_.OnGameStarted) {
        try {
            args_.OnGameStarted(this);
        } catch (const std::exception& e) {
            Debug::LogException(e, this);
        }
    }
    // Iterates over a copy, because a callback may cause players_ to change, which would
    // invalidate the loop's iterators.
    for (PlayerRef p : std::vector<PlayerRef>(players_)) {
        RaisePlayerJoined(p);
        if (state_ != RunnerState::Running) return;
    }
    BeginSceneLoad();
    // Success is reported last, after the spawns, the player callbacks and the start of the scene
    // load.
    CompleteStart(StartGameResult{true, ShutdownReason::Ok, {}});
}

void NetworkRunner::OnJoinRefused(wire::Reader& r) {
    auto reason = static_cast<ShutdownReason>(r.I32());
    std::string message = r.Str();
    r.End();
    // A refusal matters only while starting; one that arrives in a running session is ignored.
    if (state_ != RunnerState::Starting) return;
    Debug::LogWarning(Format("NetworkRunner: the session service refused the start: {0} ({1})", EnumName(reason), message), this);
    // A failed start ends this runner; the next attempt uses a new one.
    ShutdownNow(reason, true, true);
}

void NetworkRunner::OnPlayerJoinedMsg(wire::Reader& r) {
    PlayerRef p = r.Player();
    std::uint16_t count = r.U16();
    r.End();
    if (!p.IsRealPlayer()) throw wire::MalformedMessage("bad player");
    // The player may already be listed from the join answer, so a second entry is avoided. The
    // player count is taken from the message, not from the size of this list.
    if (!IsPlayerValid(p)) players_.push_back(p);
    session_.playerCount_ = count;
    RaisePlayerJoined(p);
}

void NetworkRunner::OnPlayerLeftMsg(wire::Reader& r) {
    PlayerRef p = r.Player();
    std::uint16_t count = r.U16();
    r.End();
    // A leave for a player not in the list changes nothing, not even the player count.
    if (!IsPlayerValid(p)) return;
    std::erase(players_, p);
    playerObjects_.erase(p);
    session_.playerCount_ = count;
    // Raised after the removal, so callbacks see the session without the player.
    RaisePlayerLeft(p);
}

void NetworkRunner::OnMasterChanged(wire::Reader& r) {
    PlayerRef p = r.Player();
    r.End();
    master_ = p;
    // When this peer becomes master in a loaded scene whose objects the service does not know yet,
    // the registration falls to it. sceneObjectsKnown_ keeps it from registering objects that the
    // service has already announced.
    if (local_ == master_ && sceneLoaded_ && !sceneObjectsKnown_) RegisterSceneObjects();
}

// The session's name and region stay as the join set them; the other fields are replaced.
void NetworkRunner::OnSessionUpdate(wire::Reader& r) {
    wire::SessionData s = wire::GetSessionData(r);
    r.End();
    session_.visible_ = s.visible;
    session_.open_ = s.open;
    session_.playerCount_ = s.playerCount;
    session_.maxPlayers_ = s.maxPlayers;
    session_.properties_ = s.properties;
}

void NetworkRunner::OnSpawned(wire::Reader& r) {
    wire::ObjectRecord rec = wire::GetObjectRecord(r);
    r.End();
    // Scene objects arrive through the join or OnSceneObjects and are attached to objects of the
    // scene, so a spawn must not create one.
    if (rec.scene) throw wire::MalformedMessage("a scene object in a spawn");
    SpawnFromRecord(rec);
}

void NetworkRunner::OnSceneObjects(wire::Reader& r) {
    std::uint32_t count = r.U32();
    if (count > r.Remaining()) throw wire::MalformedMessage("object count beyond the message");
    std::vector<wire::ObjectRecord> records;
    for (std::uint32_t i = 0; i < count; ++i) records.push_back(wire::GetObjectRecord(r));
    r.End();
    sceneObjectsKnown_ = true;
    for (auto& rec : records) {
        // An object already live keeps its current state; the record would otherwise wait in
        // pendingScene for an object that is already attached.
        if (Live(rec.id.Raw)) continue;
        // std::move is only a cast here, so rec.id is still intact when it serves as the key.
        wire_->pendingScene[rec.id.Raw] = std::move(rec);
    }
    AttachPendingSceneObjects();
}

void NetworkRunner::OnDespawned(wire::Reader& r) {
    NetworkId id = r.Id();
    r.End();
    if (NetworkObject* obj = Live(id.Raw)) {
        DespawnLocal(*obj, false);
        return;
    }
    // A scene object despawned before it was attached must lose its waiting record, or it would be
    // attached later. Dropping the forgotten_ mark means later authority changes or RPCs for this
    // id are warned about again.
    wire_->pendingScene.erase(id.Raw);
    forgotten_.erase(id.Raw);
}

// Changes the state authority and, in the same step, brings the object up to the service's state,
// so the new holder starts from the same words as the service. It handles a live object, a scene
// object still waiting, or an id this peer does not have.
void NetworkRunner::OnAuthority(wire::Reader& r) {
    NetworkId id = r.Id();
    PlayerRef player = r.Player();
    std::uint32_t previous = id.Raw;
    wire::StateEntry lacking = wire::GetStateEntry(r, previous, false);
    r.End();
    if (lacking.id != id) throw wire::MalformedMessage("an authority change with the state of another object");
    // Tests every run before anything is copied, so a live object is not left half updated. For an
    // object of 10 words, a run of 2 words at offset 8 fits, and one of 3 words does not.
    auto fits = [&](size_t size) {
        return std::all_of(lacking.runs.begin(), lacking.runs.end(),
                           [&](const wire::StateRun& run) { return run.offset + run.words.size() <= size; });
    };
    auto refuse = [&] {
        wire_->refusals.WarnOfKind(
            Format("NetworkRunner: refused an authority change of {0}: its state does not fit the object", id.ToString()), this);
    };
    if (NetworkObject* obj = Live(id.Raw)) {
        if (!fits(obj->shadow_.size())) return refuse();
        // The words this peer lacked, on what it holds: the object as the service has it.
        for (const auto& run : lacking.runs) std::copy(run.words.begin(), run.words.end(), obj->shadow_.begin() + run.offset);
        // Decodes the whole image, not just the received runs, so that values which differ locally
        // from the shadow are brought back to it too.
        DecodeImage(*obj, 0, obj->shadow_.size());
        obj->written_ = false;
        obj->diverged_ = false;
        // Anything still queued for sending was based on the state just replaced, so it is dropped
        // along with the written and diverged marks.
        wire_->outgoing.erase(id.Raw);
        // Comes last, so whatever reacts to the new authority finds the new state in place.
        SetStateAuthority(*obj, player);
        return;
    }
    auto pending = wire_->pendingScene.find(id.Raw);
    if (pending != wire_->pendingScene.end()) {
        // The waiting record takes the new authority even when the runs do not fit its words; in
        // that case only the runs are left out.
        pending->second.stateAuthority = player;
        if (fits(pending->second.words.size()))
            for (const auto& run : lacking.runs)
                std::copy(run.words.begin(), run.words.end(), pending->second.words.begin() + run.offset);
        return;
    }
    // Ids in forgotten_ are ones this peer expects stray messages for, so they are passed over
    // without a warning.
    if (!forgotten_.count(id.Raw))
        wire_->refusals.WarnOfKind(Format("NetworkRunner: refused an authority change of unknown object {0}", id.ToString()), this);
}

void NetworkRunner::OnAuthorityRefused(wire::Reader& r) {
    NetworkId id = r.Id();
    PlayerRef holder = r.Player();
    r.End();
    Debug::Log(Format("NetworkRunner: the state authority of {0} stays with {1}", id.ToString(), holder.ToString()), this);
}

void NetworkRunner::OnInputAuthority(wire::Reader& r) {
    NetworkId id = r.Id();
    PlayerRef player = r.Player();
    r.End();
    if (NetworkObject* obj = Live(id.Raw)) {
        SetInputAuthorityLocal(*obj, player);
        return;
    }
    auto pending = wire_->pendingScene.find(id.Raw);
    // An id that is neither live nor waiting is ignored here without a warning, unlike in
    // OnAuthority.
    if (pending != wire_->pendingScene.end()) pending->second.inputAuthority = player;
}

// Checks a relayed call from the outside in: object, behaviour, RPC, payload size, sender,
// addressing, targets and finally the sender rules. Each check relies on the ones before it, so
// their order matters.
void NetworkRunner::OnRpcRelay(wire::Reader& r) {
    NetworkId id = r.Id();
    std::uint16_t behaviourIndex = r.U16();
    std::uint16_t rpcIndex = r.U16();
    std::uint8_t address = r.U8();
    PlayerRef source = r.Player();
    std::int32_t tick = r.I32();
    std::vector<std::uint32_t> payload = r.Words(kMaxRpcPayloadWords);
    r.End();

    auto refuse = [&](const std::string& message) {
        ++rpcCounts_.refused;
        wire_->refusals.WarnOfKind(message, this);
    };
    NetworkObject* obj = Live(id.Raw);
    if (!obj) {
        ++rpcCounts_.refused;
        if (!forgotten_.count(id.Raw))
            wire_->refusals.WarnOfKind(Format("NetworkRunner: refused an RPC from {0} for unknown object {1}", source.ToString(),
                                     id.ToString()),
                              this);
        return;
    }
    // The slot can be empty although the index is in range, so both are tested before Get().
    if (behaviourIndex >= obj->behaviours_.size() || !obj->behaviours_[behaviourIndex]) {
        refuse(Format("NetworkRunner: refused an RPC from {0} for {1}: no behaviour {2}", source.ToString(), id.ToString(),
                      behaviourIndex));
        return;
    }
    NetworkBehaviour* b = obj->behaviours_[behaviourIndex].Get();
    if (rpcIndex >= b->rpcs_.size()) {
        refuse(Format("NetworkRunner: refused an RPC from {0} for {1}: {2} has no RPC {3}", source.ToString(), id.ToString(),
                      b->TypeNameForMessages(), rpcIndex));
        return;
    }
    const detail::RpcBase& rpc = *b->rpcs_[rpcIndex];
    // The size must match exactly before anything decodes the payload, since Decode and the
    // argument checks read from a bare pointer without a length.
    if (payload.size() != static_cast<size_t>(rpc.PayloadWords())) {
        refuse(Format("NetworkRunner: refused {0}.{1} from {2}: malformed arguments", b->TypeNameForMessages(), rpc.Name(),
                      source.ToString()));
        return;
    }
    // A call that arrives after its sender's leave message was handled is refused here.
    if (!IsPlayerValid(source)) {
        refuse(Format("NetworkRunner: refused {0}.{1} from {2}, who is not in the session", b->TypeNameForMessages(),
                      rpc.Name(), source.ToString()));
        return;
    }
    // The two must agree because a message addressed to a player skips the role filter below.
    // Without this test an untargeted RPC could run on a peer outside its declared targets.
    if (rpc.IsTargeted() != ((address & wire::kToPlayer) != 0)) {
        refuse(Format("NetworkRunner: refused {0}.{1} from {2}: wrong addressing", b->TypeNameForMessages(), rpc.Name(),
                      source.ToString()));
        return;
    }
    if (!(address & wire::kToPlayer)) {
        // The peer needs a role found in both the message's address and the declared targets. With
        // address 3 (state and input authority) and targets All (7), an input authority gives 2 &
        // 3 & 7 = 2 and goes on, while a proxy gives 4 & 3 & 7 = 0 and stops, without counting as
        // a refusal.
        std::uint8_t mine = RolesOf(*obj, local_);
        // A broadcast reaches every peer; the ones outside the targets ignore it.
        if (!(mine & address & static_cast<std::uint8_t>(rpc.Targets()))) return;
    }
    // Done after the role filter, so a bad call is counted and logged only on peers that would
    // have run it. An empty reason means the call is accepted.
    if (std::string why = RpcRefusal(rpc, *obj, source, payload.data()); !why.empty()) {
        refuse(Format("NetworkRunner: refused {0}.{1} from {2}: {3}", b->TypeNameForMessages(), rpc.Name(), source.ToString(),
                      why));
        return;
    }
    InvokeRpc(rpc, payload.data(), payload.size(), RpcInfo{tick, source, rpc.Options().Channel, false});
}

void NetworkRunner::OnPlayerObject(wire::Reader& r) {
    PlayerRef p = r.Player();
    NetworkId id = r.Id();
    r.End();
    // An invalid id means the player no longer has a player object. A valid one is stored without
    // looking it up, so the object need not be live yet.
    if (id.IsValid())
        playerObjects_[p] = id;
    else
        playerObjects_.erase(p);
}

void NetworkRunner::OnDisconnect(wire::Reader& r) {
    auto reason = static_cast<ShutdownReason>(r.I32());
    std::string message = r.Str();
    r.End();
    Debug::LogWarning(Format("NetworkRunner: the session service ended the session: {0} ({1})", EnumName(reason), message),
                      this);
    // Read before the callbacks, which may change the state, so that ShutdownNow still learns
    // whether the start had been completed.
    bool starting = state_ == RunnerState::Starting;
    ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnDisconnectedFromServer(this, NetDisconnectReason::ServerLogic); });
    if (auto* ev = Events()) ev->OnDisconnectedFromServer(this, NetDisconnectReason::ServerLogic);
    ShutdownNow(reason, starting, true);
}

} // namespace engine::net
