#pragma once
// A peer that speaks the session protocol itself, for tests of what receivers refuse:
// whatever it claims, the session service stamps its true player on what it relays.
#include "engine/net/Protocol.h"
#include "engine/net/relay/InProcessNetwork.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testkit {

struct RawNetPeer {
    std::shared_ptr<engine::net::INetConnection> link;
    explicit RawNetPeer(engine::net::relay::InProcessNetwork& net) : link(net.Connect()) {}

    void Join(const std::string& session) {
        engine::net::wire::JoinRequest join;
        join.appVersion = "1.0";
        join.region = "eu";
        join.sessionName = session;
        link->Send(engine::net::wire::EncodeJoin(join));
    }
    // `address` is a mask of the wire's kTo… values; `target` the named player of kToPlayer.
    void Rpc(engine::net::NetworkId id, int rpcIndex, std::vector<std::uint32_t> payload, std::uint8_t address,
             engine::net::PlayerRef target = {}, int behaviourIndex = 0) {
        engine::net::wire::Writer w(engine::net::wire::Msg::Rpc);
        w.Id(id);
        w.U16(static_cast<std::uint16_t>(behaviourIndex));
        w.U16(static_cast<std::uint16_t>(rpcIndex));
        w.U8(address);
        w.Player(target);
        w.I32(1);
        w.Words(payload);
        link->Send(w.Take());
    }
};

} // namespace testkit
