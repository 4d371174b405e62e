/*
 * Registers the asset and component types of the three arcade cabinets, SolarCollection,
 * MonkeyRunner and SortMedication, one cabinet after another. Each call ties a C++ type to a name
 * string. Within a cabinet the assets come first, then the task component, the state machine, its
 * screens and, where the cabinet has them, the pieces used in play. The function has no guard of
 * its own against being run twice; RegisterStationTypes supplies it.
 */
#include "game/stations/arcade/ArcadeRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/stations/arcade/MonkeyRunner.h"
#include "game/stations/arcade/SolarCollection.h"
#include "game/stations/arcade/SortMedication.h"

namespace Orvane::Stations {

void RegisterArcadeTypes() {
    // These two assets are registered under bare names, unlike the other types here, whose strings
    // carry a namespace.
    engine::RegisterAsset<SolarCollectionTemplateSO>("SolarCollectionTemplateSO");
    engine::RegisterAsset<SolarCollectionTaskSO>("SolarCollectionTaskSO");
    // The string is independent of the C++ scope: the type is found from Orvane::Stations, yet its
    // name says Orvane::Interactable. The compiler does not compare the two, so renaming a class
    // leaves its registered name as it was, and a mistyped string still builds.
    engine::RegisterComponent<SolarCollectionTaskComponent>("Orvane::Interactable::SolarCollectionTaskComponent");
    engine::RegisterComponent<SolarCollectionStateMachine>("Orvane::Interactable::SolarCollectionStateMachine");
    engine::RegisterComponent<SolarCollectionTitleStateBehaviour>("Orvane::Interactable::SolarCollectionTitleStateBehaviour");
    engine::RegisterComponent<SolarCollectionGameStateBehaviour>("Orvane::Interactable::SolarCollectionGameStateBehaviour");
    engine::RegisterComponent<SolarCollectionWinStateBehaviour>("Orvane::Interactable::SolarCollectionWinStateBehaviour");
    engine::RegisterComponent<SolarCollectionLoseStateBehaviour>("Orvane::Interactable::SolarCollectionLoseStateBehaviour");
    using namespace MonkeyRunner;
    // The using directive above makes the cabinet's types visible without a prefix; the string
    // still spells out its full path.
    engine::RegisterAsset<MonkeyRunnerTaskSO>("Orvane::Interactable::MonkeyRunner::MonkeyRunnerTaskSO");
    engine::RegisterComponent<MonkeyRunnerTaskComponent>("Orvane::Interactable::MonkeyRunner::MonkeyRunnerTaskComponent");
    engine::RegisterComponent<MonkeyRunnerStateMachine>("Orvane::Interactable::MonkeyRunner::MonkeyRunnerStateMachine");
    engine::RegisterComponent<MonkeyRunnerTitleStateBehaviour>("Orvane::Interactable::MonkeyRunner::MonkeyRunnerTitleStateBehaviour");
    engine::RegisterComponent<MonkeyRunnerGameStateBehaviour>("Orvane::Interactable::MonkeyRunner::MonkeyRunnerGameStateBehaviour");
    engine::RegisterComponent<MonkeyRunnerWinStateBehaviour>("Orvane::Interactable::MonkeyRunner::MonkeyRunnerWinStateBehaviour");
    engine::RegisterComponent<MonkeyRunnerSpawner>("Orvane::Interactable::MonkeyRunner::MonkeyRunnerSpawner");
    engine::RegisterComponent<MonkeyRunnerFlipbookController>("Orvane::Interactable::MonkeyRunner::MonkeyRunnerFlipbookController");
    engine::RegisterComponent<BananaObjectController>("Orvane::Interactable::MonkeyRunner::BananaObjectController");
    engine::RegisterComponent<ObstacleObjectController>("Orvane::Interactable::MonkeyRunner::ObstacleObjectController");
    using namespace SortMedication;
    // Both using directives are in force from here to the end of the function, so a type name that
    // existed in both cabinets' namespaces would be ambiguous and need a prefix.
    engine::RegisterAsset<MedicationTemplateSO>("Orvane::Interactable::SortMedication::MedicationTemplateSO");
    engine::RegisterAsset<SortMedicationTaskSO>("Orvane::Interactable::SortMedication::SortMedicationTaskSO");
    engine::RegisterComponent<SortMedicationTaskComponent>("Orvane::Interactable::SortMedication::SortMedicationTaskComponent");
    engine::RegisterComponent<SortMedicationStateMachine>("Orvane::Interactable::SortMedication::SortMedicationStateMachine");
    engine::RegisterComponent<SortMedicationTitleStateBehaviour>("Orvane::Interactable::SortMedication::SortMedicationTitleStateBehaviour");
    engine::RegisterComponent<SortMedicationGameStateBehaviour>("Orvane::Interactable::SortMedication::SortMedicationGameStateBehaviour");
    engine::RegisterComponent<SortMedicationWinStateBehaviour>("Orvane::Interactable::SortMedication::SortMedicationWinStateBehaviour");
    engine::RegisterComponent<SortMedicationLoseStateBehaviour>("Orvane::Interactable::SortMedication::SortMedicationLoseStateBehaviour");
    engine::RegisterComponent<SortMedicationCompleteStateBehaviour>("Orvane::Interactable::SortMedication::SortMedicationCompleteStateBehaviour");
    // These last three are used in play and are not screens of the state machine.
    engine::RegisterComponent<BottleController>("Orvane::Interactable::SortMedication::BottleController");
    engine::RegisterComponent<PillBehaviour>("Orvane::Interactable::SortMedication::PillBehaviour");
    engine::RegisterComponent<MedicationPillSpawner>("Orvane::Interactable::SortMedication::MedicationPillSpawner");
}

} // namespace Orvane::Stations
