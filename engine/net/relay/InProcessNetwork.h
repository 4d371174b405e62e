#pragma once
// The session service in the same process as its peers: a transport whose links are
// queues, with optional latency and loss. A lost message is sent again after
// `retransmitDelay`, and the messages behind it on the same link wait for it (reliable,
// ordered delivery, as over a reliable UDP channel). Time comes from a clock the owner
// sets (tests and the cluster harness use their manual clock); messages are delivered
// whenever any link is used, so peers stepped in turn on one thread exchange them
// deterministically.
#include "engine/net/Transport.h"
#include "engine/net/relay/SessionService.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine::net::relay {

struct LinkConditions {
    // One way, in seconds.
    double latency = 0;
    // The chance that a message is lost (and sent again; a voice frame is not).
    double lossRate = 0;
    double retransmitDelay = 0.1;
    // State messages as over an unreliable channel: the chance one is lost for good, and a
    // random extra delay of up to this many seconds, by which one can arrive after later ones.
    double stateLossRate = 0;
    double stateJitter = 0;
    std::uint32_t seed = 1;
};

class InProcessNetwork : public INetTransport {
public:
    explicit InProcessNetwork(ServiceOptions options = {});
    ~InProcessNetwork() override;

    std::shared_ptr<INetConnection> Connect() override;

    // Seconds; the default is the process's steady clock.
    void SetClock(std::function<double()> clock);
    double Now() const;
    // Applies to messages sent from now on.
    void SetConditions(LinkConditions conditions);
    const LinkConditions& Conditions() const;
    // While false, Connect answers null (the service cannot be reached).
    void SetAcceptingConnections(bool accepting);

    SessionService& Service();
    // Delivers every message that is due, both ways.
    void Pump();
    // Cuts a link without a goodbye: the service sees its peer leave at once, the peer
    // finds its link lost.
    void Sever(const std::shared_ptr<INetConnection>& connection);
    void Sever(ClientId client);
    ClientId ClientIdOf(const std::shared_ptr<INetConnection>& connection) const;

    // Totals over every link since the network was made.
    TransportStats TotalStats() const;

private:
    struct Core;
    class Connection;
    std::shared_ptr<Core> core_;
};

} // namespace engine::net::relay
