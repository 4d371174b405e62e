#pragma once
// The game's networking flags: where the session service is (an outside relay, a region
// table, or by default a relay embedded in this process serving the region "local"), and
// the scripted client that tests start headless to host or join a session by room code.
#include "engine/net/udp/EmbeddedRelay.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <string>
#include <vector>

namespace orvane_app {

struct NetOptions {
    // Where the session service is.
    std::string relay;                     // HOST:PORT
    std::string regionsFile;               // a region table
    std::vector<std::string> regionRelays; // CODE=HOST:PORT
    std::string localRelayBind = "127.0.0.1";
    int localRelayPort = 0;
    double timeout = 10.0;
    double loss = -1; // tests: injected loss (also ORVANE_NET_LOSS)

    // The scripted client.
    std::string hostCode;
    std::string joinCode;
    bool publicGame = false;
    std::string region;
    int players = 0;
    std::string appVersion;
    int probeTicks = 120;
    // The scripted client goes through the game's own flow: from the menu state it hosts,
    // joins or quick-matches the mission's session, and logs the map state and the crew.
    bool sessionFlow = false;
    std::string nickname;
    // In the session flow, the local ape walks forward for two seconds once another ape is in the map.
    bool walk = false;
    // In the session flow, the master client launches the mission this many seconds after it
    // reached the map (below 0: never) and then logs how the mission goes.
    float launchAfter = -1;

    bool WantsScriptedClient() const { return !hostCode.empty() || !joinCode.empty() || publicGame; }
};

void AddNetOptions(CLI::App& cli, NetOptions& options);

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

private:
    std::unique_ptr<engine::net::udp::EmbeddedRelay> embedded_;
};

} // namespace orvane_app
