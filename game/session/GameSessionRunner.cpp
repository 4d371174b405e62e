/*
 * Starts, joins and ends network sessions, with one runner object per session and one coroutine
 * for each direction. A start first ends whatever session is there, then CoStartSession waits for
 * that ending, picks a region, tries StartGame until it succeeds or the retry time is up, and
 * waits for the map scene and the local player object. Failures on the way go through FailStart,
 * which ends the session and returns to the menu, except a spawn timeout that finds a GameManager
 * to leave through. The coroutine handles, the runner reference and the cached active scene path
 * are the shared state that lets a new call interrupt an older one. The network callbacks at the
 * end are only logged and reported to telemetry.
 */
#include "game/session/GameSessionRunner.h"

#include "engine/core/Application.h"
#include "engine/core/FieldCodecs.h"
#include "engine/text/Format.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/TypeName.h"
#include "engine/net/NetworkEvents.h"
#include "engine/net/NetworkRunner.h"
#include "game/session/AppConstants.h"
#include "game/session/GameManager.h"
#include "game/session/PlayerNetworkData.h"
#include "game/session/RoomCode.h"
#include "game/session/SceneStateManager.h"
#include "game/session/SessionPopups.h"
#include "vellora/telemetry/TelemetryManager.h"
#include "game/utilities/DebugHelper.h"

#include <limits>

namespace Orvane {

using engine::net::NetworkRunner;
using engine::net::ShutdownReason;
using Vellora::Telemetry::TelemetryManager;

namespace {

const char* Bool(bool b) { return b ? "true" : "false"; }

void Verbose(const std::string& message) {
    ::DebugHelper::VobranPrint(message, ::DebugHelper::LogLevel::verbose, "GameSessionRunner", "GameSessionRunner.cpp");
}

// Room codes are the only key to a private game: release builds keep them out of the log.
std::string Loggable(const std::string& code) {
    // In a release build an empty code prints as the placeholder too, so the log does not tell
    // whether a code was given.
    return AppConstants::RunMode() == AppConstants::RunModeType::Release ? std::string("<code>") : code;
}

// A given code reaches the session service as the session's name: only the alphabet, and
// no longer than a public session's name.
bool IsAcceptableCode(const std::string& code) {
    // 64 characters pass and 65 do not. An empty code would pass as well; CoStartSession only asks
    // about codes that are not empty.
    if (code.size() > 64) return false;
    for (char c : code)
        if (RoomCode::IndexOf(c) < 0) return false;
    return true;
}

// Chooses the error popup for a failed start. Reasons without a case of their own count as
// connection trouble.
std::string PopupBodyFor(ShutdownReason reason) {
    switch (reason) {
    case ShutdownReason::GameClosed: return "ErrorDialog_MissionStarted";
    case ShutdownReason::GameIsFull:
    case ShutdownReason::MaxPlayersReached: return "ErrorDialog_RoomFull";
    case ShutdownReason::GameNotFound: return "ErrorDialog_RoomNotFound";
    // The code names a region no relay serves: the code is at fault, not the connection.
    case ShutdownReason::InvalidRegion: return "ErrorDialog_InvalidRegion";
    default: return "Make sure you have a working internet connection and try again.";
    }
}

std::string ReasonName(ShutdownReason reason) { return std::string(engine::EnumName(reason)); }

} // namespace

// A single-player runner counts as its own master client, so offline missions take the same
// branches as a hosted session. A null runner is never master.
bool NetworkRunnerExts::IsMasterClient(const NetworkRunner* runner) {
    return runner && (runner->IsSharedModeMasterClient() || runner->IsSinglePlayer());
}

void GameSessionRunner::Reflect(engine::FieldVisitor& v) {
    v("InitialMissionSettings", InitialMissionSettings);
    v("DebugStart", DebugStart);
    v("DebugRunOnline", DebugRunOnline);
    v("DebugFastStart", DebugFastStart);
    v("DebugFastFail", DebugFastFail);
    v("DebugFastWin", DebugFastWin);
    v("missionSettingTutorial", missionSettingTutorial);
    v("missionSettingMoon", missionSettingMoon);
}

// The debug start goes online or offline by DebugRunOnline and stays in the scene that is already
// open. It passes a fresh code and no mission, and retries for 9 seconds.
void GameSessionRunner::Start() {
    if (DebugStart) StartSessionNow(false, true, RoomCode::Create(12), 9, nullptr, nullptr, false, true);
}

void GameSessionRunner::OnOnDestroy() { EndSession(nullptr, false); }

bool GameSessionRunner::IsMasterClient() {
    GameSessionRunner* self = Instance();
    return self && NetworkRunnerExts::IsMasterClient(self->runner.Get());
}

// Keeps the first two parts of a version: "1.4.7" gives "1.4", "2.5" stays as it is and "3"
// becomes "3.0". An empty argument means the application's own version, and if that is empty too
// the result is "1.0". Builds that differ only after the second dot therefore present the same
// version to the session service.
std::string GameSessionRunner::GetNormalizedAppVersion(const std::string& version) {
    std::string v = version.empty() ? engine::Application::version() : version;
    std::string result;
    if (!v.empty()) {
        auto dot = v.find('.');
        if (dot == std::string::npos) {
            result = v + ".0";
        } else {
            // Without a second dot this is npos, and substr then takes the whole string.
            auto second = v.find('.', dot + 1);
            result = v.substr(0, second);
        }
    }
    return result.empty() ? "1.0" : result;
}

// An empty region leaves FixedRegion unset and an empty app id leaves the override unset. Each
// value is filled in only when there is something to put there.
engine::net::AppSettings GameSessionRunner::buildCustomAppSetting(const std::string& region, const std::string& appVersion,
                                                                  const std::string& customAppID) {
    engine::net::AppSettings settings;
    settings.UseNameServer = true;
    settings.AppVersion = GetNormalizedAppVersion(appVersion);
    if (!customAppID.empty()) settings.AppIdOverride = customAppID;
    if (!region.empty()) {
        std::string lower;
        // tolower is undefined for negative values, which a plain char can hold, hence the cast to
        // unsigned char first.
        for (char c : region) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        settings.FixedRegion = lower;
    }
    return settings;
}

// Static entry for callers without a reference to the runner component; without an instance
// nothing is started.
void GameSessionRunner::StartSession(bool startAsHost, bool creationAllowed, const std::string& roomCode, float retryTimeout,
                                     Session::MissionSettingsSO* missionSettings, CompletionSignal finishedLoadingTcs,
                                     bool isPublicGame) {
    GameSessionRunner* self = Instance();
    if (!self) return;
    self->StartSessionNow(startAsHost, creationAllowed, roomCode, retryTimeout, missionSettings, std::move(finishedLoadingTcs),
                          isPublicGame, false);
}

// Ends the running session, settles which mission is flown and launches CoStartSession. The
// mission is stored in InitialMissionSettings, where the coroutine and OnSceneLoadStart read it,
// so it has to be settled before the coroutine starts.
void GameSessionRunner::StartSessionNow(bool startAsHost, bool creationAllowed, const std::string& roomCode,
                                        float retryTimeout, Session::MissionSettingsSO* missionSettings,
                                        CompletionSignal finishedLoadingTcs, bool isPublicGame, bool debugStart) {
    // Has to come before the new coroutine is stored: EndSession stops whatever
    // startSessionCoroutine refers to and clears the runner.
    EndSession(nullptr, false);
    Session::MissionSettingsSO* existing = InitialMissionSettings.Get();
    Verbose("StartSession. givenMissioNSetting-" + (missionSettings ? missionSettings->name() : std::string("null")) +
            " existing-" + (existing ? existing->name() : std::string("null")));
    // Without a mission argument the one of the previous session stays in force.
    if (missionSettings) InitialMissionSettings = missionSettings;
    // A tutorial left over from the previous session is not repeated; the moon mission takes its
    // place. This applies only when no mission was passed, so asking for the tutorial explicitly
    // still works. The null check comes first because two unset references would compare equal.
    if (!missionSettings && InitialMissionSettings.Get() && InitialMissionSettings.Get() == missionSettingTutorial.Get()) {
        Verbose("Exception. Tutorial was going to be triggered again! Fix");
        if (missionSettingMoon.Get())
            InitialMissionSettings = missionSettingMoon;
        else
            engine::Debug::LogWarning("Mission Moon was null! Cant replace", this);
    }
    try {
        startSessionCoroutine = StartCoroutine(CoStartSession(startAsHost, creationAllowed, roomCode, retryTimeout,
                                                              std::move(finishedLoadingTcs), isPublicGame, debugStart));
    } catch (const std::exception& e) {
        engine::Debug::LogError(e.what(), this);
    }
}

// The empty code makes CoStartSession probe the regions, and the public flag makes it use
// matchmaking instead of a session name.
void GameSessionRunner::QuickMatch(float retryTimeout, Session::MissionSettingsSO* missionSettings, CompletionSignal finishedLoadingTcs) {
    StartSession(true, true, "", retryTimeout, missionSettings, std::move(finishedLoadingTcs), true);
}

// Puts each runner on a game object of its own. The callback registration made here is undone in
// ClearRunner.
void GameSessionRunner::InstantiateRunner() {
    auto* go = engine::GameObject::Create("NetworkRunner");
    go->AddComponent<engine::net::NetworkEvents>();
    auto* r = go->AddComponent<NetworkRunner>();
    r->AddCallbacks(this);
    runner = r;
}

// Lets go of the runner without shutting it down. Callers that still need it, such as EndSession,
// must keep their own reference first.
void GameSessionRunner::ClearRunner() {
    if (NetworkRunner* r = runner.Get()) r->RemoveCallbacks(this);
    runner = nullptr;
}

// Makes the scene that was active before the session active again, provided it is still loaded.
// The path is dropped either way, so a second call does nothing; FailStart and CoEndSession can
// both call it for the same session.
void GameSessionRunner::RestoreCachedActiveScene() {
    if (cachedActiveScenePath) {
        engine::Scene scene = engine::SceneManager::GetSceneByPath(*cachedActiveScenePath);
        if (scene.IsValid() && scene.isLoaded()) engine::SceneManager::SetActiveScene(scene);
    }
    cachedActiveScenePath.reset();
}

// Common way out of a failed start. The signal is cancelled rather than completed, so a waiting
// caller can tell failure from success, and an empty popupBody means that no popup is shown. A
// caller inside CoStartSession must clear startSessionCoroutine first, because EndSession stops
// that coroutine while it is running.
void GameSessionRunner::FailStart(CompletionSignal finishedLoadingTcs, const std::string& popupBody) {
    EndSession(nullptr, false);
    RestoreCachedActiveScene();
    SceneStateManager::EnterMenu(nullptr);
    if (finishedLoadingTcs) finishedLoadingTcs->TrySetCanceled();
    if (!popupBody.empty()) Session::SessionPopups::ShowErrorPopup(popupBody);
}

// The string and the signal are taken by value because the coroutine outlives the call that
// created it; references could dangle after the first suspension.
engine::Routine GameSessionRunner::CoStartSession(bool startAsHost, bool creationAllowed, std::string roomCode,
                                                  float retryTimeout, CompletionSignal finishedLoadingTcs, bool isPublicGame,
                                                  bool debugStart) {
    Verbose("roomCode " + Loggable(roomCode));
    TelemetryManager::AddEvent("party.try", {{"is_host", Bool(startAsHost)},
                                             {"can_create", Bool(creationAllowed)},
                                             {"room_code", roomCode},
                                             {"is_public", Bool(isPublicGame)}});
    while (endSessionCoroutine.IsRunning()) co_yield nullptr;
    // The previous session has now finished unloading, so its map can no longer be mistaken for
    // the new one or change the active scene later on.
    endSessionCoroutine = {};

    // Remembered before the map becomes the active scene, so that RestoreCachedActiveScene can go
    // back to it.
    cachedActiveScenePath = engine::SceneManager::GetActiveScene().path();
    Session::MissionSettingsSO* mission = InitialMissionSettings.Get();
    engine::net::NetworkSceneInfo scene;
    if (debugStart) {
        scene.ScenePath = engine::SceneManager::GetActiveScene().path();
    } else if (mission) {
        scene.ScenePath = mission->MapScene;
    }
    // The map is loaded next to the current scenes and not activated by the load; the waiting loop
    // further down makes it the active scene once it is there.
    scene.LoadMode = engine::LoadSceneMode::Additive;
    scene.LocalPhysics = false;
    scene.ActivateOnLoad = false;
    // A debug start follows DebugRunOnline and ignores the mission's RunOffline. Without a mission
    // a normal start is online.
    bool offline = debugStart ? !DebugRunOnline : (mission && mission->RunOffline);
    auto mode = offline ? engine::net::GameMode::Single : engine::net::GameMode::Shared;

    bool codeWasGiven = !roomCode.empty();
    std::optional<std::string> region;
    // Without a code the region has to be found by ping, which needs a runner before the start
    // itself. The first StartGame attempt then reuses this runner.
    if (!codeWasGiven) {
        InstantiateRunner();
        regionFetchCancellationToken = std::make_shared<engine::CancellationTokenSource>();
        // The local copy keeps the token source alive: EndSession cancels it and resets the
        // member, and the loop must still be able to see the cancellation.
        auto probe = regionFetchCancellationToken;
        float bestPing = std::numeric_limits<float>::max();
        for (int attempt = 0; attempt < kRegionFetchTries && !probe->IsCancellationRequested(); ++attempt) {
            NetworkRunner* r = runner.Get();
            // The runner can disappear during a wait; the start loop creates a new one.
            if (!r) break;
            auto fetch = r->GetAvailableRegions();
            co_yield fetch;
            bool listed = fetch.IsCompletedSuccessfully() && !fetch.Result().empty();
            if (listed) {
                // The lowest ping wins, and on a tie the region listed first: with pings 80, 35
                // and 35 the second entry is taken.
                for (const auto& info : fetch.Result())
                    if (static_cast<float>(info.RegionPing) < bestPing) {
                        bestPing = static_cast<float>(info.RegionPing);
                        region = info.RegionCode;
                    }
                break;
            }
            engine::Debug::LogWarning("Failed to fetch regions, retrying...", this);
            co_yield engine::WaitForSecondsRealtime(1.0f);
        }
        // Finding no region is not fatal. The start goes on with FixedRegion unset, and a private
        // code is encoded with an empty region.
        if (!region) {
            engine::Debug::LogWarning("Couldnt find a region in time... Network problem?", this);
            TelemetryManager::AddEvent("app.error", {{"message", "CoStartSession_no_regions"}});
        }
        // The region becomes part of a new private code, so that a joiner can read it back from
        // the code and connect to the same region. That is why the code is made only after the
        // probe.
        if (!isPublicGame) roomCode = RoomCode::EncodeRoomCodeWithRegion(RoomCode::Create(6), region.value_or(""));
    } else {
        ClearRunner();
        if (!IsAcceptableCode(roomCode)) {
            // Cleared before FailStart, whose EndSession would otherwise stop this very coroutine
            // halfway through. The other failure exits below do the same.
            startSessionCoroutine = {};
            engine::Debug::LogWarning("The room code holds characters outside the alphabet; not joining.", this);
            FailStart(finishedLoadingTcs, "ErrorDialog_RoomNotFound");
            co_return;
        }
        // A given code decides the region and no pings are taken, since a lower ping elsewhere
        // would lead away from the room.
        region = RoomCode::DecodeRegionFromRoomCode(roomCode);
    }
    // The code of a debug start was created without an encoded region, so a fixed one replaces
    // whatever was decoded from it.
    if (debugStart) region = "us";
    roomCodeInUse_ = roomCode;
    // A code of more than 12 characters is taken to follow a public session, whose name is longer
    // than a private code. Such a room is not hidden further down, although isPublicGame is false
    // for it. 12 characters still count as private, 13 do not.
    bool publicFollowUp = roomCode.size() > 12;
    // Taken after the region probe, so the time spent on pings does not shorten the retry time.
    double startTime = engine::Time::realtimeSinceStartupAsDouble();
    int attempt = 1;

    engine::net::StartGameResult result;
    for (;;) {
        // A runner serves one failed attempt at most; after a failure it is dropped and the next
        // pass creates a new one here.
        if (!runner.Get()) InstantiateRunner();
        engine::net::StartGameArgs args;
        args.GameMode = mode;
        args.Scene = scene;
        args.PlayerCount = MAX_PLAYER_COUNT;
        args.EnableClientSessionCreation = creationAllowed;
        args.CustomAppSettings = buildCustomAppSetting(region.value_or(""), "", "");
        // A public game leaves SessionName unset and lets matchmaking pick the session. A private
        // one is addressed by its code.
        if (isPublicGame) {
            args.MatchmakingMode = engine::net::MatchmakingMode::SerialMatching;
        } else {
            args.SessionName = roomCode;
            // A new private room never lands in a stranger's session of the same code.
            args.CreateOnly = startAsHost;
        }
        auto start = runner.Get()->StartGame(std::move(args));
        co_yield start;
        result = start.IsCompletedSuccessfully() ? start.Result() : engine::net::StartGameResult{};
        if (result.Ok) break;
        // Checked only after a failed attempt, so at least one attempt is made whatever the
        // timeout. The limit does not cut an attempt short: with 9 seconds, an attempt begun at
        // 8.5 still runs to its end. Any failure reason is retried, a full or missing room
        // included, as the state of the room may change meanwhile.
        if (engine::Time::realtimeSinceStartupAsDouble() > startTime + retryTimeout) break;
        ++attempt;
        engine::Debug::LogWarning(
            engine::Format("Failed to start session (attempt {0}): {1}, retrying...", attempt, ReasonName(result.ShutdownReason)),
            this);
        co_yield engine::WaitForSecondsRealtime(1.0f);
        ClearRunner();
    }

    if (!result.Ok) {
        startSessionCoroutine = {};
        regionFetchCancellationToken.reset();
        engine::Debug::Log(engine::Format("Error creating session. StartGameResult: {0}, Network error {1}. Reason+{2}",
                                          result.Ok, result.ErrorMessage, ReasonName(result.ShutdownReason)) +
                               engine::Format(" reachability: {0}",
                                              engine::EnumName(engine::Application::internetReachability())),
                           this);
        FailStart(finishedLoadingTcs, PopupBodyFor(result.ShutdownReason));
        co_return;
    }

    NetworkRunner* live = runner.Get();
    // The runner has to survive scene changes for as long as the session lasts.
    engine::Object::DontDestroyOnLoad(live->gameObject());
    // Only the master client sets what the session shows; a joiner leaves it as it is.
    if (!isPublicGame && !publicFollowUp && live->IsClient() && NetworkRunnerExts::IsMasterClient(live)) live->SessionInfo().SetIsVisible(false);

    // A debug start already plays in its own scene, and without a mission there is no map to wait
    // for.
    if (!debugStart && !scene.ScenePath.empty()) {
        float waited = 0;
        for (;;) {
            engine::Scene map = engine::SceneManager::GetSceneByPath(scene.ScenePath);
            if (map.IsValid() && map.isLoaded()) {
                engine::SceneManager::SetActiveScene(map);
                break;
            }
            if (waited >= kMapLoadTimeoutSeconds) {
                engine::Debug::LogError(engine::Format("Map load time greater than {0}, aborting", kMapLoadTimeoutSeconds), this);
                startSessionCoroutine = {};
                // The session is ended too, so no runner is left behind in the menu.
                FailStart(finishedLoadingTcs, "");
                co_return;
            }
            // Unscaled time, so that a paused or slowed game still reaches the timeout.
            waited += engine::Time::unscaledDeltaTime();
            co_yield nullptr;
        }
    }

    // A successful StartGame does not yet mean that the local player exists. The session counts as
    // started once the player object is there.
    double spawnDeadline = engine::Time::realtimeSinceStartupAsDouble() + kSpawnTimeoutSeconds;
    for (;;) {
        // Read again on every pass, because the runner can go away while waiting. A missing runner
        // counts as not spawned and ends in the timeout.
        NetworkRunner* r = runner.Get();
        if (r && r->GetPlayerObject(r->LocalPlayer())) break;
        if (engine::Time::realtimeSinceStartupAsDouble() >= spawnDeadline) {
            engine::Debug::Log("GameSessionRunner: Player Spawn Timeout. Ending Session.", this);
            startSessionCoroutine = {};
            // Drops the loading screen only: the join failed, and leaving says so.
            if (finishedLoadingTcs) finishedLoadingTcs->TrySetResult(true);
            if (Session::GameManager* gm = Session::GameManager::Instance())
                gm->LeaveGame(Session::GameManager::LeaveGameSource::JoinFailure);
            else
                FailStart(nullptr, "");
            co_return;
        }
        co_yield nullptr;
    }

    startSessionCoroutine = {};
    regionFetchCancellationToken.reset();
    if (finishedLoadingTcs) finishedLoadingTcs->TrySetResult(true);
    NetworkRunner* r = runner.Get();
    const auto& info = r->SessionInfo();
    // The session's own visibility outranks the request: a follow-up room can be public although
    // isPublicGame is false.
    bool isPublic = info.IsValid() ? info.IsVisible() : isPublicGame;
    // A matchmade game started without a code, so the name comes from the session. The requested
    // code stands in when the session has no name.
    std::string code = !info.Name().empty() ? info.Name() : roomCode;
    if (NetworkRunnerExts::IsMasterClient(r))
        TelemetryManager::AddEvent("party.created", {{"visibility", isPublic ? "public" : "private"},
                                                     {"room_code", code},
                                                     {"is_host", "true"},
                                                     {"is_public", Bool(isPublic)}});
    else
        TelemetryManager::AddEvent("party.join", {{"room_code", code}, {"is_host", "false"}, {"is_public", Bool(isPublic)}});
}

// Interrupts a start in progress and hands the runner to CoEndSession. It returns at once; a start
// that follows waits on endSessionCoroutine for the unloading to finish.
void GameSessionRunner::EndSession(CompletionSignal finishedUnloadingTcs, bool forceRunnerShutdown) {
    GameSessionRunner* self = Instance();
    if (!self) return;
    if (self->startSessionCoroutine.IsRunning()) self->StopCoroutine(self->startSessionCoroutine);
    self->startSessionCoroutine = {};
    if (self->regionFetchCancellationToken) self->regionFetchCancellationToken->Cancel();
    self->regionFetchCancellationToken.reset();
    // Kept before ClearRunner forgets the runner. The callbacks are removed before the shutdown
    // begins, so a session ended here does not report its own shutdown through OnShutdown.
    engine::Ref<NetworkRunner> ending = self->runner;
    self->ClearRunner();
    // Without a runner the handle of an earlier ending is left alone, so a new start still waits
    // for that one. Coroutines need an active and enabled component, hence the check.
    if (self->isActiveAndEnabled() && ending.Get())
        self->endSessionCoroutine =
            self->StartCoroutine(self->CoEndSession(ending, std::move(finishedUnloadingTcs), forceRunnerShutdown));
}

engine::Routine GameSessionRunner::CoEndSession(engine::Ref<NetworkRunner> ending, CompletionSignal finishedUnloadingTcs,
                                                bool forceRunnerShutdown) {
    NetworkRunner* r = ending.Get();
    // Read before the shutdown, as the runner may be gone afterwards while its map still has to be
    // unloaded.
    engine::Scene map = r ? r->NetworkScene() : engine::Scene{};
    if (r && !r->IsShutdown()) {
        auto shutdown = r->Shutdown(true, ShutdownReason::Ok, forceRunnerShutdown);
        co_yield shutdown;
    } else if (r) {
        // A runner that has already shut down, for instance after a lost connection, only needs
        // its object removed.
        engine::Object::Destroy(r->gameObject());
    }
    PlayerNetworkData::EndSession();
    if (map.IsValid() && map.isLoaded()) {
        // The earlier scene becomes active before the map goes, so that the scene being unloaded
        // is not the active one.
        RestoreCachedActiveScene();
        auto unload = engine::SceneManager::UnloadSceneAsync(map);
        if (unload) co_yield unload;
    }
    // Cleared before the signal, so that whoever is woken by it sees no ending in progress.
    endSessionCoroutine = {};
    if (finishedUnloadingTcs) finishedUnloadingTcs->TrySetResult(true);
}

// Has no effect without a running session. CoStartSession hides new private rooms, and this is the
// way to open one or close it again later.
void GameSessionRunner::SetSessionVisibility(bool publicSession) {
    GameSessionRunner* self = Instance();
    if (!self) return;
    NetworkRunner* r = self->runner.Get();
    if (!r || !r->SessionInfo().IsValid()) return;
    Verbose(engine::Format("Changing session to {0}", publicSession));
    r->SessionInfo().SetIsVisible(publicSession);
}

// Writes one callback to the log and to telemetry. A null runner gives an empty session name.
void GameSessionRunner::SendCallbackEvent(NetworkRunner* r, const std::string& type, const std::string& context) {
    std::string session = r ? r->SessionInfo().Name() : std::string();
    engine::Debug::Log("GameSessionRunner callback " + type + " session=" + Loggable(session) +
                           (context.empty() ? std::string() : " " + context),
                       this);
    TelemetryManager::AddEvent("networkrunner.callbacks", {{"type", type}, {"room_code", session}, {"context", context}});
}

void GameSessionRunner::OnConnectedToServer(NetworkRunner* r) { SendCallbackEvent(r, "connected_to_server", ""); }
void GameSessionRunner::OnConnectFailed(NetworkRunner* r, engine::net::NetAddress address,
                                        engine::net::NetConnectFailedReason reason) {
    SendCallbackEvent(r, "connect_fail", address.ToString() + ", " + std::string(engine::EnumName(reason)));
}
void GameSessionRunner::OnConnectRequest(NetworkRunner* r, engine::net::NetworkRunnerConnectRequest& request,
                                         std::span<const std::uint8_t>) {
    SendCallbackEvent(r, "connect_request", request.RemoteAddress.ToString());
}
void GameSessionRunner::OnCustomAuthenticationResponse(NetworkRunner* r, const std::map<std::string, std::string>&) {
    SendCallbackEvent(r, "custom_auth_resp", "");
}
void GameSessionRunner::OnDisconnectedFromServer(NetworkRunner* r, engine::net::NetDisconnectReason reason) {
    SendCallbackEvent(r, "disconnected_from_server", std::string(engine::EnumName(reason)));
}
void GameSessionRunner::OnHostMigration(NetworkRunner* r, engine::net::HostMigrationToken) {
    // The token resumes the session: it stays on this peer.
    SendCallbackEvent(r, "host_migration", "<token>");
}
void GameSessionRunner::OnPlayerJoined(NetworkRunner* r, engine::net::PlayerRef player) {
    SendCallbackEvent(r, "player_joined", std::to_string(player.raw));
}
void GameSessionRunner::OnPlayerLeft(NetworkRunner* r, engine::net::PlayerRef player) {
    SendCallbackEvent(r, "player_left", std::to_string(player.raw));
}
void GameSessionRunner::OnReliableDataReceived(NetworkRunner* r, engine::net::PlayerRef player, engine::net::ReliableKey key,
                                               std::span<const std::uint8_t>) {
    SendCallbackEvent(r, "reliable_data_received", engine::Format("{0}, {1}", player.raw, key.ToString()));
}
void GameSessionRunner::OnSceneLoadDone(NetworkRunner* r) { SendCallbackEvent(r, "scene_load_done", r->NetworkScene().name()); }
// The name comes from the chosen mission because the runner's scene is not loaded yet at this
// point; without a mission it is empty.
void GameSessionRunner::OnSceneLoadStart(NetworkRunner* r) {
    Session::MissionSettingsSO* mission = InitialMissionSettings.Get();
    SendCallbackEvent(r, "scene_load_start", mission ? engine::SceneRegistry::NameFromPath(mission->MapScene) : std::string());
}
void GameSessionRunner::OnShutdown(NetworkRunner* r, ShutdownReason reason) { SendCallbackEvent(r, "shutdown", ReasonName(reason)); }

} // namespace Orvane
