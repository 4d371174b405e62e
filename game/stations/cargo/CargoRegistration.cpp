/*
 * Registers the puzzle's two assets and then its components with the engine's type registry, all
 * in one call that keeps no record of having run.
 */
#include "game/stations/cargo/CargoRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/stations/cargo/ArrangeCargo.h"

namespace Orvane::Stations {

void RegisterCargoTypes() {
    // The leading :: takes these two types from the global namespace, where lookup would otherwise
    // begin in Orvane::Stations.
    engine::RegisterAsset<::ArrangeCargoTemplateSO>();
    engine::RegisterAsset<::ArrangeCargoTaskSO>();
    // Components need RegisterComponent rather than RegisterAsset, and these live in
    // Orvane::Interactable, hence the full path.
    engine::RegisterComponent<Orvane::Interactable::ArrangeCargoGridSquare>();
    engine::RegisterComponent<Orvane::Interactable::ArrangeCargoGrid>();
    engine::RegisterComponent<Orvane::Interactable::ArrangeCargoBlocker>();
    engine::RegisterComponent<Orvane::Interactable::ArrangeCargoGoal>();
    engine::RegisterComponent<Orvane::Interactable::ArrangeCargoPusherComponent>();
    engine::RegisterComponent<Orvane::Interactable::ArrangeCargoPushDirectionComponent>();
    engine::RegisterComponent<Orvane::Interactable::ArrangeCargoPusherExplodeComponent>();
    engine::RegisterComponent<Orvane::Interactable::ArrangeCargoPlayerImpulser>();
    engine::RegisterComponent<Orvane::Interactable::ArrangeCargoTaskComponent>();
    engine::RegisterComponent<Orvane::Interactable::ArrangeCargoResetComponent>();
}

} // namespace Orvane::Stations
