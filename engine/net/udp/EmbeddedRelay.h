#pragma once
// A relay host on a thread of its own, inside a program that plays: the game's default
// local region, so a session can be hosted (and joined from this machine, or from the LAN
// when bound there) with no outside service. Its service is reached only through its
// socket; nothing else touches it while the thread runs.
#include "engine/net/udp/LocalDiscovery.h"
#include "engine/net/udp/UdpRelayHost.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace engine::net::udp {

class EmbeddedRelay {
public:
    EmbeddedRelay() = default;
    ~EmbeddedRelay();
    EmbeddedRelay(const EmbeddedRelay&) = delete;
    EmbeddedRelay& operator=(const EmbeddedRelay&) = delete;

    // Binds and starts the thread; false with the reason in `error` when it cannot. With a
    // `discoveryPort` it also answers relay discovery there (0: a free port, for tests); a
    // discovery port that cannot be had is logged and leaves the relay running unannounced.
    bool Start(RelayHostOptions options, std::string& error, std::optional<std::uint16_t> discoveryPort = std::nullopt);
    // Ends every session (ServerShutdown) and joins the thread.
    void Stop();
    bool IsRunning() const { return thread_.joinable(); }
    std::uint16_t Port() const { return port_; }
    // The port discovery is answered on; 0 when it is not.
    std::uint16_t DiscoveryPort() const { return responder_ ? responder_->Port() : 0; }

private:
    std::unique_ptr<UdpRelayHost> host_;
    std::unique_ptr<DiscoveryResponder> responder_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::uint16_t port_ = 0;
};

} // namespace engine::net::udp
