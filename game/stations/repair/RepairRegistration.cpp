/*
 * Registers the repair stations' components and assets with the engine's type registry, each under
 * a fixed text name.
 */
#include "game/stations/repair/RepairRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/stations/repair/CoverPanelScrewComponent.h"
#include "game/stations/repair/ReplaceItemTaskComponent.h"
#include "game/stations/repair/ReplaceScrewedItemTaskComponent.h"
#include "game/stations/repair/ReplaceScrewsTaskComponent.h"

namespace Orvane::Stations {

void RegisterRepairTypes() {
    // The text is independent of the C++ name: this class lives in Orvane::Stations but is
    // registered under Orvane::Interactable. Renaming or moving a class therefore leaves its
    // registered name as it is, and changing the text changes the name the registry knows.
    engine::RegisterComponent<CoverPanelScrewComponent>("Orvane::Interactable::CoverPanelScrewComponent");
    engine::RegisterComponent<ReplaceScrewsTaskComponent>("Orvane::Interactable::ReplaceScrewsTaskComponent");
    // Task configs go through RegisterAsset, while the station parts around them go through
    // RegisterComponent.
    engine::RegisterAsset<ReplaceScrewsTaskSO>("ReplaceScrewsTaskSO");
    engine::RegisterComponent<ReplaceItemSlotComponent>("Orvane::Interactable::ReplaceItemSlotComponent");
    engine::RegisterComponent<ReplaceItemTaskComponent>("Orvane::Interactable::ReplaceItemTaskComponent");
    engine::RegisterAsset<ReplaceItemTaskSO>("ReplaceItemTaskSO");
    engine::RegisterComponent<ReplaceScrewedItemTaskComponent>("Orvane::Interactable::ReplaceScrewedItemTaskComponent");
    engine::RegisterComponent<ReplaceScrewedItemSlotComponent>("Orvane::Interactable::ReplaceScrewedItemSlotComponent");
    engine::RegisterComponent<ReplaceScrewedItemCoverComponent>("Orvane::Interactable::ReplaceScrewedItemCoverComponent");
    engine::RegisterAsset<ReplaceScrewedItemTaskSO>("ReplaceScrewedItemTaskSO");
}

} // namespace Orvane::Stations
