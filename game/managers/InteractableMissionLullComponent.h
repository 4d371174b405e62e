#pragma once
// The least of the lull console that the Play state checks a lull request against: whether
// the console can grant its one lull now, and the player who is using it (the interaction
// subsystem's focus player). The consoles' own rules replace it, keeping these members.
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/Networked.h"
#include "engine/net/PlayerRef.h"

namespace Orvane {

class InteractableMissionLullComponent : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(InteractableMissionLullComponent)
public:
    engine::net::Networked<bool> IsAvailable{this, "IsAvailable", false};
    engine::net::Networked<engine::net::PlayerRef> FocusPlayer{this, "FocusPlayer"};

    // The console of the loaded scenes, or none.
    static InteractableMissionLullComponent* Find();
};

} // namespace Orvane
