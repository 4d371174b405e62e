/*
 * Enters the session flow's components and assets in the engine's type registry, a single time per
 * process however many callers ask for it.
 */
#include "game/session/SessionRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/session/AppConstants.h"
#include "game/session/CloudSaveService.h"
#include "game/session/DependentSystemGroupInitializer.h"
#include "game/session/FrontEndSeams.h"
#include "game/session/GameManager.h"
#include "game/session/GameSessionRunner.h"
#include "game/session/InitialSceneLoader.h"
#include "game/session/MissionSettings.h"
#include "game/session/PlayerNetworkData.h"
#include "game/session/PlayerProgress.h"
#include "game/session/PlayerRegistryManager.h"
#include "game/session/PlayerSpawner.h"
#include "game/session/SceneStateManager.h"
#include "game/progression/ProgressionRegistration.h"

#include <mutex>

namespace Orvane::Session {

void RegisterSessionTypes() {
    static std::once_flag once;
    // A second thread that arrives during the first run waits here until the registry is filled.
    // Nothing called inside may lead back to this function, since entering call_once again on the
    // same flag deadlocks.
    std::call_once(once, [] {
        engine::RegisterComponent<InitialSceneLoader>();
        engine::RegisterComponent<SceneStateManager>();
        engine::RegisterComponent<Services::DependentSystemGroupInitializer>();
        engine::RegisterComponent<GameSessionRunner>();
        engine::RegisterComponent<GameManager>("Orvane::GameManager");
        engine::RegisterComponent<MapData>("Orvane::MapData");
        engine::RegisterComponent<Managers::PlayerRegistryManager>();
        engine::RegisterComponent<Managers::MasterClientTracker>();
        engine::RegisterComponent<Managers::AuthorityManager>();
        engine::RegisterComponent<PlayerNetworkData>();
        engine::RegisterComponent<PlayerSpawner>("Orvane::PlayerSpawner");
        engine::RegisterComponent<PlayerProgressSystem>("Orvane::PlayerProgressSystem");
        // The string is the name the type is registered under. It leaves out the Session namespace
        // that MissionSettingsSO is declared in, so it cannot be derived from the C++ name and has
        // to be kept when the class moves.
        engine::RegisterAsset<MissionSettingsSO>("Orvane::MissionSettingsSO");
        engine::RegisterAsset<MissionSettingsManifest>("Orvane::MissionSettingsManifest");
        engine::RegisterAsset<MissionEndlessListSO>("Orvane::MissionEndlessListSO");
        engine::RegisterAsset<LevelSettingsManifest>("Orvane::LevelSettingsManifest");
        engine::RegisterAsset<LevelSettingsSO>("Orvane::LevelSettingsSO");
        // RegisterGameTypes calls this as well, so a process that uses both registrations runs it
        // twice.
        Progression::RegisterProgressionTypes();
        engine::RegisterAsset<BuildSupport::BuildTimeInfoManifest>();
        engine::RegisterComponent<CloudSaveServiceInitializer>("Services::Initializers::CloudSaveServiceInitializer");
    });
}

} // namespace Orvane::Session
