// orvane-relay: the session service on a UDP port (sessions by room code, public
// matchmaking, the master client, authority, the relay of state and RPCs, the cache for
// late joiners), run by engine/net/udp/RelayProgram.h.
#include "engine/net/udp/RelayProgram.h"

#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
    engine::net::udp::RelayFlags f;
    CLI::App cli{"orvane-relay: the session service of Orvane over UDP"};
    cli.add_option("--settings", f.settings, "JSON settings file; the flags below win over it")->check(CLI::ExistingFile);
    cli.add_option("--port", f.port, "UDP port (0: a free one, logged at start; default 27015)")->check(CLI::Range(0, 65535));
    cli.add_option("--bind", f.bind, "IPv4 address to listen on (default 0.0.0.0)");
    cli.add_option("--region", f.region, "The region code this relay serves (default local)");
    cli.add_option("--peer-timeout", f.peerTimeout, "Seconds without an answer after which a link is dropped")
        ->check(CLI::Range(0.1, 3600.0));
    cli.add_option("--idle-timeout", f.idleTimeout, "Seconds a link may stay in no session")->check(CLI::Range(0.1, 86400.0));
    cli.add_option("--max-peers", f.maxPeers, "Links at once")->check(CLI::Range(1, 4095));
    cli.add_option("--max-sessions", f.maxSessions, "Sessions at once")->check(CLI::Range(1, 1 << 20));
    cli.add_option("--max-players", f.maxPlayers, "Players per session at most")->check(CLI::Range(1, 8));
    cli.add_option("--log-file", f.logFile, "Also write the log to this file");
    CLI11_PARSE(cli, argc, argv);
    return engine::net::udp::RunRelayProgram(f);
}
