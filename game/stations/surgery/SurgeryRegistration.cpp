/*
 * Binds the surgery table's asset and component classes to the names the type registry knows them
 * by, in one call.
 */
#include "game/stations/surgery/SurgeryRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/stations/surgery/SurgeryTask.h"
#include "game/stations/surgery/SurgeryTools.h"

namespace Orvane::Stations {

void RegisterSurgeryTypes() {
    engine::RegisterAsset<SurgeryTaskSO>("SurgeryTaskSO");
    // The component names carry the Orvane::Interactable prefix although this code sits in
    // Orvane::Stations, and the asset name carries none, so a name can't be derived from the C++
    // scope and must be kept as written.
    engine::RegisterComponent<SurgeryTaskComponent>("Orvane::Interactable::SurgeryTaskComponent");
    engine::RegisterComponent<SurgeryIncisionSpotComponent>("Orvane::Interactable::SurgeryIncisionSpotComponent");
    engine::RegisterComponent<SurgeryIncisionFaultComponent>("Orvane::Interactable::SurgeryIncisionFaultComponent");
    engine::RegisterComponent<SurgeryRemovalSpotComponent>("Orvane::Interactable::SurgeryRemovalSpotComponent");
    engine::RegisterComponent<SurgeryDishComponent>("Orvane::Interactable::SurgeryDishComponent");
    engine::RegisterComponent<SurgeryToolMouseController>("Orvane::Interactable::SurgeryToolMouseController");
    engine::RegisterComponent<SurgeryToolSlot>("Orvane::Interactable::SurgeryToolSlot");
    engine::RegisterComponent<SurgerySizeHighlightAnimation>("Orvane::Interactable::SurgerySizeHighlightAnimation");
}

} // namespace Orvane::Stations
