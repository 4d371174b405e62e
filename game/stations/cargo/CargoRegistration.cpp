/*
 * Hands the cargo puzzle's two asset types and ten component types to the engine's type registry
 * in a single call, keeping no state of its own. The leading :: takes the asset types from global
 * scope, while the component names are looked up from this namespace outward.
 */
#include "game/stations/cargo/CargoRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/stations/cargo/ArrangeCargo.h"

namespace Orvane::Interactable {

void RegisterCargoTypes() {
    engine::RegisterAsset<::ArrangeCargoTemplateSO>();
    engine::RegisterAsset<::ArrangeCargoTaskSO>();
    engine::RegisterComponent<ArrangeCargoGridSquare>();
    engine::RegisterComponent<ArrangeCargoGrid>();
    engine::RegisterComponent<ArrangeCargoBlocker>();
    engine::RegisterComponent<ArrangeCargoGoal>();
    engine::RegisterComponent<ArrangeCargoPusherComponent>();
    engine::RegisterComponent<ArrangeCargoPushDirectionComponent>();
    engine::RegisterComponent<ArrangeCargoPusherExplodeComponent>();
    engine::RegisterComponent<ArrangeCargoPlayerImpulser>();
    engine::RegisterComponent<ArrangeCargoTaskComponent>();
    engine::RegisterComponent<ArrangeCargoResetComponent>();
}

} // namespace Orvane::Interactable
