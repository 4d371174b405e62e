#pragma once
// The timed side effects on one ape, held by the ape's own client (its state authority). The
// movement speed asks it for the buffed speed and the vitals for the oxygen regulator; the
// sickness and speed flags are read from the replicated list on every peer.
#include "game/managers/BasePenaltyController.h"

class PlayerPenaltyController : public BasePenaltyController {
    ENGINE_COMPONENT(PlayerPenaltyController)
};
