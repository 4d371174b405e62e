#include "game/stations/arcade/ArcadeRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/stations/arcade/SolarCollection.h"

namespace Orvane::Interactable {

void RegisterArcadeTypes() {
    engine::RegisterAsset<::SolarCollectionTemplateSO>();
    engine::RegisterAsset<::SolarCollectionTaskSO>();
    engine::RegisterComponent<SolarCollectionTaskComponent>();
    engine::RegisterComponent<SolarCollectionStateMachine>();
    engine::RegisterComponent<SolarCollectionTitleStateBehaviour>();
    engine::RegisterComponent<SolarCollectionGameStateBehaviour>();
    engine::RegisterComponent<SolarCollectionWinStateBehaviour>();
    engine::RegisterComponent<SolarCollectionLoseStateBehaviour>();
}

} // namespace Orvane::Interactable
