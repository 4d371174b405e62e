/*
 * Registers the component and asset types of the session flow with the engine's type registry, in
 * a single pass guarded so that repeated calls do nothing. Components and assets go through
 * separate registration calls, and the progression types are pulled in through their own function
 * within the same pass.
 */
#include "game/managers/Registration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/managers/AppConstants.h"
#include "game/managers/CloudSaveService.h"
#include "game/managers/DependentSystemGroupInitializer.h"
#include "game/managers/FrontEndSeams.h"
#include "game/managers/GameManager.h"
#include "game/managers/GameSessionRunner.h"
#include "game/managers/GameStateMachine.h"
#include "game/managers/InitialSceneLoader.h"
#include "game/managers/InteractableMissionLullComponent.h"
#include "game/managers/MissionSettings.h"
#include "game/managers/PlayerNetworkData.h"
#include "game/managers/PlayerProgress.h"
#include "game/managers/PlayerRegistryManager.h"
#include "game/managers/PlayerSpawner.h"
#include "game/managers/SceneStateManager.h"
#include "game/progression/ProgressionRegistration.h"

#include <mutex>

namespace Orvane {

void RegisterManagersTypes() {
    static std::once_flag once;
    // A caller that arrives while another thread is still registering waits here until that pass
    // is finished, so on return the whole list is registered whichever thread did it. If the pass
    // throws, the flag stays unset and the next call runs the list again from the top.
    std::call_once(once, [] {
        engine::RegisterComponent<InitialSceneLoader>();
        engine::RegisterComponent<SceneStateManager>();
        engine::RegisterComponent<Services::DependentSystemGroupInitializer>();
        engine::RegisterComponent<GameSessionRunner>();
        engine::RegisterComponent<GameStateMachine>();
        engine::RegisterComponent<PregameStateBehaviour>();
        engine::RegisterComponent<PlayStateBehaviour>();
        engine::RegisterComponent<InteractableMissionLullComponent>();
        engine::RegisterComponent<SummaryStateTransitionBehaviour>();
        engine::RegisterComponent<SummaryStateBehaviour>();
        engine::RegisterComponent<GameManager>();
        engine::RegisterComponent<MapData>();
        engine::RegisterComponent<Managers::PlayerRegistryManager>();
        engine::RegisterComponent<Managers::MasterClientTracker>();
        engine::RegisterComponent<Managers::AuthorityManager>();
        engine::RegisterComponent<PlayerNetworkData>();
        engine::RegisterComponent<PlayerSpawner>();
        engine::RegisterComponent<PlayerProgressSystem>();
        engine::RegisterComponent<SplashTessikController>();
        engine::RegisterComponent<TutorialStateManager>();
        engine::RegisterComponent<SplashScreenUiController>();
        engine::RegisterComponent<LoadingScreenSelectorController>();
        engine::RegisterAsset<MissionSettingsSO>();
        engine::RegisterAsset<MissionSettingsManifest>();
        engine::RegisterAsset<MissionEndlessListSO>();
        engine::RegisterAsset<LevelSettingsManifest>();
        engine::RegisterAsset<LevelSettingsSO>();
        // Called inside the guarded block, so repeated calls of this function do not repeat it.
        RegisterProgressionTypes();
        engine::RegisterAsset<BuildSupport::BuildTimeInfoManifest>();
        // The leading :: starts the lookup at the global namespace. Without it the name Services
        // would be searched for in Orvane first, and a namespace of that name there would hide the
        // global one.
        engine::RegisterComponent<::Services::Initializers::CloudSaveServiceInitializer>();
    });
}

} // namespace Orvane
