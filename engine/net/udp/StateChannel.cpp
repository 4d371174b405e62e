/*
 * Sorts messages by their first byte alone; an empty one counts as reliable.
 */
#include "engine/net/udp/StateChannel.h"

#include "engine/net/Protocol.h"

namespace engine::net::udp {

bool IsStateMessage(std::span<const std::uint8_t> message) {
    if (message.empty()) return false;
    auto type = static_cast<wire::Msg>(message[0]);
    return type == wire::Msg::State || type == wire::Msg::StateRelay;
}

// Wider than IsStateMessage: voice may be lost too, so ask that one where only object state is
// meant.
bool IsUnreliableMessage(std::span<const std::uint8_t> message) {
    if (IsStateMessage(message)) return true;
    if (message.empty()) return false;
    auto type = static_cast<wire::Msg>(message[0]);
    return type == wire::Msg::Voice || type == wire::Msg::VoiceRelay;
}

} // namespace engine::net::udp
