#pragma once
// A medical check rides with every ape. When the scheduler deals it, the ape is secretly
// infected: after TimeToSickness a weighted roll picks a sickness whose side effects land on
// the ape as penalties. A crewmate's scanner lights the ape's indicator; a syringe (or, with
// the research, a pill) cures it, removing the sickness penalties and meeting the task.
// Injecting a healthy ape costs penalties of its own. Going down cures a sick ape.
//
// The check records at most kMaxPenalties penalty ids, so it only applies as many sickness
// (or healthy-injection) penalties as it can record and later remove.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/net/NetworkLinkedList.h"
#include "engine/net/Networked.h"
#include "engine/net/TickTimer.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/pickupable/UsableItems.h"
#include "game/mission/BasePenaltyController.h"
#include "game/mission/TaskConfigs.h"

#include <cstdint>
#include <vector>

class PlayerLinkController;
class PickupableSO;
namespace engine::ui {
class Canvas;
}

class MedicalCheckTaskSO : public BaseTaskSO {
    ENGINE_ASSET(MedicalCheckTaskSO)
public:
    struct SicknessRoll {
        // All applied together.
        std::vector<engine::Ref<BaseTaskSideEffectSO>> Sicknesses;
        float Weight = 0;
        void Reflect(engine::FieldVisitor& v);
    };

    float TimeToSickness = 30;
    std::vector<SicknessRoll> SicknessRolls;
    float TimeToIndicator = 10;
    // Applied to a healthy ape who is injected.
    std::vector<engine::Ref<BaseTaskSideEffectSO>> HealHealthyPenalties;

    // Never a second check for an ape whose check is dealt.
    bool IsAssignableToPlayer(engine::net::PlayerRef playerRef) override;
    std::int32_t SortOrder() const override { return -1; }
    // The weighted pick for `rngValue` in 0..1; none when the weights add up to 0 or less.
    const SicknessRoll* Roll(float rngValue) const;
    void Reflect(engine::FieldVisitor& v) override;
};

namespace Orvane::Interactable {

class Consumable;

class MedicalCheckComponent : public Interactable, public IAddedPenaltyEffectListener {
    ENGINE_COMPONENT(MedicalCheckComponent)
public:
    static constexpr int kMaxPenalties = 8;

    engine::Ref<::PlayerLinkController> PlayerLinkController;
    engine::Ref<engine::ui::Canvas> IndicatorCanvas;
    engine::Ref<PickupableSO> MedicalScannerType;
    engine::Ref<PickupableSO> MedicalSyringeType;
    engine::EventList<> OnIsActive, OnIsInactive, OnIsIndicatorActive, OnIsIndicatorInactive, OnShowHealthy;

    engine::net::Networked<bool> isActive{this, "isActive", false, &MedicalCheckComponent::OnIsActiveChanged};
    engine::net::Networked<bool> isIndicatorActive{this, "isIndicatorActive", false,
                                                   &MedicalCheckComponent::OnIsIndicatorActiveChanged};
    engine::net::Networked<engine::net::TickTimer> triggerSicknessTimer{this, "triggerSicknessTimer"};
    engine::net::Networked<engine::net::TickTimer> displaySicknessIndicatorTimer{this, "displaySicknessIndicatorTimer"};
    engine::net::Networked<bool> hasTriggeredSickness{this, "hasTriggeredSickness", false};
    // The penalties this check put on its ape.
    engine::net::NetworkLinkedList<std::uint32_t, kMaxPenalties> activePenaltyUIDs{this, "activePenaltyUIDs"};

    bool IsExitable() const override { return true; }
    bool IsPickable(PlayerInteractController* player) override {
        (void)player;
        return true;
    }
    std::int32_t GetValue(std::uint16_t taskId) override;

    // Puts the ape's sickness penalties on it (draws the roll).
    void TriggerSickness();
    // Rolls with a given draw, for a deciding peer that has one.
    void TriggerSickness(float rngValue);
    void HealSickness();
    void SetInactive();
    void TriggerIndicator() { isIndicatorActive = true; }
    MedicalCheckTaskSO* GetConfig();
    ::Player::PlayerController* LinkedPlayer();
    // A consumable was used on the ape: a sickness-healing pill cures it with the research.
    void OnConsumable(Consumable* consumable);
    void onConsumable(Consumable* consumable) override { OnConsumable(consumable); }

    bool OnAddedPenaltyEffect(std::uint32_t uid, std::int32_t configIndex) override;

    void Awake() override;
    void OnDestroy() override;
    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(PlayerInteractController* player) override;
    void onInteractStart(PlayerInteractController* interactor) override { (void)interactor; }
    void onHitWithPickupable(PlayerInteractController* interactor) override;
    void recalculateGoal() override;

private:
    // Adds `effect` to the linked ape, recording its id; false when no place is left to record it.
    bool addPenalty(BaseTaskSideEffectSO* effect);
    void OnIsActiveChanged();
    void OnIsIndicatorActiveChanged();
    // Requests in flight from this peer, each holding a place in activePenaltyUIDs.
    int pendingRecords = 0;
};

// The syringe: besides curing a sick ape's check, it revives a downed ape it touches.
class MedicalSyringeComponent : public PlayerInteractPickupable {
    ENGINE_COMPONENT(MedicalSyringeComponent)
protected:
    void OnToolCollide(::Player::PlayerController* target) override;
};

} // namespace Orvane::Interactable
