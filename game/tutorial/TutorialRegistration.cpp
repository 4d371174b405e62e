/*
 * Registers the tutorial's component types with the engine in one call, so that start-up code
 * needs to know a single function and not the separate components.
 */
#include "game/tutorial/TutorialRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/tutorial/PlayerPuppetController.h"
#include "game/tutorial/PuppetWaypointController.h"
#include "game/tutorial/TutorialDebugControls.h"
#include "game/tutorial/TutorialMapSwitch.h"
#include "game/tutorial/TutorialPuppetSpawner.h"
#include "game/tutorial/TutorialStateManager.h"

namespace Orvane::Tutorial {

void RegisterTutorialTypes() {
    engine::RegisterComponent<PlayerPuppetController>();
    engine::RegisterComponent<PuppetWaypointController>();
    engine::RegisterComponent<TutorialMapSwitch>();
    engine::RegisterComponent<TutorialDebugControls>();
    engine::RegisterComponent<TutorialPuppetSpawner>();
    engine::RegisterComponent<TutorialStateManager>();
    // Implemented next to the state manager, which is why it has no include of its own here.
    engine::RegisterComponent<TutorialCompleteUIController>();
}

} // namespace Orvane::Tutorial
