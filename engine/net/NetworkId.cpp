/*
 * Turns player references and object ids into bracketed text; raw 7 gives "[Player:7]", while 0,
 * -1 and anything lower get fixed words.
 */
#include "engine/net/NetworkId.h"
#include "engine/net/PlayerRef.h"

namespace engine::net {

std::string PlayerRef::ToString() const {
    if (raw > 0) return "[Player:" + std::to_string(raw) + "]";
    if (raw == 0) return "[Player:None]";
    if (raw == -1) return "[Player:MasterClient]";
    return "[Player:Invalid]";
}

std::string NetworkId::ToString() const { return "[Id:" + std::to_string(Raw) + "]"; }

} // namespace engine::net
