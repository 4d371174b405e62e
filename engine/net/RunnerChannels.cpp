// Messages of other modules (voice) over the runner's link to the session service.
#include "engine/net/NetworkRunner.h"

namespace engine::net {

void NetworkRunner::SetMessageHandler(wire::Msg type, MessageHandler handler) {
    if (handler)
        messageHandlers_[type] = std::move(handler);
    else
        messageHandlers_.erase(type);
}

bool NetworkRunner::SendChannelMessage(std::vector<std::uint8_t> message) {
    if (!IsRunning() || mode_ != net::GameMode::Shared || !CanSend() || message.empty()) return false;
    Send(std::move(message));
    return true;
}

} // namespace engine::net
