/*
 * Exposes one transform of the hands, the back attach point, to field visitors.
 */
#include "game/core/PlayerCapabilityServices.h"

#include "engine/core/FieldCodecs.h"

namespace Orvane {

void PlayerInteractController::Reflect(engine::FieldVisitor& v) {
    v("pickupVisualAttachPointOnBackTransform", pickupVisualAttachPointOnBackTransform);
}

} // namespace Orvane
