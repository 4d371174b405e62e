/*
 * Turns the network flags into the default transport that sessions use. AddNetOptions binds the
 * flags to a NetOptions and checks room codes once parsing ends; Install checks them again,
 * gathers the relays named by the flags into one table, starts an embedded relay if that table is
 * empty, and builds the transport over the table. NetSetup owns the embedded relay, so it has to
 * outlive the world that plays through it. When Install returns false, it has set no transport and
 * its error argument holds the reason.
 */
#include "game/setup/NetCommandLine.h"

#include "engine/core/Application.h"
#include "engine/text/Format.h"
#include "engine/log/Log.h"
#include "engine/net/Transport.h"
#include "engine/net/udp/RegionSettings.h"
#include "engine/net/udp/LocalDiscovery.h"
#include "engine/net/udp/RegionalTransport.h"
#include "game/session/RoomCode.h"

#include <cctype>
#include <filesystem>
#include <cstdlib>

namespace Orvane::Setup {

using namespace engine;
using namespace engine::net::udp;

namespace {

bool ValidCode(const std::string& code) {
    if (code.empty() || code.size() > 32) return false;
    // The cast matters for bytes above 127: where char is signed they would reach isalnum as
    // negative values, which is undefined behaviour.
    for (char c : code)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    return true;
}

} // namespace

// Returns an empty string for a usable code, else the reason. Without the session flow the code is
// a plain session name, taken as typed. With it, dashes and spaces are dropped and letters raised
// before the check: "ab-7 k" is judged as "AB7K", while as a plain name it fails on the space.
std::string RoomCodeProblem(const std::string& code, bool sessionFlow) {
    if (!sessionFlow) return ValidCode(code) ? std::string() : "a session name is 1 to 32 letters, digits or '-'";
    std::string kept;
    for (char c : code) {
        if (c == '-' || std::isspace(static_cast<unsigned char>(c))) continue;
        char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The lookup uses the raised letter but the message shows the typed one, so a typed "o" is
        // reported as 'o'.
        if (RoomCode::IndexOf(up) < 0)
            return Format("'{0}' is not in the room code alphabet (the capital letters without O, and the digits)",
                          std::string(1, c));
        kept += up;
    }
    // Reached by input made only of separators, such as "--", as well as by an empty code.
    if (kept.empty()) return "the room code is empty";
    if (kept.size() > RoomCode::kMaxTypedLength)
        return Format("the room code is longer than {0} characters", static_cast<int>(RoomCode::kMaxTypedLength));
    return {};
}

// The options and the final callback keep references to `o`, so it must stay alive and in place
// until parsing is over.
void AddNetOptions(CLI::App& cli, NetOptions& o) {
    cli.add_option("--relay", o.relay, "The session service: a relay at HOST:PORT");
    cli.add_option("--regions", o.regionsFile, "A region table (JSON) of relays by region code");
    cli.add_option("--region-relay", o.regionRelays, "A relay of a region, CODE=HOST:PORT (repeatable)");
    cli.add_option("--local-relay-bind", o.localRelayBind,
                   "Address of the embedded relay (default 127.0.0.1; 0.0.0.0 lets the local network join)");
    cli.add_option("--local-relay-port", o.localRelayPort,
                   "Port of the embedded relay (default 27015, or a free one when that is taken; 0: a free one)")
        ->check(CLI::Range(0, 65535));
    cli.add_option("--discover", o.discover,
                   "Where a join looks for games nearby first: lan, machine or off (default: lan, off with --relay)")
        ->check(CLI::IsMember({"lan", "machine", "off"}));
    cli.add_option("--net-timeout", o.timeout, "Seconds without an answer after which the link counts as lost")
        ->check(CLI::Range(0.1, 3600.0));
    cli.add_option("--net-loss", o.loss, "Tests: share of datagrams dropped on this client's link (or ORVANE_NET_LOSS)")
        ->check(CLI::Range(0.0, 0.9));
    auto& s = o.script;
    auto* host = cli.add_option("--host-code", s.hostCode, "Scripted client: create the session of this room code");
    auto* join = cli.add_option("--join-code", s.joinCode, "Scripted client: join the session of this room code");
    auto* pub = cli.add_flag("--public", s.publicGame, "Scripted client: find or create a public session");
    auto* tutorial = cli.add_flag("--tutorial", s.tutorial,
                                  "Scripted client: start the tutorial from the main menu, play it to its end and quit");
    // An exclusion works in both directions, so these three lines cover all six pairs of the four
    // flags.
    host->excludes(join)->excludes(pub)->excludes(tutorial);
    join->excludes(pub)->excludes(tutorial);
    pub->excludes(tutorial);
    cli.add_option("--region", s.region, "Scripted client: the region to play in (default: the nearest)");
    cli.add_option("--players", s.players, "Scripted client: the capacity of a session it creates")->check(CLI::Range(1, 8));
    cli.add_option("--app-version", s.appVersion, "Scripted client: the application version sessions must share");
    cli.add_option("--probe-ticks", s.probeTicks, "Scripted client: ticks its networked probe counts up")
        ->check(CLI::Range(0, 1 << 20));
    cli.add_flag("--session-flow", s.sessionFlow, "Scripted client: host, join or match through the menu and the map");
    cli.add_option("--nickname", s.nickname, "The player's name for this run; the saved name stays as it is");
    cli.add_option("--launch-when-crew", s.launchWhenCrew,
                   "Scripted client: the master launches the mission once this many players are in the crew")
        ->check(CLI::Range(1, 8));
    cli.add_flag("--walk", s.walk, "Scripted client: the ape walks to and fro (two seconds each way) once another ape is in the map");
    cli.add_flag("--fast-win", s.fastWin, "Scripted client: as master, fly the mission to a landing within seconds");
    cli.add_flag("--play-again", s.playAgain, "Scripted client: as master, play again from the summary");
    cli.add_flag("--keep-playing", s.keepPlaying,
                 "Scripted client: with --play-again and --launch-when-crew, launch and play again in every next room");
    // A code the game would refuse stops the program here, with the reason, before anything starts.
    cli.parse_complete_callback([&o] {
        // This waits for the end of parsing because the rule depends on --session-flow, which may
        // stand after the code on the command line. An empty string means the flag was not given.
        // Throwing ValidationError makes a bad code fail the parse just as a value out of range
        // does.
        for (auto [flag, code] : {std::pair{"--host-code", &o.script.hostCode}, std::pair{"--join-code", &o.script.joinCode}})
            if (!code->empty())
                if (std::string why = RoomCodeProblem(*code, o.script.sessionFlow); !why.empty())
                    throw CLI::ValidationError(flag, *code + ": " + why);
    });
}

// The default transport is cleared before the relay stops, so no new session can pick up a
// transport that points at a stopped relay. There is no embedded relay when the flags named one.
NetSetup::~NetSetup() {
    engine::net::SetDefaultTransport(nullptr);
    if (embedded_) embedded_->Stop();
}

bool NetSetup::Install(const NetOptions& o, std::string& error) {
    // RunGame accepts options from any caller, so codes that never went through the command line
    // parser are checked here too.
    for (const std::string* code : {&o.script.hostCode, &o.script.joinCode})
        if (!code->empty())
            if (std::string why = RoomCodeProblem(*code, o.script.sessionFlow); !why.empty()) {
                error = why;
                return false;
            }
    if (!o.script.region.empty() && !IsValidRegionCode(o.script.region)) {
        error = "bad region code '" + o.script.region + "'";
        return false;
    }
    engine::net::udp::UdpLinkOptions link;
    link.timeout = o.timeout;
    link.lossRate = o.loss;
    // The flag's range starts at 0, so a negative value means it was not given and the environment
    // variable decides.
    if (link.lossRate < 0) {
        const char* env = std::getenv("ORVANE_NET_LOSS");
        link.lossRate = env ? std::atof(env) : 0;
        // Written as a negated range so that NaN, which atof can return and which fails every
        // comparison, is refused along with values such as 0.95.
        if (!(link.lossRate >= 0 && link.lossRate <= 0.9)) {
            error = "ORVANE_NET_LOSS must lie between 0 and 0.9";
            return false;
        }
    }
    if (link.lossRate > 0) engine::Debug::Log(Format("Network: dropping {0} of the datagrams of this client (test loss)", link.lossRate));

    // The three sources add up in this order, and a later one does not replace an earlier one. The
    // first that cannot be read ends the setup.
    std::vector<engine::net::udp::RegionEndpoint> table;
    if (!o.relay.empty()) {
        auto relay = ParseEndpoint(o.relay, error);
        if (!relay) return false;
        table.push_back(engine::net::udp::RegionEndpoint{"", *relay});
    }
    if (!o.regionsFile.empty()) {
        auto file = LoadRegionSettings(o.regionsFile, error);
        if (!file) return false;
        table.insert(table.end(), file->begin(), file->end());
    }
    for (const auto& flag : o.regionRelays) {
        auto entry = ParseRegionFlag(flag, error);
        if (!entry) return false;
        table.push_back(*entry);
    }
    // Has to be settled before the embedded relay joins the table. With no relay flags the table
    // is empty here and the default is "lan"; with --relay it holds one entry and the default is
    // "off". An explicit value wins in both cases.
    std::string discover = o.discover.empty() ? (table.empty() ? "lan" : "off") : o.discover;
    if (table.empty()) {
        engine::net::udp::RelayHostOptions local;
        local.bindAddress = o.localRelayBind;
        local.region = "local";
        // Every region a room code can name, so a code from anywhere is hosted and joined here.
        local.alsoServes.assign(RoomCode::RegionCodes.begin(), RoomCode::RegionCodes.end());
        // The relay's session events (room codes, who joined from where) stay out of the
        // player's log, in a file of their own beside it, with addresses shown in part.
        std::filesystem::path logFolder = engine::Debug::LogFilePath().empty()
                                              ? std::filesystem::path(engine::Application::persistentDataPath())
                                              : std::filesystem::path(engine::Debug::LogFilePath()).parent_path();
        local.eventLogPath = (logFolder / "Relay.log").string();
        local.partialAddresses = true;
        // The default port, so a game elsewhere can be pointed at this one; a second game on
        // this machine finds it taken and takes a free one (discovery finds both).
        bool fixedPort = !o.localRelayPort;
        // fixedPort is true only when no port was given. An explicit 0 is still a value, so it
        // leaves fixedPort false and is passed on as 0. The narrowing cast fits because the flag
        // is limited to 65535.
        local.port = static_cast<std::uint16_t>(o.localRelayPort.value_or(kDefaultRelayPort));
        std::optional<std::uint16_t> announce;
        if (discover != "off") announce = kDefaultDiscoveryPort;
        embedded_ = std::make_unique<engine::net::udp::EmbeddedRelay>();
        if (!embedded_->Start(local, error, announce)) {
            if (fixedPort) {
                engine::Debug::Log(Format("Network: port {0} is taken ({1}); the embedded relay takes a free one", local.port, error));
                // Port 0 asks the system for a free port; the number it chose is read back through
                // Port() below.
                local.port = 0;
                error.clear();
            }
            // A port the player asked for is not swapped for another: the first half of the
            // condition then ends the setup without a second attempt. Only the default port gets
            // one.
            if (!fixedPort || !embedded_->Start(local, error, announce)) {
                error = "the embedded relay cannot start: " + error;
                // Dropped so that the destructor does not call Stop on a relay that never started.
                embedded_.reset();
                return false;
            }
        }
        std::string reach = o.localRelayBind == "0.0.0.0" ? std::string("127.0.0.1") : o.localRelayBind;
        // No code: it serves whatever region a join names.
        table.push_back(engine::net::udp::RegionEndpoint{"", engine::net::udp::UdpEndpoint{reach, embedded_->Port()}});
        engine::Debug::Log(Format("Network: embedded relay on {0}:{1}", o.localRelayBind, embedded_->Port()));
    }
    auto transport = std::make_shared<engine::net::udp::RegionalTransport>(std::move(table), link);
    if (discover != "off")
        transport->DiscoverJoins(DiscoveryTargets(discover == "lan" ? engine::net::udp::DiscoveryScope::Network : engine::net::udp::DiscoveryScope::Machine));
    // Comes last, after discovery is configured, so a session never sees a half-prepared
    // transport.
    engine::net::SetDefaultTransport(std::move(transport));
    return true;
}

} // namespace Orvane::Setup
