#pragma once
// A relay host on a thread of its own, inside a program that plays: the game's default
// local region, so a session can be hosted (and joined from this machine, or from the LAN
// when bound there) with no outside service. Its service is reached only through its
// socket; nothing else touches it while the thread runs.
#include "engine/net/udp/UdpRelayHost.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace engine::net::udp {

class EmbeddedRelay {
public:
    EmbeddedRelay() = default;
    ~EmbeddedRelay();
    EmbeddedRelay(const EmbeddedRelay&) = delete;
    EmbeddedRelay& operator=(const EmbeddedRelay&) = delete;

    // Binds and starts the thread; false with the reason in `error` when it cannot.
    bool Start(RelayHostOptions options, std::string& error);
    // Ends every session (ServerShutdown) and joins the thread.
    void Stop();
    bool IsRunning() const { return thread_.joinable(); }
    std::uint16_t Port() const { return port_; }

private:
    std::unique_ptr<UdpRelayHost> host_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::uint16_t port_ = 0;
};

} // namespace engine::net::udp
