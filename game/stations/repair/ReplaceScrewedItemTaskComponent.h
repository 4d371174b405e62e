#pragma once
// The replace-item station in which every slot sits behind a cover of its own. A broken part
// is reached by loosening its cover's screws, taken out and replaced, and the working part is
// screwed in again; the task is done when every used slot holds a working part behind a tight
// cover. The station, its slots and covers share the station's handshake and configuration, so
// whoever works one of them holds the whole station. Screwing runs in the network tick with its
// own press edge: a held press turns one screw.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/net/NetworkId.h"
#include "engine/net/Networked.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/InteractableInputComponent.h"
#include "game/mission/TaskConfigs.h"
#include "game/player/PlayerController.h"
#include "game/stations/repair/ReplaceItemTaskComponent.h"

#include <cstdint>
#include <vector>

namespace Orvane::Stations {

class ReplaceScrewedItemTaskSO : public BaseTaskSO {
    ENGINE_ASSET(ReplaceScrewedItemTaskSO)
public:
    std::int32_t TotalCount = 0;
    std::int32_t NumBroken = 0;
    // Used screws of each cover.
    std::int32_t NumScrews = 0;
    void Reflect(engine::FieldVisitor& v) override;
};

class CoverPanelScrewComponent;
class ReplaceScrewedItemCoverComponent;
class ReplaceScrewedItemSlotComponent;

class ReplaceScrewedItemTaskComponent : public Orvane::Interactable::Interactable {
    ENGINE_COMPONENT(ReplaceScrewedItemTaskComponent)
public:
    engine::net::Networked<bool> IsActive{this, "IsActive", false, &ReplaceScrewedItemTaskComponent::OnActiveChangedRender};
    std::vector<engine::Ref<ReplaceScrewedItemSlotComponent>> Slots;
    engine::EventList<> OnActive, OnInactive;

    ReplaceScrewedItemTaskSO* GetConfig();
    int GetSlotCount();
    bool AreAllSlotsNormalAndScrewed() const;
    bool IsComplete() const { return AreAllSlotsNormalAndScrewed(); }
    void Setup();
    bool ShouldShowPips() { return ShouldShowTaskPip(); }

    bool IsExitable() const override { return true; }
    std::int32_t GetValue(std::uint16_t taskId) override;
    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(Orvane::Interactable::PlayerInteractController* player) override {
        (void)player;
        return false;
    }
    void onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) override { (void)interactor; }
    void recalculateGoal() override;
    void ShowTaskPip() override;
    // Its own pip and those of every slot and cover: once the local player's view of the task
    // ends, none of them is left pointing at the station.
    void HideTaskPip() override;

private:
    void OnActiveChangedRender();
};

// A slot or a cover of a screwed station: it works through its station's handshake and task.
class ReplaceScrewedItemPart : public Orvane::Interactable::Interactable {
public:
    ::AuthorityHandler* AuthorityHandler() override;
    BaseTaskSO* GetTaskConfig() override;
    bool CheckSupportedConfig(const BaseTaskSO* taskConfig) const override {
        (void)taskConfig;
        return false;
    }
    bool IsExitable() const override { return true; }
    void ShowPartPip() { ShowTaskPip(); }
    void HidePartPip() { HideTaskPip(); }
    virtual ReplaceScrewedItemTaskComponent* Station() const = 0;
};

class ReplaceScrewedItemSlotComponent : public ReplaceScrewedItemPart {
    ENGINE_COMPONENT(ReplaceScrewedItemSlotComponent)
public:
    using SlotState = ReplaceItemSlotComponent::SlotState;
    engine::net::Networked<engine::net::NetworkId> ItemId{this, "ItemId"};
    engine::net::Networked<SlotState> State{this, "State", SlotState::None, &ReplaceScrewedItemSlotComponent::OnStateChangedRender};

    engine::Ref<Orvane::Stations::ReplaceScrewedItemTaskComponent> ReplaceScrewedItemTaskComponent;
    engine::Ref<Orvane::Stations::ReplaceScrewedItemCoverComponent> ReplaceScrewedItemCoverComponent;
    engine::Ref<PickupableSO> ItemType;
    engine::Ref<engine::Transform> ItemRoot;
    engine::Ref<Orvane::Interactable::ReplaceItemPickupable> InitialItem;
    engine::EventList<> OnNormal, OnBroken, OnEmpty, OnUnused, OnRemoveItem, OnAddItem, OnReplaceItem;

    Orvane::Interactable::ReplaceItemPickupable* Item();
    void SetStateNormal();
    void SetStateBroken();
    void SetStateEmpty();
    void SetStateUnused();
    void SetAllScrewed(bool value);
    bool IsStateNormal() const { return State.Get() == SlotState::Normal; }
    bool IsStateBroken() const { return State.Get() == SlotState::Broken; }
    bool IsStateUnused() const { return State.Get() == SlotState::Unused; }
    bool IsStateEmpty();
    bool AreAllScrewed() const;
    bool AreAllUnscrewed() const;
    void SlotItem(Orvane::Interactable::ReplaceItemPickupable* part);
    void ApplyRootTransform();
    void OnScrewChanged(CoverPanelScrewComponent* screw);
    Orvane::Stations::ReplaceScrewedItemTaskComponent* Station() const override { return ReplaceScrewedItemTaskComponent.Get(); }

    bool IsPickable(Orvane::Interactable::PlayerInteractController* player) override;
    void Awake() override;
    void Spawned() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(Orvane::Interactable::PlayerInteractController* player) override;
    void onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) override;

private:
    void OnStateChangedRender();
    void DropIntoSlot(Orvane::Interactable::PlayerInteractController* interactor);
    engine::Ref<Orvane::Interactable::ReplaceItemPickupable> item;
};

class ReplaceScrewedItemCoverComponent : public ReplaceScrewedItemPart {
    ENGINE_COMPONENT(ReplaceScrewedItemCoverComponent)
public:
    engine::Ref<Orvane::Stations::ReplaceScrewedItemTaskComponent> ReplaceScrewedItemTaskComponent;
    engine::Ref<Orvane::Stations::ReplaceScrewedItemSlotComponent> ReplaceScrewedItemSlotComponent;
    std::vector<engine::Ref<CoverPanelScrewComponent>> Screws;
    engine::Ref<engine::Transform> IKGrabPoint;
    ::Player::PlayerController::IKGrabType IKGrabType = ::Player::PlayerController::IKGrabType::ClosestHand;
    engine::Ref<engine::Transform> CoverRoot;
    engine::EventList<> OnUnscrew, OnScrew;

    bool ShouldUnscrew() const;
    bool ShouldScrew() const;
    bool AreAllScrewed() const;
    bool AreAllUnscrewed() const;
    void SetAllScrewed(bool value);
    int GetScrewCount();
    // One tick of the screw work (on the station's state authority while someone works it).
    void ScrewWork();
    Orvane::Stations::ReplaceScrewedItemTaskComponent* Station() const override { return ReplaceScrewedItemTaskComponent.Get(); }

    void SetTaskInput(Orvane::Interactable::ITaskInput* source) { input_ = source; }
    Orvane::Interactable::ITaskInput& TaskInput() const { return input_ ? *input_ : Orvane::Interactable::ITaskInput::Game(); }

    bool IsPickable(Orvane::Interactable::PlayerInteractController* player) override;
    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(Orvane::Interactable::PlayerInteractController* player) override;
    void onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) override;
    void onInteractFinish() override;

private:
    Orvane::Interactable::ITaskInput* input_ = nullptr;
    bool isInputDown = false;
    bool prevIsInputDown = false;
};

} // namespace Orvane::Stations
