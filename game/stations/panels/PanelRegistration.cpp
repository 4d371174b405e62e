/*
 * Makes the panels' task configurations (RegisterAsset) and scene components (RegisterComponent)
 * known to the engine's type registry in one call, grouped by panel with the configuration ahead
 * of its components. It keeps no state of its own.
 */
#include "game/stations/panels/PanelRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/stations/panels/AsteroidScanner.h"
#include "game/stations/panels/PatternMatching.h"
#include "game/stations/panels/SetCourse.h"
#include "game/stations/panels/SystemReset.h"
#include "game/stations/panels/ToggleMatchingTaskComponent.h"

namespace Orvane::Interactable {

void RegisterPanelTypes() {
    engine::RegisterAsset<ToggleMatchingTaskSO>();
    engine::RegisterComponent<ToggleMatchingTaskComponent>();
    engine::RegisterAsset<SystemResetTaskSO>();
    engine::RegisterComponent<SystemResetSwitchComponent>();
    // The leading :: takes the class from the global namespace, as for RoomDecalSetter and
    // PatternMatchingSymbolLayout below; without it, a class of the same name in
    // Orvane::Interactable would be chosen.
    engine::RegisterComponent<::SystemResetTaskComponent>();
    engine::RegisterComponent<::RoomDecalSetter>();
    engine::RegisterAsset<AsteroidScannerTaskSO>();
    engine::RegisterComponent<AsteroidScannerTaskComponent>();
    engine::RegisterComponent<AsteroidScannerTemplate>();
    engine::RegisterComponent<AsteroidScannerPiece>();
    engine::RegisterComponent<Vellora::ZRT::AsteroidScannerSolutionHud>();
    engine::RegisterAsset<PatternMatchingTaskSO>();
    engine::RegisterComponent<::PatternMatchingSymbolLayout>();
    engine::RegisterComponent<PatternMatchingSymbol>();
    engine::RegisterComponent<PatternMatchingSymbolButton>();
    engine::RegisterComponent<PatternMatchingSolutionComponent>();
    engine::RegisterComponent<PatternMatchingTaskComponent>();
    engine::RegisterAsset<SetCourseTaskSO>();
    engine::RegisterComponent<SetCourseTemplate>();
    engine::RegisterComponent<SetCourseTaskComponent>();
}

} // namespace Orvane::Interactable
