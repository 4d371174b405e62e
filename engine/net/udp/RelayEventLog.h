#pragma once
// One log line per session event of a relay: a link accepted or lost, a join refused, a
// session created, a player joining or leaving (and how: it left, disconnected, timed out),
// the master client changing, a session closing or hiding, a session ending. Each kind of
// line (links, joins, leaves, refusals, session changes) lets a few a second through and
// counts the rest, so a peer cycling links or joins cannot fill the disk.
//
// It watches from outside the service: the host wraps each message that can change a
// session (Begin / End) and shows it what the service sends (Sent), and the log compares
// the session before and after.
#include "engine/io/RotatingFile.h"
#include "engine/net/relay/SessionService.h"

#include <optional>
#include <span>
#include <string>
#include <unordered_map>

namespace engine::net::udp {

class RelayEventLog {
public:
    RelayEventLog(relay::SessionService& service, bool enabled) : service_(service), enabled_(enabled) {}
    // Lines go to `path` (rotated at 1 MiB, two old files kept) instead of the process log;
    // false when the file cannot be opened (lines then stay in the process log).
    bool WriteTo(const std::string& path);

    void LinkAccepted(relay::ClientId client, const std::string& address);
    void LinkLost(relay::ClientId client, bool timedOut);

    // Whether a message of this kind from a client can change its session (others are not
    // wrapped, so the busy path of state and RPCs costs nothing here).
    static bool Watches(std::span<const std::uint8_t> message);

    void Begin(relay::ClientId client, std::span<const std::uint8_t> message);
    void Sent(relay::ClientId client, std::span<const std::uint8_t> message);
    // `cause` names how a player went when it goes ("left", "disconnected", "timed out").
    void End(const char* cause = "left");

    void Line(const std::string& text) const;

private:
    struct Membership {
        std::string appVersion;
        std::string region;
        std::string session;
        PlayerRef player;
    };
    std::optional<relay::SessionSummary> Find(const Membership& m) const;
    // A line of a kind that can come in floods: `kLinesPerSecond` of each kind a second,
    // then a count of the rest (`what` names them in it).
    void Limited(int kind, const char* what, const std::string& text);
    static constexpr int kLinesPerSecond = 5;
    enum Kind { kLinks, kJoins, kLeaves, kRefusals, kChanges, kKinds };
    struct Window {
        double start = -1e9;
        int shown = 0;
        long held = 0;
        const char* what = "";
    };
    Window windows_[kKinds];

    relay::SessionService& service_;
    bool enabled_;
    // Mutable: writing a line is not a change of the log's state.
    mutable RotatingFile file_;
    std::unordered_map<relay::ClientId, Membership> members_;
    // The message being handled.
    bool active_ = false;
    relay::ClientId client_ = 0;
    std::string joinAppVersion_;
    std::optional<relay::SessionSummary> before_;
    bool joined_ = false;
    bool refused_ = false;
    std::string refusal_;
    std::optional<Membership> joinedAs_;
    bool existedBefore_ = false;
};

} // namespace engine::net::udp
