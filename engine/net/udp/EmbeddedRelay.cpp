/*
 * Start opens the relay host on the caller's thread, so a failure is returned directly, then a
 * worker thread services host and responder in turn until Stop sets the flag and joins it.
 */
#include "engine/net/udp/EmbeddedRelay.h"

#include "engine/log/Log.h"

namespace engine::net::udp {

EmbeddedRelay::~EmbeddedRelay() { Stop(); }

bool EmbeddedRelay::Start(RelayHostOptions options, std::string& error, std::optional<std::uint16_t> discoveryPort) {
    if (thread_.joinable()) {
        error = "the embedded relay is already running";
        return false;
    }
    // Copied first because the next line moves `options` away, and the responder still needs the
    // address.
    std::string bind = options.bindAddress;
    host_ = std::make_unique<UdpRelayHost>(std::move(options));
    if (!host_->Start(error)) {
        host_.reset();
        return false;
    }
    port_ = host_->Port();
    if (discoveryPort) {
        responder_ = std::make_unique<DiscoveryResponder>();
        if (std::string why; !responder_->Open(*discoveryPort, bind, port_, why)) {
            Debug::LogWarning("Embedded relay: not announced: " + why);
            responder_.reset();
        }
    }
    // An earlier Stop left this true, which would end the new thread's loop at once.
    stop_ = false;
    thread_ = std::thread([this] {
        while (!stop_) {
            host_->Service(0.005);
            if (responder_) responder_->Service();
        }
        host_->Stop(ShutdownReason::ServerShutdown, 0.3);
    });
    return true;
}

void EmbeddedRelay::Stop() {
    if (!thread_.joinable()) return;
    stop_ = true;
    // The thread uses both objects without a lock, so they are freed only after it has ended.
    thread_.join();
    host_.reset();
    responder_.reset();
}

} // namespace engine::net::udp
