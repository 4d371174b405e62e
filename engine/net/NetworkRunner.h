#pragma once
// The networking engine of one peer: a component whose object is cloned from a runner
// template per session attempt. StartGame joins (or creates) a session on the session
// service in shared mode, or runs alone in single-player mode. Each frame, in the world's
// network step, the runner receives the service's messages, runs the ticks that are due
// (FixedUpdateNetwork on the objects this peer holds state or input authority of) and sends
// the state of its objects; in the render step it raises change hooks and Render on every
// spawned object. Everything runs on the world's main thread.
#include "engine/core/Behaviour.h"
#include "engine/math/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/async/Task.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkEvents.h"
#include "engine/net/NetworkId.h"
#include "engine/net/NetworkInput.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkPrefabTable.h"
#include "engine/net/NetworkRunnerCallbacks.h"
#include "engine/net/NetworkSpawnOp.h"
#include "engine/net/PlayerRef.h"
#include "engine/net/Rpc.h"
#include "engine/net/SessionInfo.h"
#include "engine/net/ShutdownReason.h"
#include "engine/net/SimulationInterfaces.h"
#include "engine/net/StartGameArgs.h"
#include "engine/net/Transport.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine::net {

namespace detail {
class RpcBase;
}
// The wire protocol stays inside the runner's sources (RunnerWire.h); a channel's user
// names its message kind from engine/net/Protocol.h.
namespace wire {
enum class Msg : std::uint8_t;
class Reader;
struct ObjectRecord;
struct StateEntry;
} // namespace wire

class WirePrecision;

class NetworkRunner : public Behaviour {
    ENGINE_COMPONENT(NetworkRunner)

public:
    using OnBeforeSpawned = std::function<void(NetworkRunner*, NetworkObject*)>;

    NetworkRunner();
    ~NetworkRunner() override;

    // ---- Session ----
    // Joins or creates the session; completes once joined (Ok) or refused (with the reason;
    // the runner has then shut down and its object is destroyed: the next attempt uses a new
    // runner). A session that ends later (the service removes this peer, the link is lost)
    // shuts the runner down with the reason but leaves its object to the game.
    engine::Task<StartGameResult> StartGame(StartGameArgs args);
    // Leaves the session: every object is despawned locally, the callbacks hear OnShutdown,
    // and the runner's object is destroyed when asked.
    engine::Task<> Shutdown(bool destroyGameObject = true, ShutdownReason reason = ShutdownReason::Ok,
                            bool forceShutdownProcedure = false);
    // The session service's regions with their pings; faults when the service cannot be
    // reached or does not answer within 10 s.
    engine::Task<std::vector<RegionInfo>> GetAvailableRegions(std::shared_ptr<INetTransport> transport = nullptr);

    bool IsStarting() const { return state_ == RunnerState::Starting; }
    bool IsRunning() const { return state_ == RunnerState::Running; }
    bool IsShutdown() const { return state_ == RunnerState::Shutdown; }
    net::GameMode GameMode() const { return mode_; }
    bool IsSinglePlayer() const { return IsRunning() && mode_ == net::GameMode::Single; }
    // Shared mode, and this peer is the session's master client.
    bool IsSharedModeMasterClient() const;
    // Single-player peers act as the server of their session; shared-mode peers are clients.
    bool IsServer() const { return IsSinglePlayer(); }
    bool IsClient() const { return IsRunning() && mode_ == net::GameMode::Shared; }
    // Running with a link to the session service (or alone in single-player mode).
    bool HasActiveConnection() const;
    // The session of this runner; its setters act through the service.
    net::SessionInfo& SessionInfo() { return session_; }
    const net::SessionInfo& SessionInfo() const { return session_; }
    std::optional<ShutdownReason> LastShutdownReason() const { return lastShutdownReason_; }

    // ---- Players ----
    PlayerRef LocalPlayer() const { return local_; }
    // In the session's order (the order of joining).
    const std::vector<PlayerRef>& ActivePlayers() const { return players_; }
    bool IsPlayerValid(PlayerRef player) const;
    PlayerRef MasterClient() const { return master_; }
    // Makes `player` the master client; the master-client objects follow. Only the current
    // master client may hand the role on.
    void SetMasterClient(PlayerRef player);
    // A player's own object; in shared mode each peer sets its own player's.
    void SetPlayerObject(PlayerRef player, NetworkObject* object);
    NetworkObject* GetPlayerObject(PlayerRef player) const;
    bool TryGetPlayerObject(PlayerRef player, NetworkObject*& object) const;

    // ---- Time ----
    // The tick being simulated, or the last one simulated.
    int Tick() const { return tick_; }
    int LatestServerTick() const { return tick_; }
    int TickRate() const { return tickRate_; }
    float DeltaTime() const { return 1.0f / static_cast<float>(tickRate_); }
    float SimulationTime() const { return static_cast<float>(tick_) * DeltaTime(); }
    // Shared mode never resimulates: every tick runs forward once.
    bool IsForward() const { return true; }
    bool IsResimulation() const { return false; }
    bool IsFirstTick() const { return firstTickOfBatch_; }
    bool IsLastTick() const { return lastTickOfBatch_; }
    // The time the render step shows: the last tick plus the fraction of the next.
    float LocalRenderTime() const { return (static_cast<float>(tick_) + LocalAlpha()) * DeltaTime(); }
    float LocalAlpha() const { return alpha_; }
    void GetInterpolationData(int& fromTick, int& toTick, float& alpha) const;

    // ---- Objects ----
    // Spawns at once; this peer holds the new object's state authority. Null when the prefab
    // cannot be made or the runner is not running.
    NetworkObject* Spawn(NetworkPrefabId prefab, Vector3 position = {}, Quaternion rotation = Quaternion::identity,
                         PlayerRef inputAuthority = PlayerRef::None(), OnBeforeSpawned onBeforeSpawned = {});
    NetworkObject* Spawn(const std::string& prefabName, Vector3 position = {}, Quaternion rotation = Quaternion::identity,
                         PlayerRef inputAuthority = PlayerRef::None(), OnBeforeSpawned onBeforeSpawned = {});
    // Spawns a copy of a content prefab template (registered with RegisterContentPrefab).
    NetworkObject* Spawn(const NetworkObject* prefab, Vector3 position = {}, Quaternion rotation = Quaternion::identity,
                         PlayerRef inputAuthority = PlayerRef::None(), OnBeforeSpawned onBeforeSpawned = {});
    // Spawns at the next network step.
    NetworkSpawnOp SpawnAsync(NetworkPrefabId prefab, Vector3 position = {}, Quaternion rotation = Quaternion::identity,
                              PlayerRef inputAuthority = PlayerRef::None(), OnBeforeSpawned onBeforeSpawned = {});
    NetworkSpawnOp SpawnAsync(const NetworkObject* prefab, Vector3 position = {}, Quaternion rotation = Quaternion::identity,
                              PlayerRef inputAuthority = PlayerRef::None(), OnBeforeSpawned onBeforeSpawned = {});
    // The id under which a content prefab template is registered (none when it is not).
    static NetworkPrefabId PrefabIdOf(const NetworkObject* prefab);
    // Only the state authority despawns (elsewhere: a warning and nothing).
    void Despawn(NetworkObject* object);
    NetworkObject* FindObject(NetworkId id) const;
    bool TryFindObject(NetworkId id, NetworkObject*& object) const;
    NetworkBehaviour* FindBehaviour(NetworkBehaviourId id) const;
    template <class T>
    T* TryFindBehaviour(NetworkBehaviourId id) const {
        return dynamic_cast<T*>(FindBehaviour(id));
    }
    // In spawn order.
    std::vector<NetworkObject*> GetAllNetworkObjects() const;
    // The scene loaded with the session (invalid before it is loaded).
    Scene NetworkScene() const { return networkScene_; }
    bool IsNetworkSceneLoaded() const { return sceneLoaded_; }

    // ---- Input ----
    // The player's input of the current tick: this peer's own input only (shared mode
    // keeps input with its input authority).
    template <NetworkValue T>
    bool TryGetInputForPlayer(PlayerRef player, T& input) const {
        return player == local_ && hasInput_ && input_.TryGet(input);
    }

    // ---- Callbacks ----
    // Receivers that are engine objects are skipped once destroyed.
    void AddCallbacks(INetworkRunnerCallbacks* callbacks);
    void RemoveCallbacks(INetworkRunnerCallbacks* callbacks);

    // The runners of the current world, and the first running one (or null).
    static std::vector<NetworkRunner*> Instances();
    static NetworkRunner* Default();

    TransportStats ConnectionStats() const;

    // RPC bodies this peer ran (its own calls included), and calls it refused before the
    // body, whether received or its own.
    struct RpcCounts {
        std::uint64_t run = 0;
        std::uint64_t refused = 0;
    };
    RpcCounts RpcStats() const { return rpcCounts_; }

    // ---- Other channels (voice) ----
    // A message of a kind the runner does not read itself goes to the handler set for its
    // kind (whole, type byte included); an empty handler removes it.
    using MessageHandler = std::function<void(std::span<const std::uint8_t>)>;
    void SetMessageHandler(wire::Msg type, MessageHandler handler);
    // Queues a message for the service while running in shared mode; false otherwise.
    bool SendChannelMessage(std::vector<std::uint8_t> message);

    // The world's network system calls these each frame.
    void NetworkStep();
    void RenderStep();
    // Sends what the frame queued on the link, together.
    void FlushLink();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    enum class RunnerState { Idle, Starting, Running, Shutdown };
    friend class NetworkBehaviour;
    friend class NetworkObject;
    friend class detail::RpcBase;
    friend class net::SessionInfo;

    struct CallbackEntry {
        INetworkRunnerCallbacks* callbacks;
        Ref<engine::Object> object; // set when the receiver is an engine object
        bool isObject = false;
    };
    struct QueuedSpawn {
        NetworkPrefabId prefab;
        Vector3 position;
        Quaternion rotation;
        PlayerRef inputAuthority;
        OnBeforeSpawned onBeforeSpawned;
        NetworkSpawnOp op;
    };
    struct RegionQuery;
    struct WireState;   // RunnerWire.h
    struct PendingJoin; // RunnerWire.h

    // Session (NetworkRunner.cpp)
    void BeginShared();
    void StartSingle();
    void CompleteStart(StartGameResult result);
    void ShutdownNow(ShutdownReason reason, bool destroyGameObject, bool fromService);
    void Send(std::vector<std::uint8_t> message);
    bool CanSend() const;
    void SetSessionFlags(std::optional<bool> visible, std::optional<bool> open);
    void SetSessionProperties(const SessionProperties& properties);
    void PollRegionQueries();
    void ForEachCallback(const std::function<void(INetworkRunnerCallbacks&)>& f);
    NetworkEvents* Events() const;
    // Components on the runner's object and spawned behaviours implementing an interface.
    template <class I>
    std::vector<I*> Implementers(bool includeRunnerObject) const;
    void RaisePlayerJoined(PlayerRef player);
    void RaisePlayerLeft(PlayerRef player);

    // Messages (RunnerMessages.cpp)
    void ReceiveMessages();
    void HandleMessage(const std::vector<std::uint8_t>& bytes);
    void OnJoined(wire::Reader& r);
    void OnJoinObjects(wire::Reader& r);
    // Enters the session once the join's objects all arrived.
    void CompleteJoin(PendingJoin& join);
    void OnJoinRefused(wire::Reader& r);
    void OnPlayerJoinedMsg(wire::Reader& r);
    void OnPlayerLeftMsg(wire::Reader& r);
    void OnMasterChanged(wire::Reader& r);
    void OnSessionUpdate(wire::Reader& r);
    void OnSpawned(wire::Reader& r);
    void OnSceneObjects(wire::Reader& r);
    void OnDespawned(wire::Reader& r);
    void OnStateRelay(wire::Reader& r);
    void OnAuthority(wire::Reader& r);
    void OnAuthorityRefused(wire::Reader& r);
    void OnInputAuthority(wire::Reader& r);
    void OnRpcRelay(wire::Reader& r);
    void OnPlayerObject(wire::Reader& r);
    void OnDisconnect(wire::Reader& r);

    // Objects (RunnerObjects.cpp)
    NetworkObject* Live(std::uint32_t id) const;
    NetworkId NextDynamicId();
    // Lays the object out and makes it valid with the given or the authored state.
    bool Attach(NetworkObject& object, NetworkId id, NetworkPrefabId prefab, bool scene, PlayerRef stateAuthority,
                PlayerRef inputAuthority, const std::vector<std::uint32_t>* words);
    void RaiseSpawned(NetworkObject& object);
    NetworkObject* SpawnNow(NetworkPrefabId prefab, Vector3 position, Quaternion rotation, PlayerRef inputAuthority,
                            const OnBeforeSpawned& onBeforeSpawned, NetworkSpawnStatus* failure);
    NetworkObject* SpawnFromRecord(const wire::ObjectRecord& record);
    // `release` destroys the instance; a scene object is destroyed too when the session
    // despawned it, but not when the runner merely lets go of it at shutdown.
    void DespawnLocal(NetworkObject& object, bool hasState, bool release = true);
    void DetachAll();
    void ObjectDestroyed(NetworkObject& object);
    void RequestAuthority(NetworkObject& object);
    void ReleaseAuthority(NetworkObject& object);
    void AssignInputAuthority(NetworkObject& object, PlayerRef player);
    void SetStateAuthority(NetworkObject& object, PlayerRef player);
    void SetInputAuthorityLocal(NetworkObject& object, PlayerRef player);
    // State (RunnerState.cpp)
    void ApplyState(NetworkObject& object, const wire::StateEntry& entry);
    void FlushState();
    void SendStateAck();
    // The object's words as they travel (each property at its precision), and back from
    // its shadow (the image last received) into its words for [begin, end).
    static void EncodeImage(const NetworkObject& object, std::vector<std::uint32_t>& image);
    static void DecodeImage(NetworkObject& object, size_t begin, size_t end);
    // fn(precision, first word, words) for each property of the object that is quantised.
    static void ForEachQuantised(const NetworkObject& object,
                                 const std::function<void(const WirePrecision&, size_t, size_t)>& fn);
    void BeginSceneLoad();
    void PollSceneLoad();
    void RegisterSceneObjects();
    void AttachPendingSceneObjects();
    static std::uint8_t FlagsOf(const NetworkObject& object);
    static void ApplyFlags(NetworkObject& object, std::uint8_t flags);

    // Simulation (RunnerSimulation.cpp)
    void RunTicks();
    void RunSpawnQueue();
    void CollectInput();
    void RouteRpc(const detail::RpcBase& rpc, PlayerRef target, std::vector<std::uint32_t> payload);
    void InvokeRpc(const detail::RpcBase& rpc, const std::uint32_t* words, size_t count, const RpcInfo& info);
    std::uint8_t RolesOf(const NetworkObject& object, PlayerRef player) const;
    // Why a call of `rpc` on `object` from `sender` with a payload of the right size is
    // refused (empty when it is admitted).
    std::string RpcRefusal(const detail::RpcBase& rpc, const NetworkObject& object, PlayerRef sender,
                           const std::uint32_t* words) const;
    static std::string NotASender(const RpcSources& from);
    const NetworkInput* InputFor(const NetworkBehaviour& behaviour) const;

    RunnerState state_ = RunnerState::Idle;
    net::GameMode mode_ = net::GameMode::Shared;
    StartGameArgs args_;
    std::shared_ptr<INetConnection> connection_;
    std::unique_ptr<engine::TaskCompletionSource<StartGameResult>> startTcs_;
    engine::TaskCompletionSource<> shutdownTcs_;
    double startRequestedAt_ = 0;
    std::optional<ShutdownReason> lastShutdownReason_;
    std::vector<std::unique_ptr<RegionQuery>> regionQueries_;
    bool destroyOnShutdown_ = false;

    net::SessionInfo session_;
    PlayerRef local_;
    PlayerRef master_;
    std::vector<PlayerRef> players_;
    std::unordered_map<PlayerRef, NetworkId> playerObjects_;
    std::uint32_t idPrefix_ = 0;
    std::uint32_t nextLocalId_ = 1;

    int tick_ = 0;
    int tickRate_ = 60;
    double accumulator_ = 0;
    float alpha_ = 0;
    bool firstTickOfBatch_ = false;
    bool lastTickOfBatch_ = false;
    bool inTicks_ = false;

    std::unordered_map<std::uint32_t, Ref<NetworkObject>> objects_;
    RpcCounts rpcCounts_;
    std::vector<NetworkId> order_;
    // Rises with every change to order_; the render step keeps its handles until it moves.
    std::uint64_t orderChanges_ = 0;
    std::uint64_t renderListAt_ = ~std::uint64_t(0);
    std::vector<Ref<NetworkObject>> renderList_;
    std::unordered_set<std::uint32_t> forgotten_;
    std::vector<QueuedSpawn> queuedSpawns_;

    INetworkSceneManager* sceneManager_ = nullptr;
    INetworkObjectProvider* provider_ = nullptr;
    NetworkSceneManagerDefault defaultSceneManager_;
    NetworkObjectProviderDefault defaultProvider_;
    std::shared_ptr<AsyncOperation> sceneLoad_;
    Scene networkScene_;
    bool sceneLoaded_ = false;
    bool sceneObjectsKnown_ = false;
    bool sceneObjectsAttached_ = false;
    std::unique_ptr<WireState> wire_;
    std::vector<Ref<NetworkObject>> sceneCandidates_;

    NetworkInput input_;
    bool hasInput_ = false;

    std::vector<CallbackEntry> callbacks_;
    std::map<wire::Msg, MessageHandler> messageHandlers_;
};

} // namespace engine::net
