/*
 * Runs the life of a session for one peer, from start through callbacks and players to shutdown,
 * plus the per-world system that steps the runners. StartGame moves a runner from Idle to
 * Starting; single-player mode goes on to Running within the same call, while shared mode sends a
 * join request and waits for an answer read in a later network step. Every way out ends in
 * ShutdownNow, which is final: a runner that reached Shutdown cannot be started again. The
 * registry, kept per world, is what the system walks each frame, so a runner gets no steps until
 * Awake has listed it. Messages pass through connection_, which is null in single-player mode and
 * after shutdown.
 */
#include "engine/net/NetworkRunner.h"

#include "engine/text/AsciiCase.h"
#include "engine/text/Format.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeName.h"
#include "engine/core/World.h"
#include "engine/base/WorldLocal.h"
#include "engine/net/Protocol.h"
#include "engine/net/RunnerWire.h"

#include <algorithm>

namespace engine::net {

namespace {

// Reached through WorldStatic, so each world has its own list. The pointers do not own: Awake adds
// a runner, and OnDestroy or the destructor takes it out.
struct RunnerRegistry {
    std::vector<NetworkRunner*> runners;
};

// Drives every runner of a world: receive and tick in the network step, render after
// the late update, and send what the frame queued at its end.
class NetworkRunnerSystem final : public WorldSystem {
public:
    void NetworkUpdate() override {
        // A step can run game code that adds or destroys runners, which would invalidate iterators
        // into the live list. The loop therefore walks a copy and checks each pointer against the
        // live list just before use. A runner added during the loop is first reached by the next
        // phase.
        for (NetworkRunner* r : Snapshot())
            if (Alive(r)) r->NetworkStep();
    }
    void PostLateUpdate() override {
        for (NetworkRunner* r : Snapshot())
            if (Alive(r)) r->RenderStep();
    }
    void EndOfFrame() override {
        for (NetworkRunner* r : Snapshot())
            if (Alive(r)) r->FlushLink();
    }

private:
    static std::vector<NetworkRunner*> Snapshot() { return WorldStatic<RunnerRegistry>().runners; }
    // Compares addresses only, so a pointer left over in the snapshot is not dereferenced to find
    // out whether its runner still exists.
    static bool Alive(NetworkRunner* r) {
        auto& list = WorldStatic<RunnerRegistry>().runners;
        return std::find(list.begin(), list.end(), r) != list.end();
    }
};

// In seconds. PollRegionQueries gives up on a query once it has waited longer than this.
constexpr double kStartTimeout = 10.0;

double RealNow() { return Time::realtimeSinceStartupAsDouble(); }

} // namespace

// One outstanding region request. It has a connection of its own, apart from the session's
// connection_, so regions can be asked for before any session is started.
struct NetworkRunner::RegionQuery {
    std::shared_ptr<INetConnection> connection;
    TaskCompletionSource<std::vector<RegionInfo>> tcs;
    double startedAt = 0;
};

// ---- construction and registry ----

NetworkRunner::NetworkRunner() : wire_(std::make_unique<WireState>()) { session_.runner_ = this; }

// A runner can be destroyed when there is no current world, and then there is no registry to
// reach. Erasing a pointer that OnDestroy already removed does nothing.
NetworkRunner::~NetworkRunner() {
    auto* store = World::Current() ? &WorldStatic<RunnerRegistry>().runners : nullptr;
    if (store) std::erase(*store, this);
}

void NetworkRunner::Awake() {
    World& w = World::Require();
    // The first runner of a world creates the system, and later ones find it and share it. A
    // second system would step every runner twice per frame.
    if (!w.GetSystem<NetworkRunnerSystem>()) w.AddSystem<NetworkRunnerSystem>().order = 0;
    auto& list = WorldStatic<RunnerRegistry>().runners;
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void NetworkRunner::OnDestroy() {
    // A runner destroyed in mid-session still leaves properly and tells its callbacks. Its object
    // is already being destroyed, so ShutdownNow is told not to destroy it.
    if (state_ != RunnerState::Shutdown && state_ != RunnerState::Idle) ShutdownNow(ShutdownReason::Ok, false, false);
    DetachAll();
    std::erase(WorldStatic<RunnerRegistry>().runners, this);
}

std::vector<NetworkRunner*> NetworkRunner::Instances() { return WorldStatic<RunnerRegistry>().runners; }

// Goes by the order in which runners awoke. One that is still Starting does not count.
NetworkRunner* NetworkRunner::Default() {
    for (NetworkRunner* r : WorldStatic<RunnerRegistry>().runners)
        if (r->IsRunning()) return r;
    return nullptr;
}

// ---- session start ----

Task<StartGameResult> NetworkRunner::StartGame(StartGameArgs args) {
    // These checks come before any member is written, so a refused call leaves a running session
    // as it was. Refusals are returned as completed tasks with Ok false, not as exceptions.
    if (state_ == RunnerState::Starting || state_ == RunnerState::Running)
        return Task<>::FromResult(StartGameResult{false, ShutdownReason::AlreadyRunning, "The runner is already started."});
    if (state_ == RunnerState::Shutdown)
        return Task<>::FromResult(
            StartGameResult{false, ShutdownReason::AlreadyRunning, "The runner was shut down; start a new runner."});
    if (!gameObject() || !IsAlive())
        return Task<>::FromResult(StartGameResult{false, ShutdownReason::InvalidArguments, "The runner has no object."});
    if (args.TickRate < 1 || args.TickRate > 1000)
        return Task<>::FromResult(
            StartGameResult{false, ShutdownReason::InvalidArguments, "The tick rate must lie between 1 and 1000."});

    // The content's networked prefabs, the same on every peer that runs this content.
    NetworkPrefabTable::RegisterContentList();
    // args is moved from here on, so everything below must read args_.
    args_ = std::move(args);
    mode_ = args_.GameMode;
    tickRate_ = args_.TickRate;
    // Raw pointers that the runner does not own: a provider or scene manager given by the caller
    // has to outlive its use here. Without one, the runner's own default member serves.
    provider_ = args_.ObjectProvider ? args_.ObjectProvider : &defaultProvider_;
    sceneManager_ = args_.SceneManager ? args_.SceneManager : &defaultSceneManager_;
    startTcs_ = std::make_unique<TaskCompletionSource<StartGameResult>>();
    // Must be taken before the start runs. StartSingle, or a BeginShared that fails at once, calls
    // CompleteStart, which empties startTcs_; reading it afterwards would dereference null.
    auto task = startTcs_->Task();
    state_ = RunnerState::Starting;
    startRequestedAt_ = RealNow();
    if (mode_ == net::GameMode::Single)
        StartSingle();
    else
        BeginShared();
    return task;
}

// Builds a session of one without any link: the local player is index 0 and also the master, and
// the values a service would otherwise supply are set here.
void NetworkRunner::StartSingle() {
    // Set before any callback, so that game code called below finds IsRunning true and can spawn
    // objects.
    state_ = RunnerState::Running;
    local_ = PlayerRef::FromIndex(0);
    master_ = local_;
    players_ = {local_};
    idPrefix_ = 1;
    tick_ = 0;
    session_.valid_ = true;
    session_.name_ = args_.SessionName.empty() ? std::string("single-player") : args_.SessionName;
    session_.region_ = engine::AsciiLower(args_.CustomAppSettings.FixedRegion);
    session_.visible_ = false;
    session_.open_ = false;
    session_.playerCount_ = 1;
    session_.maxPlayers_ = 1;
    session_.properties_ = args_.SessionProperties;
    if (args_.OnGameStarted) {
        // An exception from the game's handler is logged and the start goes on.
        try {
            args_.OnGameStarted(this);
        } catch (const std::exception& e) {
            Debug::LogException(e, this);
        }
    }
    RaisePlayerJoined(local_);
    if (state_ != RunnerState::Running) return;
    // Only begins the load. The start task completes right after it, so its awaiter must not
    // assume that the scene is there; IsNetworkSceneLoaded tells.
    BeginSceneLoad();
    CompleteStart(StartGameResult{true, ShutdownReason::Ok, {}});
}

// Either fails at once through ShutdownNow, which also completes the start task with the reason,
// or sends the join request and returns with the state still Starting.
void NetworkRunner::BeginShared() {
    auto transport = args_.Transport ? args_.Transport : DefaultTransport();
    if (!transport) {
        Debug::LogError("NetworkRunner: no session service to connect to (no transport was given or set as default)", this);
        ShutdownNow(ShutdownReason::NoTransport, false, false);
        return;
    }
    connection_ = transport->Connect();
    if (!connection_ || !connection_->IsConnected()) {
        // Dropped first, so that the failure callbacks and ShutdownNow find no link to use.
        connection_.reset();
        ForEachCallback([&](INetworkRunnerCallbacks& c) {
            c.OnConnectFailed(this, NetAddress{"session-service"}, NetConnectFailedReason::ServerRefused);
        });
        if (auto* ev = Events()) ev->OnConnectFailed(this, NetAddress{"session-service"}, NetConnectFailedReason::ServerRefused);
        ShutdownNow(ShutdownReason::ConnectionRefused, false, false);
        return;
    }
    wire::JoinRequest join;
    join.appVersion = args_.CustomAppSettings.AppVersion;
    join.region = engine::AsciiLower(args_.CustomAppSettings.FixedRegion);
    join.sessionName = args_.SessionName;
    join.matchmakingMode = static_cast<std::uint8_t>(args_.MatchmakingMode);
    join.mayCreate = args_.EnableClientSessionCreation;
    join.createOnly = args_.CreateOnly;
    // The field is 16 bits wide, so the count is clamped before the cast: 70000 becomes 65535
    // instead of wrapping to 4464, and a negative or absent count becomes 0.
    join.playerCount = static_cast<std::uint16_t>(std::clamp(args_.PlayerCount.value_or(0), 0, 0xFFFF));
    join.open = args_.IsOpen;
    join.visible = args_.IsVisible;
    join.properties = args_.SessionProperties;
    // Fits 16 bits because StartGame admits only 1 to 1000.
    join.tickRate = static_cast<std::uint16_t>(tickRate_);
    connection_->Send(wire::EncodeJoin(join));
}

// Completes the start at most once. The source is moved out before its result is set, so a second
// call, even one made by code reacting to the result, finds startTcs_ null and returns.
void NetworkRunner::CompleteStart(StartGameResult result) {
    if (!startTcs_) return;
    auto tcs = std::move(startTcs_);
    tcs->TrySetResult(std::move(result));
}

// ---- shutdown ----

Task<> NetworkRunner::Shutdown(bool destroyGameObject, ShutdownReason reason, bool forceShutdownProcedure) {
    (void)forceShutdownProcedure; // every shutdown here runs the whole procedure at once
    // Repeated calls are allowed. Each gets a task of the same completion source, and a later call
    // can still ask for the object's destruction, which the first may have declined.
    if (state_ != RunnerState::Shutdown) {
        ShutdownNow(reason, destroyGameObject, false);
    } else if (destroyGameObject && gameObject() && IsAlive()) {
        engine::Object::Destroy(gameObject());
    }
    return shutdownTcs_.Task();
}

// The single path into the Shutdown state. fromService means that the service ended the session,
// so neither a last state nor a Leave message is sent back.
void NetworkRunner::ShutdownNow(ShutdownReason reason, bool destroyGameObject, bool fromService) {
    if (state_ == RunnerState::Shutdown) return;
    // Read now because state_ is overwritten below, and the start task still has to be failed if
    // the runner never got to Running.
    bool wasStarting = state_ == RunnerState::Starting;
    if (connection_) {
        if (!fromService && connection_->IsConnected()) {
            // What changed since the last state that went out, for the objects that stay.
            if (state_ == RunnerState::Running) FlushState();
            // Has to follow the last state and precede Disconnect, after which nothing more can go
            // out.
            connection_->Send(wire::Writer(wire::Msg::Leave).Take());
        }
        connection_->Disconnect();
        connection_.reset();
    }
    // Set before objects are detached and callbacks run, so a Shutdown call from inside them
    // returns early instead of running the procedure a second time.
    state_ = RunnerState::Shutdown;
    lastShutdownReason_ = reason;
    DetachAll();
    queuedSpawns_.clear();
    for (auto& q : regionQueries_) {
        // Awaiters of region queries get an OperationCanceledException; no later poll would find
        // these queries, since the list is cleared.
        if (q->connection) q->connection->Disconnect();
        q->tcs.TrySetException(std::make_exception_ptr(OperationCanceledException("The runner was shut down.")));
    }
    regionQueries_.clear();
    session_.valid_ = false;
    if (wasStarting) {
        // A start that did not succeed must not report Ok. Shutting down with Ok while Starting
        // therefore gives the starter OperationCanceled, while OnShutdown below still hears Ok.
        ShutdownReason failure = reason == ShutdownReason::Ok ? ShutdownReason::OperationCanceled : reason;
        CompleteStart(StartGameResult{false, failure, Format("The session could not be started: {0}", EnumName(failure))});
    }
    ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnShutdown(this, reason); });
    if (auto* ev = Events()) ev->OnShutdown(this, reason);
    shutdownTcs_.TrySetResult();
    // Last, because ForEachCallback and Events look up their receivers on this object.
    if (destroyGameObject && gameObject() && IsAlive()) engine::Object::Destroy(gameObject());
}

// ---- links ----

bool NetworkRunner::CanSend() const {
    // Stricter than the test in Send, which also lets messages through while the runner is still
    // Starting.
    return state_ == RunnerState::Running && mode_ == net::GameMode::Shared && connection_ && connection_->IsConnected();
}

void NetworkRunner::Send(std::vector<std::uint8_t> message) {
    // Without a connected link the message is dropped silently. Callers that need to know ask
    // CanSend first.
    if (connection_ && connection_->IsConnected()) connection_->Send(std::move(message));
}

void NetworkRunner::FlushLink() {
    if (connection_ && connection_->IsConnected()) connection_->Flush();
}

bool NetworkRunner::HasActiveConnection() const {
    if (!IsRunning()) return false;
    return mode_ == net::GameMode::Single || (connection_ && connection_->IsConnected());
}

TransportStats NetworkRunner::ConnectionStats() const { return connection_ ? connection_->Stats() : TransportStats{}; }

bool NetworkRunner::IsSharedModeMasterClient() const {
    return IsRunning() && mode_ == net::GameMode::Shared && local_ == master_ && local_.IsRealPlayer();
}

// ---- regions ----

Task<std::vector<RegionInfo>> NetworkRunner::GetAvailableRegions(std::shared_ptr<INetTransport> transport) {
    if (!transport) transport = DefaultTransport();
    if (!transport)
        return Task<>::FromException<std::vector<RegionInfo>>(
            std::make_exception_ptr(InvalidOperationException("No session service to ask for regions.")));
    auto query = std::make_unique<RegionQuery>();
    query->connection = transport->Connect();
    if (!query->connection || !query->connection->IsConnected())
        return Task<>::FromException<std::vector<RegionInfo>>(
            std::make_exception_ptr(InvalidOperationException("The session service cannot be reached.")));
    query->connection->Send(wire::Writer(wire::Msg::RegionsRequest).Take());
    query->startedAt = RealNow();
    // Taken before the query is moved into the list, which leaves the local pointer null.
    auto task = query->tcs.Task();
    regionQueries_.push_back(std::move(query));
    return task;
}

// Ends each query in one of three ways: an answer, a closed link or a timeout. The order matters:
// waiting messages are read first, so an answer that arrived just before the link closed or the
// time ran out still counts.
void NetworkRunner::PollRegionQueries() {
    for (size_t i = 0; i < regionQueries_.size();) {
        auto& q = *regionQueries_[i];
        bool done = false;
        std::vector<std::uint8_t> bytes;
        while (!done && q.connection->Receive(bytes)) {
            try {
                wire::Reader r(bytes);
                // Messages of other kinds are skipped and the loop reads the next one.
                if (r.Type() != wire::Msg::Regions) continue;
                std::vector<RegionInfo> regions;
                // The body is a 16-bit count, then that many pairs of code and 32-bit ping, then a
                // failure flag. Since the flag comes last, the list is read through even when the
                // fetch failed.
                std::uint16_t n = r.U16();
                for (std::uint16_t k = 0; k < n; ++k) {
                    RegionInfo info;
                    info.RegionCode = r.Str();
                    info.RegionPing = r.I32();
                    regions.push_back(std::move(info));
                }
                bool failed = r.Bool();
                r.End();
                if (failed)
                    q.tcs.TrySetException(
                        std::make_exception_ptr(InvalidOperationException("The region list could not be fetched.")));
                else
                    q.tcs.TrySetResult(std::move(regions));
            } catch (const std::exception& e) {
                // A malformed answer faults the query at once instead of leaving it to time out.
                q.tcs.TrySetException(std::make_exception_ptr(
                    InvalidOperationException(std::string("The region list could not be read: ") + e.what())));
            }
            done = true;
        }
        if (!done && !q.connection->IsConnected()) {
            q.tcs.TrySetException(std::make_exception_ptr(InvalidOperationException("The session service closed the link.")));
            done = true;
        }
        if (!done && RealNow() - q.startedAt > kStartTimeout) {
            q.tcs.TrySetException(std::make_exception_ptr(TimeoutException("The session service did not answer.")));
            done = true;
        }
        if (done) {
            q.connection->Disconnect();
            // The next query moves into slot i, so i advances only when nothing was erased.
            regionQueries_.erase(regionQueries_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// ---- session information ----

void NetworkRunner::SetSessionFlags(std::optional<bool> visible, std::optional<bool> open) {
    if (!IsRunning()) {
        Debug::LogWarning("SessionInfo: the runner is not in a session", this);
        return;
    }
    if (mode_ == net::GameMode::Single) {
        if (visible) session_.visible_ = *visible;
        if (open) session_.open_ = *open;
        return;
    }
    if (local_ != master_) {
        Debug::LogWarning("SessionInfo: only the master client changes the session's visibility and openness", this);
        return;
    }
    if (visible) session_.visible_ = *visible;
    if (open) session_.open_ = *open;
    wire::Writer w(wire::Msg::SetSessionFlags);
    // The mask tells which flags were given: 1 for visible, 2 for open. Setting only open to false
    // sends 2, false, false; without the mask, the visible flag's false could not be told from a
    // real change.
    w.U8(static_cast<std::uint8_t>((visible ? 1 : 0) | (open ? 2 : 0)));
    w.Bool(visible.value_or(false));
    w.Bool(open.value_or(false));
    Send(w.Take());
}

void NetworkRunner::SetSessionProperties(const SessionProperties& properties) {
    if (!IsRunning()) {
        Debug::LogWarning("SessionInfo: the runner is not in a session", this);
        return;
    }
    if (mode_ == net::GameMode::Shared && local_ != master_) {
        Debug::LogWarning("SessionInfo: only the master client changes the session's properties", this);
        return;
    }
    // Merges: given keys are added or overwritten, and the others keep their values. No key is
    // removed this way.
    for (const auto& [k, v] : properties) session_.properties_[k] = v;
    if (mode_ == net::GameMode::Single) return;
    wire::Writer w(wire::Msg::SetSessionProperties);
    try {
        w.Properties(properties);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("SessionInfo: the properties cannot be sent: ") + e.what(), this);
        return;
    }
    Send(w.Take());
}

// ---- players ----

bool NetworkRunner::IsPlayerValid(PlayerRef player) const {
    return player.IsRealPlayer() && std::find(players_.begin(), players_.end(), player) != players_.end();
}

void NetworkRunner::SetMasterClient(PlayerRef player) {
    if (!IsRunning()) return;
    if (mode_ == net::GameMode::Single) return;
    if (local_ != master_) {
        Debug::LogWarning(Format("SetMasterClient({0}): only the master client can hand its role on", player.ToString()), this);
        return;
    }
    if (!IsPlayerValid(player)) {
        Debug::LogWarning(Format("SetMasterClient({0}): the player is not in the session", player.ToString()), this);
        return;
    }
    // Handing the role to its present holder sends nothing. Otherwise this only sends a request,
    // and master_ keeps its value here.
    if (player == master_) return;
    wire::Writer w(wire::Msg::SetMasterClient);
    w.Player(player);
    Send(w.Take());
}

// A null object clears the player's entry. Single-player mode accepts any player, shared mode only
// the local one.
void NetworkRunner::SetPlayerObject(PlayerRef player, NetworkObject* object) {
    if (!IsRunning()) return;
    if (player != local_ && mode_ == net::GameMode::Shared) {
        Debug::LogWarning(Format("SetPlayerObject({0}): in shared mode a peer sets only its own player's object", player.ToString()),
                          this);
        return;
    }
    if (object && (!object->IsValid() || object->runner_ != this)) {
        Debug::LogWarning("SetPlayerObject: the object is not spawned by this runner", this);
        return;
    }
    if (object)
        playerObjects_[player] = object->Id();
    else
        playerObjects_.erase(player);
    if (CanSend()) {
        wire::Writer w(wire::Msg::SetPlayerObject);
        // The message carries no player, as a shared-mode peer can only set its own. A default
        // NetworkId stands for a cleared object.
        w.Id(object ? object->Id() : NetworkId());
        Send(w.Take());
    }
}

NetworkObject* NetworkRunner::GetPlayerObject(PlayerRef player) const {
    // The map holds ids, not pointers, so the object is looked up afresh on each call.
    auto it = playerObjects_.find(player);
    return it == playerObjects_.end() ? nullptr : FindObject(it->second);
}

bool NetworkRunner::TryGetPlayerObject(PlayerRef player, NetworkObject*& object) const {
    object = GetPlayerObject(player);
    return object != nullptr;
}

void NetworkRunner::GetInterpolationData(int& fromTick, int& toTick, float& alpha) const {
    // At tick 57 the pair is 56 and 57; at tick 0 both are 0, so fromTick does not go negative.
    fromTick = tick_ > 0 ? tick_ - 1 : 0;
    toTick = tick_;
    alpha = alpha_;
}

// ---- callbacks ----

void NetworkRunner::AddCallbacks(INetworkRunnerCallbacks* callbacks) {
    if (!callbacks) return;
    // Adding a receiver twice keeps one entry, so it hears each event once.
    for (auto& e : callbacks_)
        if (e.callbacks == callbacks) return;
    CallbackEntry entry{callbacks, {}, false};
    // For an engine object a Ref is kept too, by which ForEachCallback notices its destruction.
    // Any other receiver is a bare pointer and must be removed before it dies.
    if (auto* obj = dynamic_cast<engine::Object*>(callbacks)) {
        entry.object = obj;
        entry.isObject = true;
    }
    callbacks_.push_back(std::move(entry));
}

void NetworkRunner::RemoveCallbacks(INetworkRunnerCallbacks* callbacks) {
    std::erase_if(callbacks_, [&](const CallbackEntry& e) { return e.callbacks == callbacks; });
}

NetworkEvents* NetworkRunner::Events() const {
    if (!gameObject() || !IsAlive()) return nullptr;
    return gameObject()->GetComponent<NetworkEvents>();
}

// Calls f on the registered receivers, then on components of the runner's object, which need no
// registration. The targets are gathered first, so a callback may add or remove receivers during
// the loop; one added then waits for the next event.
void NetworkRunner::ForEachCallback(const std::function<void(INetworkRunnerCallbacks&)>& f) {
    std::vector<INetworkRunnerCallbacks*> targets;
    for (auto& e : callbacks_)
        if (!e.isObject || e.object.IsAlive()) targets.push_back(e.callbacks);
    if (gameObject() && IsAlive())
        for (auto* c : gameObject()->GetComponents<INetworkRunnerCallbacks>())
            if (std::find(targets.begin(), targets.end(), c) == targets.end()) targets.push_back(c);
    for (auto* c : targets) {
        // A receiver removed by an earlier one is skipped.
        bool registered = std::any_of(callbacks_.begin(), callbacks_.end(), [&](auto& e) { return e.callbacks == c; });
        bool onObject = false;
        // A receiver that is not registered may have been found as a component, so the object is
        // asked again whether it still has it.
        if (!registered && gameObject() && IsAlive())
            for (auto* oc : gameObject()->GetComponents<INetworkRunnerCallbacks>()) onObject |= oc == c;
        if (!registered && !onObject) continue;
        // Caught per receiver, so one that throws does not keep the event from the rest.
        try {
            f(*c);
        } catch (const std::exception& e) {
            Debug::LogException(e, this);
        }
    }
}

template <class I>
std::vector<I*> NetworkRunner::Implementers(bool includeRunnerObject) const {
    std::vector<I*> out;
    // Network behaviours are left out of this pass because the loop below finds those of spawned
    // objects. Taking them here as well would call a spawned one twice.
    if (includeRunnerObject && gameObject() && IsAlive())
        for (auto* c : gameObject()->GetComponents<Component>())
            if (auto* i = dynamic_cast<I*>(c); i && !dynamic_cast<NetworkBehaviour*>(c)) out.push_back(i);
    for (NetworkId id : order_) {
        NetworkObject* obj = Live(id.Raw);
        if (!obj) continue;
        for (auto& ref : obj->behaviours_)
            if (NetworkBehaviour* b = ref.Get())
                if (auto* i = dynamic_cast<I*>(b)) out.push_back(i);
    }
    return out;
}

void NetworkRunner::RaisePlayerJoined(PlayerRef player) {
    ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnPlayerJoined(this, player); });
    if (auto* ev = Events()) ev->PlayerJoined(this, player);
    // Gathered only now, after the callbacks ran, so an object spawned in OnPlayerJoined, such as
    // the new player's avatar, hears of the join as well.
    for (auto* i : Implementers<IPlayerJoined>(true)) {
        try {
            i->PlayerJoined(player);
        } catch (const std::exception& e) {
            Debug::LogException(e, this);
        }
    }
}

void NetworkRunner::RaisePlayerLeft(PlayerRef player) {
    ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnPlayerLeft(this, player); });
    if (auto* ev = Events()) ev->PlayerLeft(this, player);
    // As with joining, the list reflects what the callbacks did: behaviours of objects they
    // despawned are no longer in it.
    for (auto* i : Implementers<IPlayerLeft>(true)) {
        try {
            i->PlayerLeft(player);
        } catch (const std::exception& e) {
            Debug::LogException(e, this);
        }
    }
}

} // namespace engine::net
