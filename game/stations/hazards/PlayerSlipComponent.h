#pragma once
// A slippery object (fixed in a room, or a carried item that lies still) that knocks over an
// ape walking into it: an impulse with a stun, seen by everybody, then a per-player cooldown
// before the same ape can slip on it again. Each ape's own client decides its slips; the
// cooldowns live on the object's state authority and replicate.
//
// A slip report is honoured only from the slipping player's own peer.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkDictionary.h"
#include "engine/net/PlayerRef.h"
#include "engine/net/Rpc.h"
#include "engine/physics/PhysicsMessages.h"

namespace KestrumGames::Atoms {
class FloatAtomVariable;
}
namespace Orvane::Pickupable {
class Pickupable;
}
namespace Player {
class PlayerController;
}

namespace Orvane::Interactable {

class PlayerSlipComponent : public engine::net::NetworkBehaviour, public engine::physics::ITriggerReceiver {
    ENGINE_COMPONENT(PlayerSlipComponent)
public:
    static constexpr int kMaxSlipTimes = 17;

    // When set, the slip exists only while that item lies still and nobody holds it.
    engine::Ref<Orvane::Pickupable::Pickupable> Pickupable;
    float ImpulseDirectionalForce = 10;
    float ImpulseUpwardForce = 6;
    // Shared by every slip that uses the same variable; none is a stun of 0 s.
    engine::Ref<KestrumGames::Atoms::FloatAtomVariable> MinStunTime;
    // Extra cooldown after the stun.
    float BufferTime = 0;
    engine::EventList<> OnSlip;

    // Seconds left before each player may slip here again.
    engine::net::NetworkDictionary<engine::net::PlayerRef, float, kMaxSlipTimes> PlayerSlipTimes{this, "PlayerSlipTimes"};

    engine::net::Rpc<engine::net::PlayerRef> Rpc_PlayerSlipped{this, "Rpc_PlayerSlipped", engine::net::RpcSources::PlayerArgument(0),
                                                               engine::net::RpcTargets::All, &PlayerSlipComponent::OnPlayerSlipped};

    void ImpulsePlayer(::Player::PlayerController* player);
    bool ShouldCauseSlip(::Player::PlayerController* player) const;
    float StunTime() const;

    void OnTriggerEnter(engine::physics::Collider* other) override;
    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnPlayerSlipped(engine::net::PlayerRef player, const engine::net::RpcInfo& info);
};

} // namespace Orvane::Interactable
