/*
 * Runs one ape's medical check from the moment it is dealt until it is cured. recalculateGoal arms
 * the timers, FixedUpdateNetwork on the state authority waits for the sickness timer, and
 * TriggerSickness turns a random draw into a weighted roll whose effects go through addPenalty one
 * by one. Penalty ids gather in activePenaltyUIDs, either at once or later through
 * OnAddedPenaltyEffect, and HealSickness walks that list to take the penalties off. Syringe, pill,
 * going down and task completion all end in HealSickness.
 */
#include "game/stations/hazards/MedicalCheckComponent.h"
#include "game/session/CrewResearch.h"

#include "engine/core/EventListFields.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRNG.h"
#include "engine/net/NetworkRunner.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/interactable/pickupable/Consumable.h"
#include "game/session/GameManager.h"
#include "game/mission/ItemDefinitions.h"
#include "game/mission/TaskSideEffects.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerLinkController.h"
#include "game/player/PlayerPenaltyController.h"
#include "game/player/PlayerSystem.h"
#include "game/player/PlayerVitalsController.h"
#include "game/stations/hazards/HazardHelpers.h"
#include "game/utilities/AuthorityHandler.h"

#include <cmath>

using engine::net::PlayerRef;

void MedicalCheckTaskSO::SicknessRoll::Reflect(engine::FieldVisitor& v) {
    v("Sicknesses", Sicknesses);
    v("Weight", Weight);
}

// Only an active check found among the player's child interactables blocks the assignment. A
// missing system, player, interact controller or check falls through to true.
bool MedicalCheckTaskSO::IsAssignableToPlayer(PlayerRef playerRef) {
    auto* system = PlayerSystem::Instance();
    ::Player::PlayerController* player = system ? system->GetPlayer(playerRef) : nullptr;
    Orvane::Interactable::PlayerInteractController* hands = player ? Orvane::Interactable::PlayerInteractController::Of(player) : nullptr;
    Orvane::Interactable::MedicalCheckComponent* check = nullptr;
    if (hands && hands->GetChildInteractable(check) && check->IsActiveTask()) return false;
    return true;
}

const MedicalCheckTaskSO::SicknessRoll* MedicalCheckTaskSO::Roll(float rngValue) const {
    float total = 0;
    for (const SicknessRoll& roll : SicknessRolls) total += roll.Weight;
    if (total <= 0) return nullptr;
    // The draw is scaled to the total weight, then each weight is taken off until the rest fits.
    // With weights 1 and 3 and a draw of 0.5, target is 2: it exceeds 1, drops to 1, and fits
    // within 3, so the second roll is picked.
    float target = total * rngValue;
    for (const SicknessRoll& roll : SicknessRolls) {
        if (target <= roll.Weight) return &roll;
        target -= roll.Weight;
    }
    // Reached when a remainder is left after the last weight, as with a draw above 1. The caller
    // treats null as no sickness.
    return nullptr;
}

void MedicalCheckTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("TimeToSickness", TimeToSickness);
    v("SicknessRolls", SicknessRolls);
    v("TimeToIndicator", TimeToIndicator);
    v("HealHealthyPenalties", HealHealthyPenalties);
}

namespace Orvane::Interactable {

namespace {
BasePenaltyController* PenaltiesOf(::Player::PlayerController* player) {
    return player ? player->PenaltyController.Get() : nullptr;
}
} // namespace

void MedicalCheckComponent::Awake() {
    Interactable::Awake();
    // Completing the task by any route runs SetInactive, so penalties still on the ape come off
    // then too. OnDestroy removes the same object and method pair.
    onCompletedTask.AddListener({this, &MedicalCheckComponent::SetInactive});
}

void MedicalCheckComponent::OnDestroy() {
    onCompletedTask.RemoveListener({this, &MedicalCheckComponent::SetInactive});
    Interactable::OnDestroy();
}

void MedicalCheckComponent::Spawned() {
    Interactable::Spawned();
    if (auto* canvas = IndicatorCanvas.Get()) canvas->SetWorldCamera(engine::render::Camera::main());
}

// Null when no config is set or when it is another kind of task, so callers test the result before
// reading it.
MedicalCheckTaskSO* MedicalCheckComponent::GetConfig() { return dynamic_cast<MedicalCheckTaskSO*>(GetTaskConfig()); }

::Player::PlayerController* MedicalCheckComponent::LinkedPlayer() {
    return PlayerLinkController ? PlayerLinkController->PlayerController() : nullptr;
}

// The goal set in recalculateGoal is 1, so the value reaches it exactly when isActive turns false.
std::int32_t MedicalCheckComponent::GetValue(std::uint16_t) { return isActive.Get() ? 0 : 1; }

bool MedicalCheckComponent::checkCanInteract(PlayerInteractController* player) {
    if (!player) return false;
    return (MedicalScannerType && player->HasPickupable(MedicalScannerType.Get())) ||
           (MedicalSyringeType && player->HasPickupable(MedicalSyringeType.Get()));
}

void MedicalCheckComponent::recalculateGoal() {
    isActive = true;
    isIndicatorActive = false;
    TaskGoalValue = 1;
    const MedicalCheckTaskSO* config = GetConfig();
    // Without a config both timers get 0 seconds. The sickness step then finds nothing to roll and
    // only sets hasTriggeredSickness.
    triggerSicknessTimer = engine::net::TickTimer::CreateFromSeconds(Runner(), config ? config->TimeToSickness : 0.0f);
    displaySicknessIndicatorTimer = engine::net::TickTimer::CreateFromSeconds(Runner(), config ? config->TimeToIndicator : 0.0f);
    hasTriggeredSickness = false;
}

void MedicalCheckComponent::FixedUpdateNetwork() {
    Interactable::FixedUpdateNetwork();
    // Timers, the roll and the cure by going down are decided on the state authority alone, so the
    // penalties are not applied once per peer.
    if (!HasStateAuthority() || !isActive.Get()) return;
    engine::net::NetworkRunner* runner = Runner();
    if (triggerSicknessTimer.Get().Expired(runner)) {
        // Cleared before the trigger, since an expired timer left in place would roll a new
        // sickness on each later tick.
        triggerSicknessTimer = engine::net::TickTimer::None();
        TriggerSickness();
    }
    if (displaySicknessIndicatorTimer.Get().Expired(runner)) displaySicknessIndicatorTimer = engine::net::TickTimer::None();
    ::Player::PlayerController* player = LinkedPlayer();
    Player::PlayerVitalsController* vitals = player ? player->VitalsController.Get() : nullptr;
    // Going down before the sickness has struck does not end the check. Once it has, HealSickness
    // clears isActive and later ticks return early.
    if (vitals && vitals->Downed.Get() && hasTriggeredSickness.Get()) HealSickness();
}

void MedicalCheckComponent::TriggerSickness() {
    // The generator is made afresh from the tick seed and gives a single draw, which the overload
    // below uses for the whole roll.
    engine::net::NetworkRNG rng(Stations::Hazards::TickSeed(Runner()));
    TriggerSickness(rng.NextSingle());
}

void MedicalCheckComponent::TriggerSickness(float rngValue) {
    const MedicalCheckTaskSO* config = GetConfig();
    if (const MedicalCheckTaskSO::SicknessRoll* roll = config ? config->Roll(rngValue) : nullptr)
        for (const auto& effect : roll->Sicknesses)
            if (effect && !addPenalty(effect.Get())) break;
    // Set even when nothing was rolled or no place was left, because it marks that the moment has
    // passed, not that the ape carries a penalty.
    hasTriggeredSickness = true;
}

// Places are counted as recorded ids plus requests still unanswered. With 6 recorded and 2 in
// flight the limit of 8 is reached, and the next effect is refused. False tells the caller's loop
// to stop.
bool MedicalCheckComponent::addPenalty(BaseTaskSideEffectSO* effect) {
    ::Player::PlayerController* player = LinkedPlayer();
    BasePenaltyController* penalties = PenaltiesOf(player);
    // With no ape linked there is nothing to apply, but no place has run out either, so the
    // caller's loop goes on.
    if (!penalties) return true;
    // A penalty it could not record would outlive every cure.
    if (activePenaltyUIDs.Count() + pendingRecords >= kMaxPenalties) {
        engine::Debug::LogWarning("MedicalCheckComponent " + gameObject()->name() + ": no place left to record penalty " +
                                      effect->name() + "; it is not applied",
                                  this);
        return false;
    }
    const TaskSystem* tasks = TaskSystem::Instance();
    const TaskManifestSO* manifest = tasks ? tasks->TaskManifestSO.Get() : nullptr;
    if (!manifest) {
        // Without the manifest there is no index to send to another peer, so the effect can only
        // be added where the penalty controller is held. A UID of 0 is not recorded.
        if (penalties->HasStateAuthority()) {
            const BasePenaltyController::PenaltyEffect added = penalties->AddTaskPenalty(effect);
            if (added.UID != 0) activePenaltyUIDs.Add(added.UID);
        }
        return true;
    }
    // Asked for on behalf of the check (also when the ape's controller is here), so whoever
    // holds the check when it cures may take the penalties off again.
    ++pendingRecords;
    const engine::net::NetworkObject* self = Object();
    // The request goes to the peer holding the penalty controller, or to the ape's own player if
    // that controller has no network object. Passing this as listener brings the new id back to
    // OnAddedPenaltyEffect.
    penalties->RequestAddTaskPenalty(penalties->Object() ? penalties->Object()->StateAuthority() : player->PlayerRef.Get(),
                                     manifest->GetTaskPenaltyIndex(effect), this, self ? self->Id() : engine::net::NetworkId{});
    return true;
}

bool MedicalCheckComponent::OnAddedPenaltyEffect(std::uint32_t uid, std::int32_t) {
    // The reserved place is given back for every answer, including a uid of 0, which records
    // nothing. Otherwise failed requests would use up the limit for good.
    if (pendingRecords > 0) --pendingRecords;
    if (uid != 0 && activePenaltyUIDs.Count() < kMaxPenalties) activePenaltyUIDs.Add(uid);
    return true;
}

void MedicalCheckComponent::HealSickness() {
    // Cleared ahead of the empty-list return, so a check cured before its sickness struck still
    // ends and meets the goal.
    isActive = false;
    isIndicatorActive = false;
    if (activePenaltyUIDs.IsEmpty()) return;
    ::Player::PlayerController* player = LinkedPlayer();
    BasePenaltyController* penalties = PenaltiesOf(player);
    if (penalties) {
        for (std::uint32_t uid : activePenaltyUIDs.ToVector()) {
            // A penalty may have ended by other means, so ids the controller no longer knows are
            // skipped.
            if (!penalties->HasTaskPenalty(uid)) continue;
            if (penalties->HasStateAuthority()) penalties->RemoveTaskPenalty(uid);
            else penalties->RequestRemoveTaskPenalty(player->PlayerRef.Get(), uid);
        }
    }
    activePenaltyUIDs.Clear();
}

void MedicalCheckComponent::SetInactive() {
    isActive = false;
    // After a cure that itself completed the task, this second pass finds the list empty and
    // returns.
    HealSickness();
}

void MedicalCheckComponent::onHitWithPickupable(PlayerInteractController* interactor) {
    // Only the peer whose player is using the tool acts on the hit; the others would repeat it.
    if (!interactor || !interactor->HasInputAuthority()) return;
    if (MedicalScannerType && interactor->HasPickupable(MedicalScannerType.Get())) {
        if (isActive.Get()) isIndicatorActive = true;
        else OnShowHealthy.Invoke();
        return;
    }
    if (!MedicalSyringeType || !interactor->HasPickupable(MedicalSyringeType.Get())) return;
    // The jab is the check's to write: the injecting peer takes the check first (any crewmate,
    // not only the master), and its penalty removals then come from the check's holder.
    engine::Ref<MedicalCheckComponent> self(this);
    // The request may be answered later, so the lambda holds a Ref and tests both that the check
    // still exists and that authority has arrived.
    auto inject = [self] {
        MedicalCheckComponent* me = self.Get();
        if (!me || !me->HasStateAuthority()) return;
        if (me->isActive.Get()) {
            me->HealSickness();
            return;
        }
        // Healthy-injection penalties go into the same id list as sickness ones, so the next cure
        // removes them as well. Effects that are not PlayerTaskSideEffectSo are passed over.
        if (const MedicalCheckTaskSO* config = me->GetConfig())
            for (const auto& effect : config->HealHealthyPenalties)
                if (dynamic_cast<PlayerTaskSideEffectSo*>(effect.Get()) && !me->addPenalty(effect.Get())) break;
    };
    // With no handler the jab runs at once, and its own authority test decides whether it takes
    // effect.
    if (::AuthorityHandler* handler = AuthorityHandler()) handler->RequestAuthority(inject, nullptr);
    else inject();
}

void MedicalCheckComponent::OnConsumable(Consumable* consumable) {
    if (!consumable || !consumable->HasSicknessHeal() || !isActive.Get()) return;
    const Session::GameManager* manager = Session::GameManager::Instance();
    if (!manager || Orvane::Session::CrewResearch(manager).medicalPillsHealSicknessPurchased == 0) return;
    ::AuthorityHandler* handler = AuthorityHandler();
    // Unlike the syringe, the pill has no direct path: without a handler it cures nothing.
    if (!handler) return;
    engine::Ref<MedicalCheckComponent> self(this);
    handler->RequestAuthority(
        [self] {
            MedicalCheckComponent* me = self.Get();
            if (!me) return;
            // An exception from the cure is logged here, so it does not escape into the code that
            // runs the callback.
            try {
                me->HealSickness();
            } catch (const std::exception& e) {
                engine::Debug::LogError(e.what(), me);
            }
        },
        nullptr);
}

// Change callback of isActive, so the events follow the networked value and not the method that
// set it.
void MedicalCheckComponent::OnIsActiveChanged() {
    if (isActive.Get()) OnIsActive.Invoke();
    else OnIsInactive.Invoke();
}

void MedicalCheckComponent::OnIsIndicatorActiveChanged() {
    if (isIndicatorActive.Get()) OnIsIndicatorActive.Invoke();
    else OnIsIndicatorInactive.Invoke();
}

void MedicalCheckComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("PlayerLinkController", PlayerLinkController);
    v("IndicatorCanvas", IndicatorCanvas);
    v("MedicalScannerType", MedicalScannerType);
    v("MedicalSyringeType", MedicalSyringeType);
    v("OnIsActive", OnIsActive);
    v("OnIsInactive", OnIsInactive);
    v("OnIsIndicatorActive", OnIsIndicatorActive);
    v("OnIsIndicatorInactive", OnIsIndicatorInactive);
    v("OnShowHealthy", OnShowHealthy);
}

void MedicalSyringeComponent::OnToolCollide(::Player::PlayerController* target) {
    Player::PlayerVitalsController* vitals = target ? target->VitalsController.Get() : nullptr;
    ::Player::PlayerController* holder = HoldingPlayerController();
    if (!vitals || !holder) return;
    const PlayerRef healer = holder->PlayerRef.Get();
    // The peer holding the ape's vitals revives it directly and any other peer asks by RPC. Both
    // pass the syringe holder on as the healer.
    if (vitals->HasStateAuthority()) vitals->HealDowned(healer);
    else vitals->Rpc_HealDowned(healer);
}

} // namespace Orvane::Interactable
