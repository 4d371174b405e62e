// orvane-relay: the session service on a UDP port (sessions by room code, public
// matchmaking, the master client, authority, the relay of state and RPCs, the cache for
// late joiners). Stops cleanly on SIGINT and SIGTERM: every session ends with
// ServerShutdown and every link gets a goodbye.
#include "engine/text/Format.h"
#include "engine/log/Log.h"
#include "engine/net/udp/RegionSettings.h"
#include "engine/net/udp/RelaySettings.h"
#include "engine/net/udp/UdpRelayHost.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <csignal>
#include <cstring>
#include <optional>

namespace {

std::atomic<int> g_signal{0};

void OnSignal(int sig) { g_signal = sig; }

constexpr std::uint16_t kDefaultPort = 27015;

} // namespace

int main(int argc, char** argv) {
    using namespace engine;
    using namespace engine::net::udp;

    std::string settings;
    std::optional<int> port;
    std::optional<std::string> bind, region;
    std::optional<double> peerTimeout, idleTimeout;
    std::optional<int> maxPeers, maxSessions, maxPlayers;
    std::string logFile;

    CLI::App cli{"orvane-relay: the session service of Orvane over UDP"};
    cli.add_option("--settings", settings, "JSON settings file; the flags below win over it")->check(CLI::ExistingFile);
    cli.add_option("--port", port, "UDP port (0: a free one, logged at start; default 27015)")->check(CLI::Range(0, 65535));
    cli.add_option("--bind", bind, "IPv4 address to listen on (default 0.0.0.0)");
    cli.add_option("--region", region, "The region code this relay serves (default local)");
    cli.add_option("--peer-timeout", peerTimeout, "Seconds without an answer after which a link is dropped")
        ->check(CLI::Range(0.1, 3600.0));
    cli.add_option("--idle-timeout", idleTimeout, "Seconds a link may stay in no session")->check(CLI::Range(0.1, 86400.0));
    cli.add_option("--max-peers", maxPeers, "Links at once")->check(CLI::Range(1, 4095));
    cli.add_option("--max-sessions", maxSessions, "Sessions at once")->check(CLI::Range(1, 1 << 20));
    cli.add_option("--max-players", maxPlayers, "Players per session at most")->check(CLI::Range(1, 8));
    cli.add_option("--log-file", logFile, "Also write the log to this file");
    CLI11_PARSE(cli, argc, argv);

    if (!logFile.empty() && !Debug::OpenLogFile(logFile)) {
        Debug::LogError("orvane-relay: cannot open the log file " + logFile);
        return 2;
    }

    RelayHostOptions options;
    options.port = kDefaultPort;
    std::string error;
    if (!settings.empty() && !LoadRelaySettings(settings, options, error)) {
        Debug::LogError("orvane-relay: " + error);
        return 2;
    }
    if (port) options.port = static_cast<std::uint16_t>(*port);
    if (bind) options.bindAddress = *bind;
    if (region) {
        if (!IsValidRegionCode(*region)) {
            Debug::LogError("orvane-relay: bad region code '" + *region + "'");
            return 2;
        }
        options.region = *region;
        for (char& c : options.region) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (peerTimeout) options.peerTimeout = *peerTimeout;
    if (idleTimeout) options.idleTimeout = *idleTimeout;
    if (maxPeers) options.maxPeers = static_cast<size_t>(*maxPeers);
    if (maxSessions) options.service.maxSessions = static_cast<size_t>(*maxSessions);
    if (maxPlayers) options.service.maxPlayers = *maxPlayers;
    if (!logFile.empty()) Debug::SetLogFileRotation(options.logMaxBytes, options.logKeep);

    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    UdpRelayHost host(options);
    if (!host.Start(error)) {
        Debug::LogError("orvane-relay: " + error);
        return 1;
    }
    Debug::Log(Format("orvane-relay: serving region {0} on {1}:{2} (at most {3} players a session, links time out after {4} s)",
                      options.region, options.bindAddress, host.Port(), options.service.maxPlayers, options.peerTimeout));

    while (g_signal == 0) host.Service(0.01);

    Debug::Log(Format("orvane-relay: stopping on {0}", g_signal == SIGINT ? "SIGINT" : "SIGTERM"));
    host.Stop(net::ShutdownReason::ServerShutdown, 1.0);
    auto stats = host.Stats();
    Debug::Log(Format("orvane-relay: stopped after {0} links ({1} timed out), {2} bytes in, {3} bytes out", stats.linksAccepted,
                      stats.linksTimedOut, stats.bytesReceived, stats.bytesSent));
    return 0;
}
