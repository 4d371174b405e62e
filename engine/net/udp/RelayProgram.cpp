/*
 * Runs a relay from start to exit. The options are built in layers, defaults first, then the
 * settings file, then the flags, and only then does the host open its port. The signal handler and
 * the service loop share one number: its change from 0 ends the loop and begins the orderly stop.
 */
#include "engine/net/udp/RelayProgram.h"

#include "engine/text/Format.h"
#include "engine/log/Log.h"
#include "engine/net/udp/RegionSettings.h"
#include "engine/net/udp/RelaySettings.h"
#include "engine/net/udp/UdpRelayHost.h"

#include <atomic>
#include <cctype>
#include <csignal>
#include <cstring>
#include <optional>

namespace engine::net::udp {

namespace {

std::atomic<int> g_signal{0};

// Only stores the number, since logging or closing links is not allowed inside a signal handler;
// the loop below sees it and does that work.
void OnSignal(int sig) { g_signal = sig; }

} // namespace

int RunRelayProgram(const RelayFlags& flags) {
    // The names bind by position, so a field added to or moved in RelayFlags must change here in
    // the same way.
    const auto& [settings, port, bind, region, peerTimeout, idleTimeout, maxPeers, maxSessions, maxPlayers, logFile] = flags;
    if (!logFile.empty() && !Debug::OpenLogFile(logFile)) {
        Debug::LogError("orvane-relay: cannot open the log file " + logFile);
        return 2;
    }

    RelayHostOptions options;
    // Set before the file is read so that the file can replace it: with 28000 in the file and
    // 29000 as a flag, 29000 wins.
    options.port = kDefaultRelayProgramPort;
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
    // The file was opened before the settings were read, so its limits can only be set now.
    if (!logFile.empty()) Debug::SetLogFileRotation(options.logMaxBytes, options.logKeep);

    // Installed before Start, so a signal during start-up is kept and the loop then ends before
    // its first pass.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // By default a write to a closed pipe or socket would end the process.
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
    // Taken after Stop, so messages handled while the links say goodbye are counted too.
    auto stats = host.Stats();
    Debug::Log(Format("orvane-relay: stopped after {0} links ({1} timed out), {2} bytes in, {3} bytes out", stats.linksAccepted,
                      stats.linksTimedOut, stats.bytesReceived, stats.bytesSent));
    return 0;
}

} // namespace engine::net::udp
