/*
 * Makes the panel types known to the engine's type registry through one function, which names each
 * type by hand and discovers none itself. Task configurations go in as assets and scene behaviours
 * as components, grouped by the panel they belong to.
 */
#include "game/stations/panels/PanelRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/stations/panels/AsteroidScanner.h"
#include "game/stations/panels/PatternMatching.h"
#include "game/stations/panels/SetCourse.h"
#include "game/stations/panels/SystemReset.h"
#include "game/stations/panels/ToggleMatchingTaskComponent.h"

namespace Orvane::Stations {

// A type's namespace has to be spelled as it was declared, because the panels are split between
// the global namespace and others. The leading :: on some names starts the lookup at global scope,
// so a type of the same name in Orvane or Orvane::Stations can't be picked instead.
void RegisterPanelTypes() {
    engine::RegisterAsset<ToggleMatchingTaskSO>();
    engine::RegisterComponent<Orvane::Interactable::ToggleMatchingTaskComponent>();
    engine::RegisterAsset<Orvane::Interactable::SystemResetTaskSO>();
    engine::RegisterComponent<Orvane::Interactable::SystemResetSwitchComponent>();
    engine::RegisterComponent<::SystemResetTaskComponent>();
    engine::RegisterComponent<::RoomDecalSetter>();
    engine::RegisterAsset<AsteroidScannerTaskSO>();
    engine::RegisterComponent<Orvane::Interactable::AsteroidScannerTaskComponent>();
    engine::RegisterComponent<Orvane::Interactable::AsteroidScannerTemplate>();
    engine::RegisterComponent<Orvane::Interactable::AsteroidScannerPiece>();
    engine::RegisterComponent<Vellora::ZRT::AsteroidScannerSolutionHud>();
    engine::RegisterAsset<PatternMatchingTaskSO>();
    engine::RegisterComponent<::PatternMatchingSymbolLayout>();
    engine::RegisterComponent<Orvane::Interactable::PatternMatchingSymbol>();
    engine::RegisterComponent<Orvane::Interactable::PatternMatchingSymbolButton>();
    engine::RegisterComponent<Orvane::Interactable::PatternMatchingSolutionComponent>();
    engine::RegisterComponent<Orvane::Interactable::PatternMatchingTaskComponent>();
    engine::RegisterAsset<SetCourseTaskSO>();
    engine::RegisterComponent<Orvane::Interactable::SetCourseTemplate>();
    engine::RegisterComponent<Orvane::Interactable::SetCourseTaskComponent>();
}

} // namespace Orvane::Stations
