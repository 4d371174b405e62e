#include "engine/net/udp/EmbeddedRelay.h"

namespace engine::net::udp {

EmbeddedRelay::~EmbeddedRelay() { Stop(); }

bool EmbeddedRelay::Start(RelayHostOptions options, std::string& error) {
    if (thread_.joinable()) {
        error = "the embedded relay is already running";
        return false;
    }
    host_ = std::make_unique<UdpRelayHost>(std::move(options));
    if (!host_->Start(error)) {
        host_.reset();
        return false;
    }
    port_ = host_->Port();
    stop_ = false;
    thread_ = std::thread([this] {
        while (!stop_) host_->Service(0.005);
        host_->Stop(ShutdownReason::ServerShutdown, 0.3);
    });
    return true;
}

void EmbeddedRelay::Stop() {
    if (!thread_.joinable()) return;
    stop_ = true;
    thread_.join();
    host_.reset();
}

} // namespace engine::net::udp
