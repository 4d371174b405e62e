#pragma once
// A room's doors: a networked switch and the doors' animator. When it spawns it registers
// with its room's volume, which closes the doors while any cause holds them closed.
#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/Networked.h"
#include "game/core/RoomSO.h"

namespace engine::render {
class Animator;
}

namespace Orvane::Map {

class ModuleLinkComponent : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(ModuleLinkComponent)
public:
    // The animator's bool parameter, hashed once for the class.
    static int IsClosedHash();

    engine::Ref<RoomSO> Room;
    engine::Ref<engine::render::Animator> DoorAnimator;
    engine::net::Networked<bool> IsClosed{this, "IsClosed", false, &ModuleLinkComponent::OnIsClosedChanged};

    // Writes the switch and moves the doors at once (other peers follow in the render step).
    void SetDoorsClosed(bool value);

    void Spawned() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnIsClosedChanged();
};

} // namespace Orvane::Map
