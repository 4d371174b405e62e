/*
 * Announces the match's component and asset types to the engine's type registry in one block that
 * runs once per process. The session types go first, then the match components and accolades, the
 * experience types, the task and item definitions, and last the side effects. Some types are
 * registered under an explicit name string, the others leave the name to the registration
 * template.
 */
#include "game/mission/MissionRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/mission/Accolades.h"
#include "game/mission/NetworkPlayerStatsSystem.h"
#include "game/mission/GameStateMachine.h"
#include "game/mission/InteractablesManager.h"
#include "game/mission/ItemDefinitions.h"
#include "game/mission/LocalPlayerStatsTracker.h"
#include "game/mission/TaskSideEffects.h"
#include "game/mission/TaskSystem.h"
#include "game/mission/XpMerits.h"
#include "game/session/SessionRegistration.h"

#include <mutex>

namespace Orvane::Mission {

// Callers on several threads may enter together: call_once lets one run the block and holds the
// others until it has finished, so on return the whole set is registered. If the block throws, the
// flag stays unset and the next call runs it again from the top.
void RegisterMissionTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        Session::RegisterSessionTypes();
        // This name is the bare class name, although the class lives in Orvane::Mission.
        engine::RegisterComponent<LocalPlayerStatsTracker>("LocalPlayerStatsTracker");
        // The strings here leave out the Mission namespace of the C++ classes. They are literals,
        // so moving or renaming a class does not change them, and editing one changes the name the
        // type is registered under.
        engine::RegisterComponent<GameStateMachine>("Orvane::GameStateMachine");
        engine::RegisterComponent<PregameStateBehaviour>("Orvane::PregameStateBehaviour");
        engine::RegisterComponent<PlayStateBehaviour>("Orvane::PlayStateBehaviour");
        engine::RegisterComponent<SummaryStateTransitionBehaviour>("Orvane::SummaryStateTransitionBehaviour");
        engine::RegisterComponent<SummaryStateBehaviour>("Orvane::SummaryStateBehaviour");
        engine::RegisterComponent<Accolades::NetworkPlayerStatsSystem>();
        engine::RegisterComponent<Accolades::AccoladeSystem>();
        // Each accolade class has a line of its own because a call names exactly one type; a newly
        // added class needs its own line too.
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
        // These names carry a Meta namespace and are spelled out for the same reason as those of
        // the states.
        engine::RegisterAsset<XpMeritSo>("Orvane::Meta::XpMeritSo");
        engine::RegisterAsset<XpMeritManifest>("Orvane::Meta::XpMeritManifest");
        engine::RegisterComponent<XpSystem>("Orvane::Meta::XpSystem");
        engine::RegisterComponent<::TaskSystem>();
        engine::RegisterComponent<Interactable::InteractablesManager>();
        // The leading :: starts the lookup in the global namespace, where these definitions live,
        // so a type of the same name inside Orvane::Mission could not be picked by mistake.
        engine::RegisterAsset<::BaseTaskSO>();
        engine::RegisterAsset<::TimerTaskSO>();
        engine::RegisterAsset<::TaskManifestSO>();
        engine::RegisterAsset<::TaskDifficultySO>();
        engine::RegisterAsset<::PickupableTagSO>();
        engine::RegisterAsset<::PickupableSO>();
        // Consumables and wearables refer to side effect assets that are registered further down.
        // That order does no harm to content loaded after this function returns, since by then
        // both ends are registered.
        engine::RegisterAsset<::ConsumableSO>();
        engine::RegisterAsset<::WearableSO>();
        engine::RegisterAsset<::InteractablesManifest>();
        engine::RegisterAsset<::TaskDeckSO>();
        engine::RegisterAsset<::TaskTableSO>();
        engine::RegisterAsset<Interactable::SideEffectDeckSO>();
        // The side effect base is registered beside its more specific kinds.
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

} // namespace Orvane::Mission
