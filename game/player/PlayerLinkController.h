#pragma once
// Ties a networked object to one player: the link is written once by the state authority, right
// after the per-player object spawns, and the object follows that player's avatar on every peer.
// FollowLinkedPlayer makes a plain object follow such a link.
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/Networked.h"
#include "engine/net/PlayerRef.h"

namespace engine {
class Transform;
}
namespace Player {
class PlayerController;
}

class PlayerLinkController : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(PlayerLinkController)
public:
    engine::net::Networked<engine::net::PlayerRef> PlayerRef{this, "PlayerRef"};

    // Written at the next tick of the state authority.
    void SetPlayerRef(engine::net::PlayerRef playerRef) { playerRefToSet = playerRef; }
    // The linked avatar, looked up until found and then kept.
    ::Player::PlayerController* PlayerController();
    engine::Transform* PlayerTransform();

    void FixedUpdateNetwork() override;
    void Render() override;

private:
    engine::net::PlayerRef playerRefToSet = engine::net::PlayerRef::None();
    engine::Ref<::Player::PlayerController> playerController;
    engine::Ref<engine::Transform> playerTransform;
};

class FollowLinkedPlayer : public engine::Behaviour {
    ENGINE_COMPONENT(FollowLinkedPlayer)
public:
    engine::Ref<PlayerLinkController> playerLinkController;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void LateUpdate() override;

private:
    engine::Ref<engine::Transform> playerTransform;
};
