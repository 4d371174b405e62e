#pragma once
// Why a runner stopped. The numbers are part of the interface: game code compares with
// 4, 5, 14 and 18, and logs the names.
namespace engine::net {

enum class ShutdownReason : int {
    Ok = 0,
    Error = 1,
    IncompatibleConfiguration = 2,  // the session runs another application version or mode
    AlreadyRunning = 3,             // the runner was started twice
    DisconnectedByServerLogic = 4,  // the session service removed this peer
    GameClosed = 5,                 // the session is closed to new players, or was closed
    GameNotFound = 6,               // no session of that name (and creating was not allowed)
    GameIsFull = 7,
    GameIdAlreadyExists = 8,
    InvalidRegion = 9,
    InvalidArguments = 10,
    ConnectionRefused = 11,
    OperationCanceled = 12,
    PhaseTimeout = 13,
    CloudTimeout = 14,              // the session service stopped answering
    MaxPlayersReached = 15,
    NoTransport = 16,               // no session service to connect to
    ServerShutdown = 17,            // the session service shut down
    ConnectionTimeout = 18,         // the link to the session service was lost
};

// Why the link to the session service ended (the disconnected callback).
enum class NetDisconnectReason : int {
    Unknown = 0,
    Requested = 1,
    Timeout = 2,
    ServerLogic = 3,
    SessionClosed = 4,
};

// Why a connection could not be made (the connect-failed callback).
enum class NetConnectFailedReason : int {
    Timeout = 1,
    ServerFull = 2,
    ServerRefused = 3,
};

} // namespace engine::net
