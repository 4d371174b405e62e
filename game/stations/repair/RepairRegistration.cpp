/*
 * Registers the components and config assets of the repair stations with the engine's type
 * registry. Stations, their slots, covers and screws are each registered as a type of their own,
 * so a new repair type needs its own line here.
 */
#include "game/stations/repair/RepairRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/stations/repair/CoverPanelScrewComponent.h"
#include "game/stations/repair/ReplaceItemTaskComponent.h"
#include "game/stations/repair/ReplaceScrewedItemTaskComponent.h"
#include "game/stations/repair/ReplaceScrewsTaskComponent.h"

namespace Orvane::Interactable {

void RegisterRepairTypes() {
    engine::RegisterComponent<CoverPanelScrewComponent>();
    engine::RegisterComponent<ReplaceScrewsTaskComponent>();
    // The leading :: is there because the config assets live in the global namespace, unlike the
    // components.
    engine::RegisterAsset<::ReplaceScrewsTaskSO>();
    engine::RegisterComponent<ReplaceItemSlotComponent>();
    engine::RegisterComponent<ReplaceItemTaskComponent>();
    engine::RegisterAsset<::ReplaceItemTaskSO>();
    engine::RegisterComponent<ReplaceScrewedItemTaskComponent>();
    engine::RegisterComponent<ReplaceScrewedItemSlotComponent>();
    engine::RegisterComponent<ReplaceScrewedItemCoverComponent>();
    engine::RegisterAsset<::ReplaceScrewedItemTaskSO>();
}

} // namespace Orvane::Interactable
