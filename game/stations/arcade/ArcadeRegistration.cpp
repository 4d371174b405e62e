/*
 * Registers the asset and component types of the three arcade cabinets: settings and templates as
 * assets; tasks, state machines, screens and moving pieces as components. It has no guard of its
 * own against a second call and relies on the call_once in RegisterStationTypes, which also
 * registers the interactable types beforehand.
 */
#include "game/stations/arcade/ArcadeRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/stations/arcade/MonkeyRunner.h"
#include "game/stations/arcade/SolarCollection.h"
#include "game/stations/arcade/SortMedication.h"

namespace Orvane::Interactable {

void RegisterArcadeTypes() {
    // The leading colons pick the two asset types from the global namespace, while this cabinet's
    // components are found in Orvane::Interactable.
    engine::RegisterAsset<::SolarCollectionTemplateSO>();
    engine::RegisterAsset<::SolarCollectionTaskSO>();
    engine::RegisterComponent<SolarCollectionTaskComponent>();
    engine::RegisterComponent<SolarCollectionStateMachine>();
    engine::RegisterComponent<SolarCollectionTitleStateBehaviour>();
    engine::RegisterComponent<SolarCollectionGameStateBehaviour>();
    engine::RegisterComponent<SolarCollectionWinStateBehaviour>();
    engine::RegisterComponent<SolarCollectionLoseStateBehaviour>();
    using namespace MonkeyRunner;
    // The using directive above lasts to the end of the function, not just for this group.
    engine::RegisterAsset<MonkeyRunnerTaskSO>();
    engine::RegisterComponent<MonkeyRunnerTaskComponent>();
    engine::RegisterComponent<MonkeyRunnerStateMachine>();
    engine::RegisterComponent<MonkeyRunnerTitleStateBehaviour>();
    engine::RegisterComponent<MonkeyRunnerGameStateBehaviour>();
    engine::RegisterComponent<MonkeyRunnerWinStateBehaviour>();
    engine::RegisterComponent<MonkeyRunnerSpawner>();
    engine::RegisterComponent<MonkeyRunnerFlipbookController>();
    engine::RegisterComponent<BananaObjectController>();
    engine::RegisterComponent<ObstacleObjectController>();
    using namespace SortMedication;
    // From here both cabinet namespaces are open, so a type name that exists in both would be
    // ambiguous and need qualifying.
    engine::RegisterAsset<MedicationTemplateSO>();
    engine::RegisterAsset<SortMedicationTaskSO>();
    engine::RegisterComponent<SortMedicationTaskComponent>();
    engine::RegisterComponent<SortMedicationStateMachine>();
    engine::RegisterComponent<SortMedicationTitleStateBehaviour>();
    engine::RegisterComponent<SortMedicationGameStateBehaviour>();
    engine::RegisterComponent<SortMedicationWinStateBehaviour>();
    engine::RegisterComponent<SortMedicationLoseStateBehaviour>();
    engine::RegisterComponent<SortMedicationCompleteStateBehaviour>();
    engine::RegisterComponent<BottleController>();
    engine::RegisterComponent<PillBehaviour>();
    engine::RegisterComponent<MedicationPillSpawner>();
}

} // namespace Orvane::Interactable
