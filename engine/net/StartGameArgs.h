#pragma once
// What a runner is started with, and what the start answers.
#include "engine/core/Scene.h"
#include "engine/net/SessionInfo.h"
#include "engine/net/ShutdownReason.h"
#include "engine/net/Transport.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::net {

class NetworkRunner;
class INetworkSceneManager;
class INetworkObjectProvider;

enum class GameMode {
    // Every peer simulates the objects it holds the state authority of; a session service
    // relays state and messages.
    Shared,
    // One local peer, no session service: everything is this peer's.
    Single,
};

// How a game without a session name finds its session.
enum class MatchmakingMode {
    // The oldest open, visible session with room is filled first.
    SerialMatching,
    // The fullest open, visible session with room is taken first.
    FillRoom,
};

// The connection settings of one start.
struct AppSettings {
    // Sessions only meet peers of the same application version.
    std::string AppVersion;
    // Empty: the session service chooses the region of lowest ping.
    std::string FixedRegion;
    bool UseNameServer = true;
    std::string AppIdOverride;
};

// The scene that comes with the session; every peer loads it and its network objects
// become the session's scene objects.
struct NetworkSceneInfo {
    std::string ScenePath; // empty: no scene
    LoadSceneMode LoadMode = LoadSceneMode::Additive;
    bool LocalPhysics = false;
    bool ActivateOnLoad = false;

    bool IsValid() const { return !ScenePath.empty(); }
};

struct StartGameArgs {
    net::GameMode GameMode = net::GameMode::Shared;
    // The session's name; empty finds or creates a public session by matchmaking.
    std::string SessionName;
    net::MatchmakingMode MatchmakingMode = net::MatchmakingMode::SerialMatching;
    // The session's capacity when this peer creates it (the service allows at most 8).
    std::optional<int> PlayerCount;
    // Whether this peer may create the session when none of that name exists.
    bool EnableClientSessionCreation = true;
    // Only create: a session of that name that exists already is refused
    // (GameIdAlreadyExists) instead of joined, so a new private room never lands in a
    // stranger's session of the same code.
    bool CreateOnly = false;
    bool IsOpen = true;
    bool IsVisible = true;
    net::SessionProperties SessionProperties;
    AppSettings CustomAppSettings;
    NetworkSceneInfo Scene;
    // Components on the runner's object, or null for the defaults.
    INetworkSceneManager* SceneManager = nullptr;
    INetworkObjectProvider* ObjectProvider = nullptr;
    // Null: DefaultTransport().
    std::shared_ptr<INetTransport> Transport;
    // Ticks per second of a session this peer creates; joiners take the session's rate.
    int TickRate = 60;
    // Runs once the session is joined, before the start completes.
    std::function<void(NetworkRunner*)> OnGameStarted;
};

struct StartGameResult {
    bool Ok = false;
    net::ShutdownReason ShutdownReason = net::ShutdownReason::Ok;
    std::string ErrorMessage;
    std::string ToString() const;
};

} // namespace engine::net
