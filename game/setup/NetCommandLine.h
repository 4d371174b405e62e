#pragma once
// The game's networking flags: where the session service is (an outside relay, a region
// table, or by default a relay embedded in this process, on the default port when it is
// free), how a join looks for games nearby, and the scripted client that tests start
// headless to host or join a session by room code.
#include "engine/net/udp/EmbeddedRelay.h"
#include "engine/net/udp/RelayProgram.h"
#include "game/scripting/ScriptedClientOptions.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Orvane::Setup {

// The port the embedded relay listens on when nothing else holds it: the relay program's.
constexpr std::uint16_t kDefaultRelayPort = engine::net::udp::kDefaultRelayProgramPort;

struct NetOptions {
    // Where the session service is.
    std::string relay;                     // HOST:PORT
    std::string regionsFile;               // a region table
    std::vector<std::string> regionRelays; // CODE=HOST:PORT
    std::string localRelayBind = "127.0.0.1";
    // None: kDefaultRelayPort, or a free one when that is taken.
    std::optional<int> localRelayPort;
    // Where a join looks for games nearby: "lan" (this machine and the local network),
    // "machine", "off"; empty: "lan" with the embedded relay, "off" with an outside one.
    std::string discover;
    double timeout = 10.0;
    double loss = -1; // tests: injected loss (also ORVANE_NET_LOSS)

    Scripting::ScriptedClientOptions script;
};

void AddNetOptions(CLI::App& cli, NetOptions& options);

// Why a room code given on the command line cannot be played; empty when it can. The game's
// own flow (`sessionFlow`) takes what a player could type into the join screen; the probe
// client takes any session name of 1 to 32 letters, digits or '-'.
std::string RoomCodeProblem(const std::string& code, bool sessionFlow);

// Makes the process's default transport from the options, starting the embedded relay
// when no outside one is named. Stops the embedded relay when destroyed.
class NetSetup {
public:
    NetSetup() = default;
    ~NetSetup();
    NetSetup(const NetSetup&) = delete;
    NetSetup& operator=(const NetSetup&) = delete;

    // False with the reason in `error` for bad options or when no relay can be started.
    bool Install(const NetOptions& options, std::string& error);
    // The embedded relay's port; 0 when an outside relay is used.
    std::uint16_t EmbeddedRelayPort() const { return embedded_ ? embedded_->Port() : 0; }

private:
    std::unique_ptr<engine::net::udp::EmbeddedRelay> embedded_;
};

} // namespace Orvane::Setup
