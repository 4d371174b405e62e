#pragma once
// Which messages travel on the unreliable, sequenced side of a UDP link: the state of
// objects (State from a peer, StateRelay from the relay). Everything else (joins, spawns,
// authority, RPCs, the session's changes) is reliable and ordered. Both kinds share one
// ENet channel, so a state message never overtakes the spawn or authority change sent
// before it; a stale one is dropped, a lost one is not sent again (the runner's periodic
// whole-state resends repair it).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine::net::udp {

// A state message larger than this is split into several, so that each fits a datagram or
// two and one loss costs little.
inline constexpr size_t kStateMessageBudget = 1100;

bool IsStateMessage(std::span<const std::uint8_t> message);
// State and voice frames: sent unreliably (a late voice frame is worth nothing).
bool IsUnreliableMessage(std::span<const std::uint8_t> message);

// Splits a State or StateRelay message into messages of whole entries of at most
// `budget` bytes each (an entry larger than that goes alone). A message that is not a
// state message, or that cannot be read, comes back unchanged.
std::vector<std::vector<std::uint8_t>> SplitStateMessage(std::vector<std::uint8_t> message,
                                                         size_t budget = kStateMessageBudget);

} // namespace engine::net::udp
