/*
 * Makes the surgery table usable by the engine: one call registers its configuration asset first,
 * then the station, its spots, dish and tool components. A new surgery component type needs its
 * own line in that function as well.
 */
#include "game/stations/surgery/SurgeryRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/stations/surgery/SurgeryTask.h"
#include "game/stations/surgery/SurgeryTools.h"

namespace Orvane::Interactable {

void RegisterSurgeryTypes() {
    engine::RegisterAsset<::SurgeryTaskSO>();
    engine::RegisterComponent<SurgeryTaskComponent>();
    engine::RegisterComponent<SurgeryIncisionSpotComponent>();
    engine::RegisterComponent<SurgeryIncisionFaultComponent>();
    engine::RegisterComponent<SurgeryRemovalSpotComponent>();
    engine::RegisterComponent<SurgeryDishComponent>();
    engine::RegisterComponent<SurgeryToolMouseController>();
    engine::RegisterComponent<SurgeryToolSlot>();
    engine::RegisterComponent<SurgerySizeHighlightAnimation>();
}

} // namespace Orvane::Interactable
