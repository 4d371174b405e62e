#pragma once
// Which messages travel on the unreliable, sequenced side of a UDP link: the state of
// objects (State from a peer, StateRelay from the relay). Everything else (joins, spawns,
// authority, RPCs, the session's changes) is reliable and ordered. Both kinds share one
// ENet channel, so a state message never overtakes the spawn or authority change sent
// before it; a stale one is dropped, a lost one is not sent again (the next state message
// carries whatever was not acknowledged). State messages are made to fit one datagram.
#include <cstddef>
#include <cstdint>
#include <span>

namespace engine::net::udp {

bool IsStateMessage(std::span<const std::uint8_t> message);
// State and voice frames: sent unreliably (a late voice frame is worth nothing).
bool IsUnreliableMessage(std::span<const std::uint8_t> message);

} // namespace engine::net::udp
