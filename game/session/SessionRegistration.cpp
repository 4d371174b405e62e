#include "game/managers/Registration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/managers/Accolades.h"
#include "game/managers/NetworkPlayerStatsSystem.h"
#include "game/managers/AppConstants.h"
#include "game/managers/CloudSaveService.h"
#include "game/managers/DependentSystemGroupInitializer.h"
#include "game/managers/FrontEndSeams.h"
#include "game/managers/GameManager.h"
#include "game/managers/GameSessionRunner.h"
#include "game/managers/GameStateMachine.h"
#include "game/managers/InitialSceneLoader.h"
#include "game/managers/InteractablesManager.h"
#include "game/managers/ItemDefinitions.h"
#include "game/managers/MissionSettings.h"
#include "game/managers/PlayerNetworkData.h"
#include "game/managers/PlayerProgress.h"
#include "game/managers/PlayerRegistryManager.h"
#include "game/managers/PlayerSpawner.h"
#include "game/managers/SceneStateManager.h"
#include "game/managers/LocalPlayerStatsTracker.h"
#include "game/managers/TaskSideEffects.h"
#include "game/managers/TaskSystem.h"
#include "game/managers/XpMerits.h"
#include "game/progression/ProgressionRegistration.h"

#include <mutex>

namespace Orvane {

void RegisterManagersTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterComponent<InitialSceneLoader>();
        engine::RegisterComponent<SceneStateManager>();
        engine::RegisterComponent<::LocalPlayerStatsTracker>();
        engine::RegisterComponent<Services::DependentSystemGroupInitializer>();
        engine::RegisterComponent<GameSessionRunner>();
        engine::RegisterComponent<GameStateMachine>();
        engine::RegisterComponent<PregameStateBehaviour>();
        engine::RegisterComponent<PlayStateBehaviour>();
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
        engine::RegisterComponent<Accolades::NetworkPlayerStatsSystem>();
        engine::RegisterComponent<Accolades::AccoladeSystem>();
        engine::RegisterAsset<Accolades::AccoladesManifestSO>();
        engine::RegisterAsset<Accolades::BallsThrownAccoladeSO>();
        engine::RegisterAsset<Accolades::BananasEatenAccoladeSO>();
        engine::RegisterAsset<Accolades::EmergenciesCompletedAccoladeSO>();
        engine::RegisterAsset<Accolades::KilledAlliesAccoladeSO>();
        engine::RegisterAsset<Accolades::PoopsCreatedAccoladeSO>();
        engine::RegisterAsset<Accolades::RevivedAlliesAccoladeSO>();
        engine::RegisterAsset<Accolades::SpeedyEmergenciesAccoladeSO>();
        engine::RegisterAsset<Accolades::SpeedyTasksAccoladeSO>();
        engine::RegisterAsset<Accolades::TasksCompletedAccoladeSO>();
        engine::RegisterAsset<Accolades::TasksFailedAccoladeSO>();
        engine::RegisterAsset<Accolades::UnnecessaryBonksAccoladeSO>();
        engine::RegisterAsset<MissionSettingsSO>();
        engine::RegisterAsset<MissionSettingsManifest>();
        engine::RegisterAsset<MissionEndlessListSO>();
        engine::RegisterAsset<LevelSettingsManifest>();
        engine::RegisterAsset<LevelSettingsSO>();
        RegisterProgressionTypes();
        engine::RegisterAsset<Meta::XpMeritSo>();
        engine::RegisterAsset<Meta::XpMeritManifest>();
        engine::RegisterComponent<Meta::XpSystem>();
        engine::RegisterAsset<BuildSupport::BuildTimeInfoManifest>();
        engine::RegisterComponent<::Services::Initializers::CloudSaveServiceInitializer>();
        engine::RegisterComponent<::TaskSystem>();
        engine::RegisterComponent<Interactable::InteractablesManager>();
        engine::RegisterAsset<::BaseTaskSO>();
        engine::RegisterAsset<::TimerTaskSO>();
        engine::RegisterAsset<::TaskManifestSO>();
        engine::RegisterAsset<::TaskDifficultySO>();
        engine::RegisterAsset<::PickupableTagSO>();
        engine::RegisterAsset<::PickupableSO>();
        engine::RegisterAsset<::ConsumableSO>();
        engine::RegisterAsset<::WearableSO>();
        engine::RegisterAsset<::InteractablesManifest>();
        engine::RegisterAsset<::TaskDeckSO>();
        engine::RegisterAsset<::TaskTableSO>();
        engine::RegisterAsset<Interactable::SideEffectDeckSO>();
        engine::RegisterAsset<::BaseTaskSideEffectSO>();
        engine::RegisterAsset<::PlayerTaskSideEffectSo>();
        engine::RegisterAsset<::MovementMultiplierSideEffectSO>();
        engine::RegisterAsset<::MovementAdditiveSideEffectSO>();
        engine::RegisterAsset<::SicknessMovementReductionTaskSideEffectSo>();
        engine::RegisterAsset<::SicknessVirusSideEffectSo>();
        engine::RegisterAsset<::OxygenRegulatorMultiplierSideEffectSO>();
        engine::RegisterAsset<::OxygenRegulatorAdditiveSideEffectSO>();
        engine::RegisterAsset<::SicknessLowOxygenTaskSideEffectSo>();
        engine::RegisterAsset<::SicknessHighOxygenTaskSideEffectSo>();
        engine::RegisterAsset<::InteractableTaskSideEffectSo>();
        engine::RegisterAsset<::LockoutTaskSideEffectSo>();
        engine::RegisterAsset<::BrokenTaskSideEffectSo>();
        engine::RegisterAsset<::WorldTaskSideEffectSo>();
        engine::RegisterAsset<::LowOxygenTaskSideEffectSo>();
        engine::RegisterAsset<::HighOxygenTaskSideEffectSo>();
        engine::RegisterAsset<::EmergencyTaskSideEffectSo>();
        engine::RegisterAsset<::RepairTaskSideEffectSo>();
        engine::RegisterAsset<::SpawnObjectTaskSideEffectSO>();
        engine::RegisterAsset<::SicknessHealSideEffectSo>();
    });
}

} // namespace Orvane
