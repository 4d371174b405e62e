/*
 * Declares the networking flags on the command line parser and turns the parsed values into the
 * process's default transport. AddNetOptions binds flags to the fields of a NetOptions, the caller
 * parses, and NetSetup::Install then checks the values, gathers a table of relays by region and
 * hands it to a RegionalTransport. When the table stays empty, Install starts a relay inside this
 * process and lists that one. The NetSetup owns the embedded relay, so it has to live as long as
 * the transport is in use.
 */
#include "apps/orvane/NetCommandLine.h"

#include "engine/core/Application.h"
#include "engine/text/Format.h"
#include "engine/log/Log.h"
#include "engine/net/Transport.h"
#include "engine/net/udp/RegionSettings.h"
#include "engine/net/udp/RegionalTransport.h"

#include <cctype>
#include <filesystem>
#include <cstdlib>

namespace orvane_app {

using namespace engine;
using namespace engine::net::udp;

namespace {

// Accepts 1 to 32 characters, each a letter, a digit or '-': "ROOM-7" passes, "my room" fails on
// the space. An empty code fails too, so Install calls this only for codes that were given. The
// cast matters because isalnum is undefined for negative char values.
bool ValidCode(const std::string& code) {
    if (code.empty() || code.size() > 32) return false;
    for (char c : code)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    return true;
}

} // namespace

// CLI11 keeps references to the fields and writes them during parsing, so `o` must outlive the
// parse. A flag left out keeps the initial value from NetOptions.
void AddNetOptions(CLI::App& cli, NetOptions& o) {
    cli.add_option("--relay", o.relay, "The session service: a relay at HOST:PORT");
    cli.add_option("--regions", o.regionsFile, "A region table (JSON) of relays by region code");
    cli.add_option("--region-relay", o.regionRelays, "A relay of a region, CODE=HOST:PORT (repeatable)");
    cli.add_option("--local-relay-bind", o.localRelayBind, "Address of the embedded relay (default 127.0.0.1)");
    cli.add_option("--local-relay-port", o.localRelayPort, "Port of the embedded relay (default: a free one)")
        ->check(CLI::Range(0, 65535));
    cli.add_option("--net-timeout", o.timeout, "Seconds without an answer after which the link counts as lost")
        ->check(CLI::Range(0.1, 3600.0));
    // The range is checked only for a value given on the command line. The field's initial -1 lies
    // outside it on purpose of meaning "not given", which Install tests for.
    cli.add_option("--net-loss", o.loss, "Tests: share of datagrams dropped on this client's link (or ORVANE_NET_LOSS)")
        ->check(CLI::Range(0.0, 0.9));
    auto* host = cli.add_option("--host-code", o.hostCode, "Scripted client: create the session of this room code");
    auto* join = cli.add_option("--join-code", o.joinCode, "Scripted client: join the session of this room code");
    auto* pub = cli.add_flag("--public", o.publicGame, "Scripted client: find or create a public session");
    // CLI11 records an exclusion on both options, so these three calls cover each pair among the
    // three flags.
    host->excludes(join)->excludes(pub);
    join->excludes(pub);
    cli.add_option("--region", o.region, "Scripted client: the region to play in (default: the nearest)");
    cli.add_option("--players", o.players, "Scripted client: the capacity of a session it creates")->check(CLI::Range(1, 8));
    cli.add_option("--app-version", o.appVersion, "Scripted client: the application version sessions must share");
    cli.add_option("--probe-ticks", o.probeTicks, "Scripted client: ticks its networked probe counts up")
        ->check(CLI::Range(0, 1 << 20));
    cli.add_flag("--session-flow", o.sessionFlow, "Scripted client: host, join or match through the menu and the map");
    cli.add_option("--nickname", o.nickname, "Scripted client: the player's name");
    cli.add_option("--launch-after", o.launchAfter, "Scripted client: the master launches the mission after these seconds in the map");
    cli.add_flag("--walk", o.walk, "Scripted client: the ape walks forward for two seconds once another ape is in the map");
}

// The default transport is cleared first, so nobody can fetch one that leads to a relay already
// stopped. `embedded_` is null when an outside relay was named or Install did not succeed.
NetSetup::~NetSetup() {
    net::SetDefaultTransport(nullptr);
    if (embedded_) embedded_->Stop();
}

// Stops at the first problem. The default transport is replaced only in the last step, so a failed
// call leaves the earlier one in place.
bool NetSetup::Install(const NetOptions& o, std::string& error) {
    for (const std::string* code : {&o.hostCode, &o.joinCode})
        if (!code->empty() && !ValidCode(*code)) {
            error = "a room code is 1 to 32 letters, digits or '-'";
            return false;
        }
    if (!o.region.empty() && !IsValidRegionCode(o.region)) {
        error = "bad region code '" + o.region + "'";
        return false;
    }
    UdpLinkOptions link;
    link.timeout = o.timeout;
    link.lossRate = o.loss;
    // A negative rate means the flag was absent, so the environment decides, and an unset variable
    // gives 0. The flag wins when both are present.
    if (link.lossRate < 0) {
        const char* env = std::getenv("ORVANE_NET_LOSS");
        link.lossRate = env ? std::atof(env) : 0;
        // Written as a negated range so that NaN, which atof can return for "nan", is refused as
        // well: its comparisons are false. A value of 1.5 is refused by the upper bound.
        if (!(link.lossRate >= 0 && link.lossRate <= 0.9)) {
            error = "ORVANE_NET_LOSS must lie between 0 and 0.9";
            return false;
        }
    }
    if (link.lossRate > 0) Debug::Log(Format("Network: dropping {0} of the datagrams of this client (test loss)", link.lossRate));

    // Entries are added in the order --relay, region file, --region-relay, and are not checked for
    // duplicates here. A single entry from any of these is enough to keep the embedded relay from
    // starting.
    std::vector<RegionEndpoint> table;
    if (!o.relay.empty()) {
        auto relay = ParseEndpoint(o.relay, error);
        if (!relay) return false;
        // The --relay flag names no region, so its entry carries an empty region code.
        table.push_back(RegionEndpoint{"", *relay});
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
    if (table.empty()) {
        RelayHostOptions local;
        local.bindAddress = o.localRelayBind;
        // The cast loses nothing for a parsed flag, whose range check is 0 to 65535.
        local.port = static_cast<std::uint16_t>(o.localRelayPort);
        local.region = "local";
        // The relay's session events (room codes, who joined from where) stay out of the
        // player's log, in a file of their own beside it, with addresses shown in part.
        std::filesystem::path logFolder = Debug::LogFilePath().empty()
                                              ? std::filesystem::path(engine::Application::persistentDataPath())
                                              : std::filesystem::path(Debug::LogFilePath()).parent_path();
        // A player log at logs/game.log gives logs/Relay.log; without a log file the persistent
        // data folder is used.
        local.eventLogPath = (logFolder / "Relay.log").string();
        local.partialAddresses = true;
        embedded_ = std::make_unique<EmbeddedRelay>();
        if (!embedded_->Start(local, error)) {
            error = "the embedded relay cannot start: " + error;
            // Dropped so that the destructor does not call Stop on a relay that failed to start.
            embedded_.reset();
            return false;
        }
        // The wildcard address is for listening on all interfaces, not for connecting, so this
        // client uses loopback instead. Any other bind address is used as it is.
        std::string reach = o.localRelayBind == "0.0.0.0" ? std::string("127.0.0.1") : o.localRelayBind;
        // The port is read back from the running relay because the requested one may be 0, which
        // asks for a free port.
        table.push_back(RegionEndpoint{"local", UdpEndpoint{reach, embedded_->Port()}});
        Debug::Log(Format("Network: embedded relay for region local on {0}:{1}", o.localRelayBind, embedded_->Port()));
    }
    net::SetDefaultTransport(std::make_shared<RegionalTransport>(std::move(table), link));
    return true;
}

} // namespace orvane_app
