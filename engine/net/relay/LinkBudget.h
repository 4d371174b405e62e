#pragma once
// What one link may cost the session service: messages and bytes a second, join attempts a
// second, and how many refused messages it may send before it is dropped. Token buckets: each
// refills at its rate up to its burst, so a legitimate peer's spikes (a join, a scene upload)
// pass while a flood runs dry within a second. Nothing here knows the transport.
#include <cstddef>

namespace engine::net::relay {

struct LinkLimits {
    // A playing peer sends a few hundred messages a second (state, input, RPCs, voice).
    double messagesPerSecond = 1000;
    double messageBurst = 2000;
    double bytesPerSecond = 512.0 * 1024;
    // Room for the largest message a peer may send at once (a master's scene objects).
    double byteBurst = 9.0 * 1024 * 1024;
    // Joining is rare; probing room codes is not.
    double joinsPerSecond = 1;
    double joinBurst = 5;
    // The session state a link's joins may have sent it: a join into a big session waits
    // until the link's share of this has refilled for its size. The burst holds one join
    // into the largest session.
    double joinBytesPerSecond = 2.0 * 1024 * 1024;
    double joinByteBurst = 20.0 * 1024 * 1024;
    // Refused or malformed messages within `refusalWindow` seconds that end the link.
    int refusalsToDisconnect = 200;
    double refusalWindow = 10;
};

class RateBudget {
public:
    RateBudget() = default;
    RateBudget(double rate, double burst, double now) : rate_(rate), burst_(burst), tokens_(burst), last_(now) {}
    // Takes `amount` when the budget holds it; false (taking nothing) when it does not.
    bool Take(double now, double amount = 1);

private:
    double rate_ = 0;
    double burst_ = 0;
    double tokens_ = 0;
    double last_ = 0;
};

class LinkBudget {
public:
    LinkBudget(const LinkLimits& limits, double now);

    enum class Verdict { Deliver, Drop, Disconnect };
    // Every message of the link, before it is read.
    Verdict OnMessage(double now, size_t bytes);
    bool AllowJoin(double now) { return joins_.Take(now); }
    // A join that sends the joiner `bytes` of session state (at most the whole burst).
    bool AllowJoinState(double now, double bytes);
    // A message the service refused; Disconnect once the link has sent too many.
    Verdict OnRefused(double now);

private:
    const LinkLimits* limits_;
    RateBudget messages_;
    RateBudget bytes_;
    RateBudget joins_;
    RateBudget joinBytes_;
    double refusalWindowStart_;
    int refusals_ = 0;
};

} // namespace engine::net::relay
