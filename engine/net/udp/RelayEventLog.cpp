/*
 * Turns what happens to a relay's clients into log lines by comparing a client's session before
 * and after one message. Begin opens the frame and takes the earlier picture, Sent picks the
 * answer to a join out of the service's traffic, and End closes the frame, compares and writes.
 * The members_ table carries a client's session from its join until it leaves or its link goes.
 * Event lines pass through Limited, which thins floods, and then Line, which picks the file or the
 * process log.
 */
#include "engine/net/udp/RelayEventLog.h"

#include "engine/text/Format.h"
#include "engine/log/Log.h"
#include "engine/text/LogText.h"
#include "engine/core/TypeName.h"
#include "engine/net/Protocol.h"
#include "engine/net/udp/UdpTransport.h"

namespace engine::net::udp {

namespace {
// Names and regions are the peers' own bytes.
std::string Quoted(const std::string& name) { return "'" + EscapeForLog(name) + "'"; }
} // namespace

void RelayEventLog::Line(const std::string& text) const {
    if (!enabled_) return;
    if (file_.IsOpen())
        file_.WriteLine("relay: " + text);
    else
        Debug::Log("relay: " + text);
}

// A window opens with the first line that comes a second or more after the last one opened. Of 12
// joins inside it, 5 are written and 7 held; the next join after that second first writes the
// count of 7. No timer does this, so a held count waits for that next line.
void RelayEventLog::Limited(int kind, const char* what, const std::string& text) {
    if (!enabled_) return;
    Window& w = windows_[kind];
    const double now = SteadySeconds();
    if (now - w.start >= 1.0) {
        if (w.held > 0) Line(Format("\u2026 and {0} more {1} in the last second", w.held, w.what));
        w.start = now;
        w.shown = 0;
        w.held = 0;
    }
    // Only the pointer is kept until the window closes, so callers must pass text that lives on,
    // such as a literal.
    w.what = what;
    if (w.shown < kLinesPerSecond) {
        ++w.shown;
        Line(text);
    } else {
        ++w.held;
    }
}

bool RelayEventLog::WriteTo(const std::string& path) {
    if (!file_.Open(path, false)) return false;
    file_.SetRotation(1u << 20, 2);
    return true;
}

void RelayEventLog::LinkAccepted(relay::ClientId client, const std::string& address) {
    Limited(kLinks, "link events", Format("client {0} connected from {1}", client, address));
}

void RelayEventLog::LinkLost(relay::ClientId client, bool timedOut) {
    // End needs this entry to word the leave, so the host calls End before LinkLost.
    members_.erase(client);
    Limited(kLinks, "link events", Format("client {0} {1}", client, timedOut ? "timed out" : "disconnected"));
}

bool RelayEventLog::Watches(std::span<const std::uint8_t> message) {
    if (message.empty()) return true;
    switch (static_cast<wire::Msg>(message[0])) {
    case wire::Msg::Join:
    case wire::Msg::Leave:
    case wire::Msg::SetSessionFlags:
    case wire::Msg::SetMasterClient: return true;
    default: return false;
    }
}

std::optional<relay::SessionSummary> RelayEventLog::Find(const Membership& m) const {
    // All three must match: the same name in another region or app version is another session. The
    // result is a copy, so before_ keeps the old values while the service changes its own.
    for (auto& s : service_.Sessions())
        if (s.name == m.session && s.region == m.region && s.appVersion == m.appVersion) return s;
    return std::nullopt;
}

void RelayEventLog::Begin(relay::ClientId client, std::span<const std::uint8_t> message) {
    active_ = true;
    client_ = client;
    // Left over from the last frame, these would make End report a join or a refusal again.
    joined_ = refused_ = false;
    joinedAs_.reset();
    before_.reset();
    joinAppVersion_.clear();
    if (!message.empty() && static_cast<wire::Msg>(message[0]) == wire::Msg::Join) {
        try {
            wire::Reader r(message);
            // Read only to step past it to the version, which Sent later puts into the membership.
            r.U16();
            joinAppVersion_ = r.Str();
        } catch (const wire::MalformedMessage&) {
        }
    }
    auto it = members_.find(client);
    if (it != members_.end()) before_ = Find(it->second);
}

void RelayEventLog::Sent(relay::ClientId client, std::span<const std::uint8_t> message) {
    // The host shows messages to other clients here too; only those to the client being handled
    // can answer its request.
    if (!active_ || client != client_ || message.empty()) return;
    try {
        wire::Reader r(message);
        if (r.Type() == wire::Msg::JoinRefused) {
            // Read in a statement of its own, ahead of the text, because C++ does not fix the
            // order in which a call's arguments are evaluated.
            auto reason = static_cast<ShutdownReason>(r.I32());
            refusal_ = Format("{0} ({1})", EnumName(reason), EscapeForLog(r.Str(), 160));
            refused_ = true;
        } else if (r.Type() == wire::Msg::Joined) {
            Membership m;
            // The reads must follow the wire order; the bare ones step over fields the log does
            // not use.
            m.player = r.Player();
            r.U32();
            r.I32();
            r.U16();
            wire::SessionData data = wire::GetSessionData(r);
            m.session = data.name;
            m.region = data.region;
            m.appVersion = joinAppVersion_;
            r.Player();
            // A count of 1 is logged as a session created, 2 or more as one joined.
            existedBefore_ = r.U16() > 1;
            joinedAs_ = std::move(m);
            joined_ = true;
        }
    } catch (const wire::MalformedMessage&) {
    }
}

void RelayEventLog::End(const char* cause) {
    if (!active_) return;
    active_ = false;
    if (refused_) Limited(kRefusals, "refused joins", Format("client {0} was refused: {1}", client_, refusal_));
    if (joined_ && joinedAs_) {
        const Membership& m = *joinedAs_;
        members_[client_] = m;
        auto s = Find(m);
        int players = s ? s->players : 0;
        int capacity = s ? s->maxPlayers : 0;
        if (existedBefore_)
            Limited(kJoins, "joins", Format("client {0} joined session {1} as {2} ({3}/{4})", client_, Quoted(m.session), m.player.ToString(),
                        players, capacity));
        else
            Limited(kJoins, "joins", Format("session {0} created in region {1} by client {2} as {3} ({4}/{5}, {6}, {7})", Quoted(m.session), EscapeForLog(m.region),
                        client_, m.player.ToString(), players, capacity, s && s->open ? "open" : "closed",
                        s && s->visible ? "visible" : "hidden"));
        return;
    }
    auto it = members_.find(client_);
    if (it == members_.end() || !before_) return;
    // A copy, because erasing the entry below would leave a reference dangling while the lines
    // still need the names.
    const Membership m = it->second;
    auto after = Find(m);
    bool gone = !service_.PlayerOf(client_).IsRealPlayer();
    if (gone) {
        members_.erase(it);
        std::string rest;
        if (after) {
            rest = Format(" ({0}/{1})", after->players, after->maxPlayers);
            // With 12 objects before and 9 after, the line ends in "3 of its objects despawned".
            if (after->objects < before_->objects) rest += Format("; {0} of its objects despawned", before_->objects - after->objects);
        }
        Limited(kLeaves, "leaves", Format("{0} (client {1}) {2} session {3}{4}", m.player.ToString(), client_, cause, Quoted(m.session), rest));
        if (!after) {
            Limited(kLeaves, "leaves", Format("session {0} ended", Quoted(m.session)));
            return;
        }
    }
    if (!after) return;
    // Reached after a leave as well when the session lives on, since the leaver may have been its
    // master.
    if (after->master != before_->master)
        Limited(kChanges, "session changes", Format("session {0}: the master client is now {1}", Quoted(m.session), after->master.ToString()));
    if (after->open != before_->open)
        Limited(kChanges, "session changes", Format("session {0} is now {1}", Quoted(m.session), after->open ? "open" : "closed"));
    if (after->visible != before_->visible)
        Limited(kChanges, "session changes", Format("session {0} is now {1}", Quoted(m.session), after->visible ? "visible" : "hidden"));
}

} // namespace engine::net::udp
