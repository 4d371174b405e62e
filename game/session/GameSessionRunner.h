/*
 * Declares a component that is a singleton and the network runner's callback listener at once, so
 * requests, progress and runner events meet in one object. Static requests hand over a shared
 * completion signal, and private routines carry the start and the end across suspensions. The two
 * coroutine handles double as the record of what is in progress, while the runner reference and
 * room code are state that both sides share.
 */
#pragma once
// This client's connection to a networked session: the one place that makes the network
// runner, starts a shared-mode session for up to eight players (single-player for offline
// missions), waits for the mission's map scene and the local avatar, and ends the session.
// It reports the runner's events to telemetry. Entry points are static and act on the
// current instance; they do nothing without one.
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/async/Task.h"
#include "engine/net/NetworkRunnerCallbacks.h"
#include "engine/net/StartGameArgs.h"
#include "game/session/MissionSettings.h"
#include "game/utilities/Singleton.h"

#include <memory>
#include <optional>
#include <string>

namespace engine::net {
// A forward declaration is enough, because this header names the runner only through pointers and
// Ref.
class NetworkRunner;
}

namespace Orvane {

// Holds no state and takes the runner as an argument, so it can be asked about a given runner,
// unlike GameSessionRunner::IsMasterClient(), which takes none.
struct NetworkRunnerExts {
    // The shared-mode master client, or a single-player session.
    static bool IsMasterClient(const engine::net::NetworkRunner* runner);
};

// Each callback gets the runner that raised it as its first argument, so a handler can tell that
// runner from the one held in the member.
class GameSessionRunner : public Utils::Singleton<GameSessionRunner>, public engine::net::INetworkRunnerCallbacks {
    ENGINE_COMPONENT(GameSessionRunner)

public:
    using CompletionSignal = std::shared_ptr<engine::TaskCompletionSource<bool>>;

    static constexpr int MAX_PLAYER_COUNT = 8;
    static constexpr float kMapLoadTimeoutSeconds = 120;
    static constexpr float kSpawnTimeoutSeconds = 10;
    static constexpr int kRegionFetchTries = 10;

    engine::Ref<Session::MissionSettingsSO> InitialMissionSettings;
    bool DebugStart = false;
    bool DebugRunOnline = false;
    bool DebugFastStart = false;
    bool DebugFastFail = false;
    bool DebugFastWin = false;
    engine::Ref<Session::MissionSettingsSO> missionSettingTutorial;
    engine::Ref<Session::MissionSettingsSO> missionSettingMoon;

    // A constant answer to the Singleton base: persistence here depends on no field or setting.
    bool IsPersistentSingleton() const override { return false; }

    // The signal is a shared pointer, so the caller and the work it started can hold the same one,
    // and either may drop its copy first.
    static void StartSession(bool startAsHost, bool creationAllowed, const std::string& roomCode, float retryTimeout,
                             Session::MissionSettingsSO* missionSettings, CompletionSignal finishedLoadingTcs, bool isPublicGame);
    static void QuickMatch(float retryTimeout, Session::MissionSettingsSO* missionSettings, CompletionSignal finishedLoadingTcs);
    static void EndSession(CompletionSignal finishedUnloadingTcs, bool forceRunnerShutdown);
    static void SetSessionVisibility(bool publicSession);
    static bool IsMasterClient();
    static std::string GetNormalizedAppVersion(const std::string& version);
    static engine::net::AppSettings buildCustomAppSetting(const std::string& region, const std::string& appVersion,
                                                          const std::string& customAppID);

    // The live runner, or null.
    engine::net::NetworkRunner* Runner() const { return runner.Get(); }
    // Read from the coroutine handle instead of a separate flag, so no exit path of the routine
    // has to remember to reset anything.
    bool IsStarting() const { return startSessionCoroutine.IsRunning(); }
    bool IsEnding() const { return endSessionCoroutine.IsRunning(); }
    // The room code the running or last start used.
    const std::string& RoomCodeInUse() const { return roomCodeInUse_; }

    void Reflect(engine::FieldVisitor& v) override;

    // Runner callbacks.
    void OnConnectedToServer(engine::net::NetworkRunner* r) override;
    void OnConnectFailed(engine::net::NetworkRunner* r, engine::net::NetAddress address,
                         engine::net::NetConnectFailedReason reason) override;
    // The span is a view that owns nothing; bytes that must outlast their source have to be
    // copied.
    void OnConnectRequest(engine::net::NetworkRunner* r, engine::net::NetworkRunnerConnectRequest& request,
                          std::span<const std::uint8_t> token) override;
    void OnCustomAuthenticationResponse(engine::net::NetworkRunner* r,
                                        const std::map<std::string, std::string>& data) override;
    void OnDisconnectedFromServer(engine::net::NetworkRunner* r, engine::net::NetDisconnectReason reason) override;
    void OnHostMigration(engine::net::NetworkRunner* r, engine::net::HostMigrationToken token) override;
    void OnPlayerJoined(engine::net::NetworkRunner* r, engine::net::PlayerRef player) override;
    void OnPlayerLeft(engine::net::NetworkRunner* r, engine::net::PlayerRef player) override;
    void OnReliableDataReceived(engine::net::NetworkRunner* r, engine::net::PlayerRef player, engine::net::ReliableKey key,
                                std::span<const std::uint8_t> data) override;
    void OnSceneLoadDone(engine::net::NetworkRunner* r) override;
    void OnSceneLoadStart(engine::net::NetworkRunner* r) override;
    void OnShutdown(engine::net::NetworkRunner* r, engine::net::ShutdownReason reason) override;

protected:
    void Start() override;
    void OnOnDestroy() override;

private:
    // The room code is taken by value because a coroutine can outlive its caller's string; a
    // reference could dangle after the first suspension.
    engine::Routine CoStartSession(bool startAsHost, bool creationAllowed, std::string roomCode, float retryTimeout,
                                   CompletionSignal finishedLoadingTcs, bool isPublicGame, bool debugStart);
    // The runner to end is a parameter of its own, so the routine stays with that runner even if
    // the member is cleared or replaced while it is suspended.
    engine::Routine CoEndSession(engine::Ref<engine::net::NetworkRunner> ending, CompletionSignal finishedUnloadingTcs,
                                 bool forceRunnerShutdown);
    void InstantiateRunner();
    void ClearRunner();
    void RestoreCachedActiveScene();
    void FailStart(CompletionSignal finishedLoadingTcs, const std::string& popupBody);
    void SendCallbackEvent(engine::net::NetworkRunner* r, const std::string& type, const std::string& context);
    // Adds debugStart to the inputs of the public StartSession. The mission goes no further as an
    // argument: CoStartSession has no parameter for it.
    void StartSessionNow(bool startAsHost, bool creationAllowed, const std::string& roomCode, float retryTimeout,
                         Session::MissionSettingsSO* missionSettings, CompletionSignal finishedLoadingTcs, bool isPublicGame,
                         bool debugStart);

    engine::Ref<engine::net::NetworkRunner> runner;
    // Start and end have separate handles, so each can be queried without regard to the other.
    engine::Coroutine startSessionCoroutine;
    // Shared ownership lets a pending operation with its own copy keep the source alive after this
    // member is replaced. Null until one is assigned.
    std::shared_ptr<engine::CancellationTokenSource> regionFetchCancellationToken;
    engine::Coroutine endSessionCoroutine;
    // An empty optional means that no path is held, which an empty string could not tell apart
    // from a blank path.
    std::optional<std::string> cachedActiveScenePath;
    std::string roomCodeInUse_;
};

} // namespace Orvane
