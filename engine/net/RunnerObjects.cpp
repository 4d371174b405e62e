// Objects of a runner: attaching (layout of the state buffer), spawning and despawning,
// scene objects, authority, and sending and applying state.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ContentFile.h"
#include "engine/text/Format.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/NetworkedProperty.h"
#include "engine/net/Protocol.h"
#include "engine/net/RunnerWire.h"

#include <algorithm>

namespace engine::net {

namespace {
// The low 20 bits of a raw id are a counter and the bits above them hold idPrefix_. With prefix 3
// and counter 5 the raw id is 3 * 1048576 + 5 = 3145733. Scene objects use plain counter values
// with no prefix, starting at 1.
constexpr std::uint32_t kIdCounterBits = 20;
// The largest counter value, 1048575; one more would carry into the prefix bits.
constexpr std::uint32_t kIdCounterMask = (1u << kIdCounterBits) - 1;
// The limit is inclusive: Attach accepts 65535 words and refuses 65536.
constexpr size_t kMaxWordsPerObject = 0xFFFF;
} // namespace

// Gives null for an unknown id, for an entry whose object is already destroyed, and for an object
// that is no longer valid. Callers can therefore use a non-null result without checking valid_
// again.
NetworkObject* NetworkRunner::Live(std::uint32_t id) const {
    auto it = objects_.find(id);
    if (it == objects_.end()) return nullptr;
    NetworkObject* obj = it->second.Get();
    return obj && obj->valid_ ? obj : nullptr;
}

// The counter only rises here, so an id is not handed out twice, even if the Attach that follows
// fails. Once the counter has passed the mask the result is a default id, which SpawnNow turns
// into a failed spawn.
NetworkId NetworkRunner::NextDynamicId() {
    if (nextLocalId_ > kIdCounterMask) {
        Debug::LogError("NetworkRunner: this peer has used up its object ids for the session", this);
        return NetworkId();
    }
    return NetworkId((idPrefix_ << kIdCounterBits) | nextLocalId_++);
}

// Packs the three option booleans into the byte an object record carries; ApplyFlags is the
// inverse and has to change together with it.
std::uint8_t NetworkRunner::FlagsOf(const NetworkObject& o) {
    std::uint8_t f = 0;
    if (o.IsMasterClientObject) f |= wire::kMasterClientObject;
    if (o.DestroyWhenStateAuthorityLeaves) f |= wire::kDestroyWhenStateAuthorityLeaves;
    if (o.AllowStateAuthorityOverride) f |= wire::kAllowStateAuthorityOverride;
    return f;
}

// Overwrites all three options: a bit that is clear in f turns its option off, whatever the prefab
// or scene object had set.
void NetworkRunner::ApplyFlags(NetworkObject& o, std::uint8_t f) {
    o.IsMasterClientObject = (f & wire::kMasterClientObject) != 0;
    o.DestroyWhenStateAuthorityLeaves = (f & wire::kDestroyWhenStateAuthorityLeaves) != 0;
    o.AllowStateAuthorityOverride = (f & wire::kAllowStateAuthorityOverride) != 0;
}

bool NetworkRunner::Attach(NetworkObject& obj, NetworkId id, NetworkPrefabId prefab, bool scene, PlayerRef stateAuthority,
                           PlayerRef inputAuthority, const std::vector<std::uint32_t>* words) {
    if (obj.attached_) {
        Debug::LogError(Format("NetworkRunner: {0} is already part of a session", obj.name()), this);
        return false;
    }
    std::vector<NetworkBehaviour*> behaviours;
    for (NetworkBehaviour* b : obj.gameObject()->GetComponentsInChildren<NetworkBehaviour>(true))
        if (b->GetComponentInParent<NetworkObject>(true) == &obj) behaviours.push_back(b);
    for (NetworkBehaviour* b : behaviours) {
        if (b->prepared_) continue;
        b->prepared_ = true;
        try {
            b->PrepareNetworkedProperties();
        } catch (const std::exception& e) {
            Debug::LogException(e, b);
        }
    }
    size_t total = 0;
    for (size_t i = 0; i < behaviours.size(); ++i) {
        NetworkBehaviour* b = behaviours[i];
        int offset = 0;
        for (auto* p : b->properties_) {
            p->offset_ = offset;
            offset += p->WordCount();
        }
        b->index_ = static_cast<int>(i);
        b->wordOffset_ = static_cast<int>(total);
        b->wordCount_ = offset;
        b->laidOut_ = true;
        b->CollectHookedProperties();
        total += static_cast<size_t>(offset);
    }
    if (total > kMaxWordsPerObject) {
        Debug::LogError(Format("NetworkRunner: {0} has {1} words of networked state; at most {2} fit an object", obj.name(),
                               total, kMaxWordsPerObject),
                        this);
        return false;
    }
    if (words && words->size() != total) {
        Debug::LogError(Format("NetworkRunner: the state of {0} ({1} words) does not fit {2} ({3} words)", id.ToString(),
                               words->size(), obj.name(), total),
                        this);
        return false;
    }
    obj.words_.assign(total, 0u);
    obj.renderStale_ = true;
    obj.renders_ = std::any_of(behaviours.begin(), behaviours.end(),
                               [](const NetworkBehaviour* b) { return b->ImplementsFrameHook(FrameHook::Render); });
    obj.behaviours_.assign(behaviours.begin(), behaviours.end());
    if (words) {
        obj.shadow_ = *words;
        DecodeImage(obj, 0, total);
    } else {
        for (NetworkBehaviour* b : behaviours)
            for (auto* p : b->properties_) p->WriteDefault(obj.words_.data() + b->wordOffset_ + p->offset_);
        EncodeImage(obj, obj.shadow_);
    }
    obj.written_ = false;
    obj.diverged_ = false;
    obj.runner_ = this;
    obj.id_ = id;
    obj.prefab_ = prefab;
    obj.scene_ = scene;
    obj.stateAuthority_ = stateAuthority;
    obj.inputAuthority_ = inputAuthority;
    obj.attached_ = true;
    obj.valid_ = true;
    for (NetworkBehaviour* b : behaviours) {
        b->object_ = &obj;
        b->rendered_.assign(obj.words_.begin() + b->wordOffset_, obj.words_.begin() + b->wordOffset_ + b->wordCount_);
    }
    objects_[id.Raw] = &obj;
    order_.push_back(id);
    ++orderChanges_;
    forgotten_.erase(id.Raw);
    return true;
}

// Runs Spawned on all behaviours before the first AfterSpawned, so AfterSpawned may build on what
// its siblings set up. An exception is logged and the remaining behaviours still get their call.
// If a handler despawns or destroys the object, the rest is skipped.
void NetworkRunner::RaiseSpawned(NetworkObject& obj) {
    Ref<NetworkObject> keep(&obj);
    // A copy, because handlers can run code that changes the object while the loops are still
    // going.
    auto behaviours = obj.behaviours_;
    for (auto& ref : behaviours) {
        NetworkBehaviour* b = ref.Get();
        // keep is tested first: it turns null when the object is destroyed, and obj must not be
        // touched after that.
        if (!keep || !obj.valid_) return;
        if (!b) continue;
        try {
            b->Spawned();
        } catch (const std::exception& e) {
            Debug::LogException(e, b);
        }
    }
    for (auto& ref : behaviours) {
        NetworkBehaviour* b = ref.Get();
        if (!keep || !obj.valid_) return;
        if (!b) continue;
        if (auto* after = dynamic_cast<IAfterSpawned*>(b)) {
            try {
                after->AfterSpawned();
            } catch (const std::exception& e) {
                Debug::LogException(e, b);
            }
        }
    }
    // The spawn state is no change on any peer: hooks see what changes from here on.
    for (auto& ref : behaviours)
        if (NetworkBehaviour* b = ref.Get())
            std::copy(obj.words_.begin() + b->wordOffset_, obj.words_.begin() + b->wordOffset_ + b->wordCount_,
                      b->rendered_.begin());
}

// The common path of the Spawn overloads: make the instance, attach it with the local player as
// state authority, run the callbacks, then announce it. failure is optional and written only when
// the spawn fails, so a caller has to set its own success value beforehand.
NetworkObject* NetworkRunner::SpawnNow(NetworkPrefabId prefab, Vector3 position, Quaternion rotation,
                                       PlayerRef inputAuthority, const OnBeforeSpawned& onBeforeSpawned,
                                       NetworkSpawnStatus* failure) {
    if (!IsRunning()) {
        Debug::LogWarning("NetworkRunner.Spawn: the runner is not in a session", this);
        if (failure) *failure = NetworkSpawnStatus::FailedNotRunning;
        return nullptr;
    }
    NetworkObject* obj = nullptr;
    try {
        obj = provider_->AcquirePrefabInstance(*this, prefab);
    } catch (const std::exception& e) {
        Debug::LogException(e, this);
    }
    if (!obj) {
        Debug::LogError(Format("NetworkRunner.Spawn: prefab {0} ({1}) could not be made", NetworkPrefabTable::NameOf(prefab),
                               prefab.RawValue),
                        this);
        if (failure) *failure = NetworkSpawnStatus::FailedToCreateInstance;
        return nullptr;
    }
    // Placed before any callback runs, so onBeforeSpawned and Spawned already see the requested
    // pose.
    obj->transform()->SetPositionAndRotation(position, rotation);
    NetworkId id = NextDynamicId();
    if (!id.IsValid() || !Attach(*obj, id, prefab, false, local_, inputAuthority, nullptr)) {
        // An instance that got no id or could not be attached goes back to the provider, which
        // would otherwise have handed it out for good.
        provider_->ReleaseInstance(*this, obj);
        if (failure) *failure = NetworkSpawnStatus::FailedToCreateInstance;
        return nullptr;
    }
    Ref<NetworkObject> keep(obj);
    // Runs between Attach and Spawned: the state buffer exists and holds the defaults, so the
    // callback can set networked properties that Spawned then reads.
    if (onBeforeSpawned) {
        try {
            onBeforeSpawned(this, obj);
        } catch (const std::exception& e) {
            Debug::LogException(e, this);
        }
    }
    if (keep && obj->valid_) RaiseSpawned(*obj);
    // A callback has despawned the object, so no Spawn message goes out. The result is null if the
    // object is gone, or the object itself, no longer valid, if it still exists.
    if (!keep || !obj->valid_) return keep.Get();
    if (CanSend()) {
        // The record is built after the callbacks, so whatever they wrote travels with the spawn.
        // Input authority and pose are read from the object and not from the arguments, since a
        // handler may have changed them.
        wire::ObjectRecord rec;
        rec.id = obj->id_;
        rec.prefab = prefab;
        rec.flags = FlagsOf(*obj);
        rec.stateAuthority = local_;
        rec.inputAuthority = obj->inputAuthority_;
        rec.position = obj->transform()->position();
        rec.rotation = obj->transform()->rotation();
        EncodeImage(*obj, rec.words);
        obj->shadow_ = rec.words;
        wire::Writer w(wire::Msg::Spawn);
        wire::Put(w, rec);
        Send(w.Take());
    } else {
        EncodeImage(*obj, obj->shadow_);
    }
    // The words written so far are already in shadow_, and in the Spawn message if one was sent,
    // so they no longer count as a pending change.
    obj->written_ = false;
    return obj;
}

// Makes the local copy of an object described by a record, with the record's id, authorities and
// state. Returns null if the id is already live, the prefab cannot be made or the state does not
// fit. In the last two cases the id goes into forgotten_, the ids this peer ignores; a duplicate
// does not, because its id belongs to a live object.
NetworkObject* NetworkRunner::SpawnFromRecord(const wire::ObjectRecord& rec) {
    if (Live(rec.id.Raw)) {
        Debug::LogWarning(Format("NetworkRunner: refused a second spawn of {0}", rec.id.ToString()), this);
        return nullptr;
    }
    NetworkObject* obj = nullptr;
    try {
        obj = provider_->AcquirePrefabInstance(*this, rec.prefab);
    } catch (const std::exception& e) {
        Debug::LogException(e, this);
    }
    if (!obj) {
        Debug::LogWarning(Format("NetworkRunner: refused the spawn of {0}: unknown prefab {1}", rec.id.ToString(),
                                 rec.prefab.RawValue),
                          this);
        forgotten_.insert(rec.id.Raw);
        return nullptr;
    }
    obj->transform()->SetPositionAndRotation(rec.position, rec.rotation);
    if (!Attach(*obj, rec.id, rec.prefab, false, rec.stateAuthority, rec.inputAuthority, &rec.words)) {
        provider_->ReleaseInstance(*this, obj);
        forgotten_.insert(rec.id.Raw);
        return nullptr;
    }
    // Before RaiseSpawned, so that Spawned handlers see the options from the record and not those
    // of the prefab.
    ApplyFlags(*obj, rec.flags);
    RaiseSpawned(*obj);
    return obj;
}

void NetworkRunner::DespawnLocal(NetworkObject& obj, bool hasState, bool release) {
    if (!obj.valid_ || obj.runner_ != this) return;
    Ref<NetworkObject> keep(&obj);
    auto behaviours = obj.behaviours_;
    for (auto& ref : behaviours) {
        NetworkBehaviour* b = ref.Get();
        if (!b) continue;
        try {
            b->Despawned(this, hasState);
        } catch (const std::exception& e) {
            Debug::LogException(e, b);
        }
    }
    if (!keep || !obj.valid_) return;
    NetworkId id = obj.id_;
    obj.valid_ = false;
    obj.attached_ = false;
    obj.runner_ = nullptr;
    objects_.erase(id.Raw);
    std::erase(order_, id);
    ++orderChanges_;
    for (auto it = playerObjects_.begin(); it != playerObjects_.end();)
        it = it->second == id ? playerObjects_.erase(it) : std::next(it);
    if ((release || !obj.scene_) && provider_) {
        try {
            provider_->ReleaseInstance(*this, &obj);
        } catch (const std::exception& e) {
            Debug::LogException(e, this);
        }
    }
}

void NetworkRunner::DetachAll() {
    auto ids = order_;
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        if (NetworkObject* obj = Live(it->Raw)) DespawnLocal(*obj, false, false);
    objects_.clear();
    order_.clear();
    ++orderChanges_;
    wire_->pendingScene.clear();
    sceneCandidates_.clear();
    playerObjects_.clear();
}

void NetworkRunner::ObjectDestroyed(NetworkObject& obj) {
    if (!obj.valid_ || obj.runner_ != this) return;
    NetworkId id = obj.id_;
    bool mine = obj.HasStateAuthority();
    auto behaviours = obj.behaviours_;
    for (auto& ref : behaviours) {
        NetworkBehaviour* b = ref.Get();
        if (!b) continue;
        try {
            b->Despawned(this, true);
        } catch (const std::exception& e) {
            Debug::LogException(e, b);
        }
    }
    obj.valid_ = false;
    obj.attached_ = false;
    obj.runner_ = nullptr;
    objects_.erase(id.Raw);
    std::erase(order_, id);
    ++orderChanges_;
    if (mine && CanSend()) {
        wire::Writer w(wire::Msg::Despawn);
        w.Id(id);
        Send(w.Take());
    } else if (!mine) {
        // Destroyed here only: the session keeps it, this peer ignores it from now on.
        forgotten_.insert(id.Raw);
    }
}

NetworkObject* NetworkRunner::Spawn(NetworkPrefabId prefab, Vector3 position, Quaternion rotation, PlayerRef inputAuthority,
                                    OnBeforeSpawned onBeforeSpawned) {
    return SpawnNow(prefab, position, rotation, inputAuthority, onBeforeSpawned, nullptr);
}

namespace {

// For a content prefab the table does not know: where it has to be listed.
std::string NotListedHint(const std::string& path) {
    std::string canonical, why;
    // The hint is empty unless the path is a prefab file that normalizes and is missing from the
    // list; for other failures it would point the reader to the wrong place.
    if (path.find(".prefab.json") == std::string::npos || !NormalizeContentPath(path, canonical, why)) return {};
    if (NetworkPrefabTable::IsListed(canonical)) return {};
    return Format(" ('{0}' is not listed in the content's network prefabs, \"networkPrefabs\" of manifest.json)", canonical);
}

// Copes with a null prefab and with one that has no asset path, naming the object instead of a
// file in those cases.
std::string NotRegisteredError(const char* call, const NetworkObject* prefab) {
    std::string path = prefab && prefab->gameObject() ? AssetDatabase::PathOf(prefab->gameObject()) : std::string();
    if (path.empty())
        return Format("NetworkRunner.{0}: {1} is not a registered content prefab", call, prefab ? prefab->name() : "null");
    return Format("NetworkRunner.{0}: the prefab '{1}' is not registered{2}", call, path, NotListedHint(path));
}

} // namespace

NetworkObject* NetworkRunner::Spawn(const std::string& prefabName, Vector3 position, Quaternion rotation,
                                    PlayerRef inputAuthority, OnBeforeSpawned onBeforeSpawned) {
    NetworkPrefabId id = NetworkPrefabTable::IdOf(prefabName);
    if (!id.IsValid()) {
        Debug::LogError(Format("NetworkRunner.Spawn: no prefab named '{0}' is registered{1}", prefabName,
                               NotListedHint(prefabName)),
                        this);
        return nullptr;
    }
    return SpawnNow(id, position, rotation, inputAuthority, onBeforeSpawned, nullptr);
}

// A prefab is recognised by the asset path of its game object, not by its pointer. A null prefab,
// or one without a path, gives an invalid id, which callers report as not registered.
NetworkPrefabId NetworkRunner::PrefabIdOf(const NetworkObject* prefab) {
    if (!prefab || !prefab->gameObject()) return {};
    std::string path = AssetDatabase::PathOf(prefab->gameObject());
    return path.empty() ? NetworkPrefabId() : NetworkPrefabTable::IdOf(path);
}

NetworkObject* NetworkRunner::Spawn(const NetworkObject* prefab, Vector3 position, Quaternion rotation,
                                    PlayerRef inputAuthority, OnBeforeSpawned onBeforeSpawned) {
    NetworkPrefabId id = PrefabIdOf(prefab);
    if (!id.IsValid()) {
        Debug::LogError(NotRegisteredError("Spawn", prefab), this);
        return nullptr;
    }
    return SpawnNow(id, position, rotation, inputAuthority, onBeforeSpawned, nullptr);
}

NetworkSpawnOp NetworkRunner::SpawnAsync(const NetworkObject* prefab, Vector3 position, Quaternion rotation,
                                         PlayerRef inputAuthority, OnBeforeSpawned onBeforeSpawned) {
    NetworkPrefabId id = PrefabIdOf(prefab);
    if (!id.IsValid()) {
        Debug::LogError(NotRegisteredError("SpawnAsync", prefab), this);
        // The failure is delivered through an operation that is already complete, so callers
        // handle it the same way as a late one.
        NetworkSpawnOp op;
        op.Complete(NetworkSpawnStatus::FailedToCreateInstance, nullptr);
        return op;
    }
    return SpawnAsync(id, position, rotation, inputAuthority, std::move(onBeforeSpawned));
}

// Nothing is spawned during this call: the request is queued together with its operation. Outside
// a session it is not queued, and the operation comes back completed as FailedNotRunning.
NetworkSpawnOp NetworkRunner::SpawnAsync(NetworkPrefabId prefab, Vector3 position, Quaternion rotation,
                                         PlayerRef inputAuthority, OnBeforeSpawned onBeforeSpawned) {
    NetworkSpawnOp op;
    if (!IsRunning()) {
        Debug::LogWarning("NetworkRunner.SpawnAsync: the runner is not in a session", this);
        op.Complete(NetworkSpawnStatus::FailedNotRunning, nullptr);
        return op;
    }
    queuedSpawns_.push_back(QueuedSpawn{prefab, position, rotation, inputAuthority, std::move(onBeforeSpawned), op});
    return op;
}

void NetworkRunner::Despawn(NetworkObject* object) {
    if (!object || !object->valid_ || object->runner_ != this) {
        Debug::LogWarning("NetworkRunner.Despawn: the object is not spawned by this runner", this);
        return;
    }
    if (!object->HasStateAuthority()) {
        Debug::LogWarning(Format("NetworkRunner.Despawn: {0} {1}: only its state authority despawns it; nothing happened",
                                 object->name(), object->id_.ToString()),
                          this);
        return;
    }
    // Copied first, because DespawnLocal can release the object and the message still needs its
    // id.
    NetworkId id = object->id_;
    DespawnLocal(*object, true);
    if (CanSend()) {
        wire::Writer w(wire::Msg::Despawn);
        w.Id(id);
        Send(w.Take());
    }
}

NetworkObject* NetworkRunner::FindObject(NetworkId id) const { return Live(id.Raw); }

bool NetworkRunner::TryFindObject(NetworkId id, NetworkObject*& object) const {
    object = Live(id.Raw);
    return object != nullptr;
}

// id.Behaviour is the index_ that Attach assigned, a position in behaviours_. The result is also
// null when that component has been destroyed since.
NetworkBehaviour* NetworkRunner::FindBehaviour(NetworkBehaviourId id) const {
    NetworkObject* obj = Live(id.Object.Raw);
    if (!obj || id.Behaviour < 0 || static_cast<size_t>(id.Behaviour) >= obj->behaviours_.size()) return nullptr;
    return obj->behaviours_[static_cast<size_t>(id.Behaviour)].Get();
}

// Lists the live objects in the order they were attached.
std::vector<NetworkObject*> NetworkRunner::GetAllNetworkObjects() const {
    std::vector<NetworkObject*> out;
    for (NetworkId id : order_)
        if (NetworkObject* o = Live(id.Raw)) out.push_back(o);
    return out;
}

// ---- authority ----

void NetworkRunner::RequestAuthority(NetworkObject& obj) {
    // Without a service, in Single mode, authority changes hands at once. Otherwise this only
    // sends the request, and stateAuthority_ stays as it is when the call returns.
    if (!obj.valid_ || obj.runner_ != this) {
        Debug::LogWarning("RequestStateAuthority: the object is not spawned", &obj);
        return;
    }
    if (obj.HasStateAuthority()) return;
    if (mode_ == net::GameMode::Single) {
        SetStateAuthority(obj, local_);
        return;
    }
    wire::Writer w(wire::Msg::RequestAuthority);
    w.Id(obj.id_);
    Send(w.Take());
}

void NetworkRunner::ReleaseAuthority(NetworkObject& obj) {
    if (!obj.valid_ || obj.runner_ != this || !obj.HasStateAuthority()) {
        Debug::LogWarning("ReleaseStateAuthority: this peer does not hold the object's state authority", &obj);
        return;
    }
    // In Single mode there is no one to hand the object to, so the local player keeps it.
    if (mode_ == net::GameMode::Single) return;
    FlushState(); // the service keeps what was written so far
    wire::Writer w(wire::Msg::ReleaseAuthority);
    w.Id(obj.id_);
    Send(w.Take());
}

void NetworkRunner::AssignInputAuthority(NetworkObject& obj, PlayerRef player) {
    if (!obj.valid_ || obj.runner_ != this || !obj.HasStateAuthority()) {
        Debug::LogWarning("AssignInputAuthority: only the object's state authority assigns its input authority", &obj);
        return;
    }
    // PlayerRef none is accepted and clears the input authority; any other player must be in the
    // session.
    if (!player.IsNone() && !IsPlayerValid(player)) {
        Debug::LogWarning(Format("AssignInputAuthority: {0} is not in the session", player.ToString()), &obj);
        return;
    }
    SetInputAuthorityLocal(obj, player);
    if (CanSend()) {
        wire::Writer w(wire::Msg::SetInputAuthority);
        w.Id(obj.id_);
        w.Player(player);
        Send(w.Take());
    }
}

namespace {
// Calls `notify` on every behaviour of `obj` implementing I; stops if a handler despawns it.
template <class I, class Fn>
void NotifyBehaviours(NetworkObject& obj, const std::vector<Ref<NetworkBehaviour>>& list, const bool& valid,
                      Fn notify) {
    // valid refers to the object's own flag, so a despawn inside a handler shows up here at the
    // next step. It may only be read while keep is non-null, since the flag goes away with the
    // object.
    Ref<NetworkObject> keep(&obj);
    auto behaviours = list;
    for (auto& ref : behaviours) {
        NetworkBehaviour* b = ref.Get();
        if (!keep || !valid) return;
        if (!b) continue;
        if (auto* i = dynamic_cast<I*>(b)) {
            try {
                notify(*i);
            } catch (const std::exception& e) {
                Debug::LogException(e, b);
            }
        }
    }
}
} // namespace

// Changes the local value and notifies, without sending anything. Setting the same player again
// raises no event, and handlers already read the new value.
void NetworkRunner::SetStateAuthority(NetworkObject& obj, PlayerRef player) {
    if (obj.stateAuthority_ == player) return;
    obj.stateAuthority_ = player;
    NotifyBehaviours<IStateAuthorityChanged>(obj, obj.behaviours_, obj.valid_,
                                             [](IStateAuthorityChanged& i) { i.StateAuthorityChanged(); });
}

// Works like SetStateAuthority; AssignInputAuthority is the caller that also tells the session.
void NetworkRunner::SetInputAuthorityLocal(NetworkObject& obj, PlayerRef player) {
    if (obj.inputAuthority_ == player) return;
    obj.inputAuthority_ = player;
    NotifyBehaviours<IInputAuthorityChanged>(obj, obj.behaviours_, obj.valid_,
                                             [](IInputAuthorityChanged& i) { i.InputAuthorityChanged(); });
}

// ---- the session's scene ----

void NetworkRunner::BeginSceneLoad() {
    if (!args_.Scene.IsValid()) return;
    ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnSceneLoadStart(this); });
    if (auto* ev = Events()) ev->OnSceneLoadStart(this);
    // The callbacks above can shut the runner down, in which case no load may start.
    if (state_ != RunnerState::Running) return;
    try {
        sceneLoad_ = sceneManager_->LoadNetworkScene(*this, args_.Scene.ScenePath, args_.Scene.LoadMode);
    } catch (const std::exception& e) {
        Debug::LogException(e, this);
    }
    // Reached after a null result as well as after an exception, which leaves sceneLoad_
    // unassigned.
    if (!sceneLoad_) Debug::LogError(Format("NetworkRunner: the scene '{0}' could not be loaded", args_.Scene.ScenePath), this);
}

void NetworkRunner::PollSceneLoad() {
    if (!sceneLoad_ || !sceneLoad_->isDone()) return;
    // Moved out of the member so that a finished load is handled once, even when a branch below
    // returns early.
    auto op = std::move(sceneLoad_);
    if (op->status() == AsyncOperation::Status::Failed) {
        Debug::LogError(Format("NetworkRunner: the scene '{0}' could not be loaded: {1}", args_.Scene.ScenePath, op->error()),
                        this);
        return;
    }
    networkScene_ = SceneManager::GetSceneByPath(args_.Scene.ScenePath);
    if (!networkScene_.IsValid()) {
        Debug::LogError(Format("NetworkRunner: the scene '{0}' is not loaded after its load", args_.Scene.ScenePath), this);
        return;
    }
    // Has to come before RegisterSceneObjects, because AttachPendingSceneObjects returns at once
    // while it is false.
    sceneLoaded_ = true;
    RegisterSceneObjects();
    // Spawned handlers have run by now and may have ended the session; OnSceneLoadDone is then not
    // raised.
    if (state_ != RunnerState::Running) return;
    ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnSceneLoadDone(this); });
    if (auto* ev = Events()) ev->OnSceneLoadDone(this);
}

// Decides who gives the scene objects their state. In Shared mode, once the session has records,
// they are applied; before that, only the master client registers and the others wait. In Single
// mode this peer registers them itself. Calling it again after the objects are attached does
// nothing.
void NetworkRunner::RegisterSceneObjects() {
    if (sceneObjectsAttached_) return;
    // The list is gathered once and kept, since an object's position in it determines its id.
    // Peers must therefore gather the scene's objects in the same order.
    if (sceneCandidates_.empty()) {
        for (GameObject* root : networkScene_.GetRootGameObjects())
            for (NetworkObject* o : root->GetComponentsInChildren<NetworkObject>(true)) sceneCandidates_.emplace_back(o);
        // Cut to 1048575 entries, so the highest scene id is 1048575 and stays below the prefix
        // bits.
        if (sceneCandidates_.size() >= (1u << kIdCounterBits)) {
            Debug::LogError("NetworkRunner: the session's scene has too many network objects", this);
            sceneCandidates_.resize((1u << kIdCounterBits) - 1);
        }
    }
    if (mode_ == net::GameMode::Shared && sceneObjectsKnown_) {
        AttachPendingSceneObjects();
        return;
    }
    if (mode_ == net::GameMode::Shared && local_ != master_) return; // the master client's registration will come
    std::vector<NetworkObject*> attached;
    for (size_t i = 0; i < sceneCandidates_.size(); ++i) {
        NetworkObject* o = sceneCandidates_[i].Get();
        if (!o) continue;
        // The id is the index plus one: the first candidate gets 1. A destroyed candidate leaves a
        // gap, so the ids after it do not shift.
        if (Attach(*o, NetworkId(static_cast<std::uint32_t>(i + 1)), NetworkPrefabId(), true, local_, PlayerRef::None(),
                   nullptr))
            attached.push_back(o);
    }
    // Set before any Spawned handler runs, so a nested call returns at the top instead of
    // attaching twice.
    sceneObjectsAttached_ = true;
    sceneObjectsKnown_ = true;
    std::vector<Ref<NetworkObject>> keep(attached.begin(), attached.end());
    // Starts only after the whole scene is attached, so a Spawned handler can already find the
    // other scene objects.
    for (auto& o : keep)
        if (o && o->valid_) RaiseSpawned(*o);
    if (!CanSend()) {
        for (auto& o : keep)
            if (o && o->valid_) EncodeImage(*o, o->shadow_);
        return;
    }
    wire::Writer w(wire::Msg::RegisterSceneObjects);
    std::vector<wire::ObjectRecord> records;
    for (auto& o : keep) {
        // Objects that a Spawned handler removed are left out. This is why the records are
        // gathered first and the count is written afterwards.
        if (!o || !o->valid_) continue;
        wire::ObjectRecord rec;
        rec.id = o->id_;
        rec.scene = true;
        rec.flags = FlagsOf(*o);
        rec.stateAuthority = o->stateAuthority_;
        rec.inputAuthority = o->inputAuthority_;
        rec.position = o->transform()->position();
        rec.rotation = o->transform()->rotation();
        // Encoded after Spawned, so values set there are part of the registration; shadow_ then
        // matches what is sent.
        EncodeImage(*o, rec.words);
        o->shadow_ = rec.words;
        o->written_ = false;
        records.push_back(std::move(rec));
    }
    w.U32(static_cast<std::uint32_t>(records.size()));
    for (const auto& rec : records) wire::Put(w, rec);
    Send(w.Take());
}

// Matches the waiting records to the scene's objects by id. Records stay in pendingScene until the
// scene is loaded; after that each one is used up, even if no object fits it.
void NetworkRunner::AttachPendingSceneObjects() {
    if (!sceneLoaded_) return;
    std::vector<Ref<NetworkObject>> attached;
    for (auto it = wire_->pendingScene.begin(); it != wire_->pendingScene.end();) {
        const wire::ObjectRecord& rec = it->second;
        // Reverses the index plus one from registration: id 1 is candidate 0. Id 0 wraps to a huge
        // index and fails the bounds check below.
        size_t index = rec.id.Raw - 1;
        NetworkObject* o = index < sceneCandidates_.size() ? sceneCandidates_[index].Get() : nullptr;
        if (!o) {
            Debug::LogWarning(Format("NetworkRunner: the session's scene has no network object {0}", rec.id.ToString()), this);
        } else if (o->valid_) {
            // Attached here already (a registration that lost the race): the service's state holds.
            if (rec.words.size() == o->words_.size()) {
                o->shadow_ = rec.words;
                DecodeImage(*o, 0, rec.words.size());
                // Whatever is still queued in outgoing for this object was based on the state just
                // replaced and must not follow it.
                wire_->outgoing.erase(o->id_.Raw);
            }
            // Options and authorities are taken over even when the word counts differ and the
            // state was left alone.
            ApplyFlags(*o, rec.flags);
            SetStateAuthority(*o, rec.stateAuthority);
            SetInputAuthorityLocal(*o, rec.inputAuthority);
        } else if (Attach(*o, rec.id, NetworkPrefabId(), true, rec.stateAuthority, rec.inputAuthority, &rec.words)) {
            ApplyFlags(*o, rec.flags);
            attached.emplace_back(o);
        }
        it = wire_->pendingScene.erase(it);
    }
    if (sceneObjectsKnown_ && !sceneObjectsAttached_) {
        // The session's records are complete now: a scene object without one was despawned
        // before this peer came, so it goes here as well.
        for (auto& candidate : sceneCandidates_) {
            NetworkObject* o = candidate.Get();
            if (!o || o->valid_ || !o->gameObject()) continue;
            Object::Destroy(o->gameObject());
        }
        sceneObjectsAttached_ = true;
    }
    // Raised last, so handlers see the scene with its records applied. The Refs skip objects that
    // an earlier handler destroyed.
    for (auto& o : attached)
        if (o && o->valid_) RaiseSpawned(*o);
}

} // namespace engine::net
