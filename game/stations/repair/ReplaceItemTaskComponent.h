#pragma once
// A repair station with a row of slots, each holding one replaceable part. A dealt task leaves
// some used slots broken or empty; players take broken parts out and slot working ones of the
// slot's item type. An optional cover held by screws closes the slots: it is unscrewed with the
// station's tool before the slots can be reached, put back and screwed once every slot works,
// and while it is off an optional room effect runs. The value counts working slots plus one
// for a finished cover, so the task completes when every used slot works and the cover is
// screwed on.
//
// When a task of the station ends in any way, the cover goes back on for station and slots
// alike, so neither view is left open after a failed or removed task.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/net/NetworkId.h"
#include "engine/net/Networked.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/InteractableInputComponent.h"
#include "game/mission/TaskConfigs.h"
#include "game/player/PlayerController.h"
#include "game/ship/EnvironmentSideEffect.h"

#include <cstdint>
#include <vector>

namespace Orvane::Interactable {
class ReplaceItemPickupable;
}

namespace Orvane::Stations {

class ReplaceItemTaskSO : public BaseTaskSO {
    ENGINE_ASSET(ReplaceItemTaskSO)
public:
    // Slots in use; slots from this position on are unused.
    std::int32_t TotalCount = 0;
    // Slots that start broken (or empty) when a task begins.
    std::int32_t NumBroken = 0;
    bool HasCoverPanel = false;
    // Screws in use; screws from this position on are unused.
    std::int32_t NumScrews = 0;
    void Reflect(engine::FieldVisitor& v) override;
};

class CoverPanelScrewComponent;

class ReplaceItemSlotComponent : public Orvane::Interactable::Interactable {
    ENGINE_COMPONENT(ReplaceItemSlotComponent)
public:
    enum class SlotState : std::int32_t { None = 0, Normal = 1, Broken = 2, Empty = 3, Unused = 4 };

    engine::net::Networked<engine::net::NetworkId> ItemId{this, "ItemId"};
    engine::net::Networked<SlotState> State{this, "State", SlotState::None, &ReplaceItemSlotComponent::OnRenderState};
    engine::net::Networked<bool> IsCovered{this, "IsCovered", false, &ReplaceItemSlotComponent::OnCoverRenderState};

    engine::Ref<PickupableSO> ItemType;
    engine::Ref<engine::Transform> ItemRoot;
    engine::EventList<> OnNormal, OnBroken, OnEmpty, OnUnused, OnCovered, OnUncovered;

    // The part in the slot; a part placed under the slot in the scene is adopted first.
    Orvane::Interactable::ReplaceItemPickupable* Item();

    void SetNormal();
    void SetBroken();
    void SetEmpty();
    void SetUnused();
    void SetCovered(bool value) { IsCovered = value; }
    bool IsNormal() const { return State.Get() == SlotState::Normal; }
    bool IsBroken() const { return State.Get() == SlotState::Broken; }
    bool IsUnused() const { return State.Get() == SlotState::Unused; }
    bool IsEmpty();
    void ApplyRootTransform();

    bool IsExitable() const override { return true; }
    bool IsPickable(Orvane::Interactable::PlayerInteractController* player) override;
    void Spawned() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(Orvane::Interactable::PlayerInteractController* player) override;
    void onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) override;

private:
    void PickupItem(Orvane::Interactable::PlayerInteractController* interactor);
    void SlotItem(Orvane::Interactable::PlayerInteractController* interactor);
    void SwapItem(Orvane::Interactable::PlayerInteractController* interactor);
    void OnRenderState();
    void OnCoverRenderState();
    engine::Ref<Orvane::Interactable::ReplaceItemPickupable> item;
};

class ReplaceItemTaskComponent : public Orvane::Interactable::Interactable {
    ENGINE_COMPONENT(ReplaceItemTaskComponent)
public:
    engine::net::Networked<bool> IsCovered{this, "IsCovered", false, &ReplaceItemTaskComponent::OnCoverRenderState};
    engine::net::Networked<bool> sideEffectIsApplied{this, "sideEffectIsApplied", false};

    std::vector<engine::Ref<ReplaceItemSlotComponent>> Slots;
    std::vector<engine::Ref<CoverPanelScrewComponent>> Screws;
    engine::Ref<engine::Transform> IKGrabPoint;
    ::Player::PlayerController::IKGrabType IKGrabType = ::Player::PlayerController::IKGrabType::ClosestHand;
    engine::Ref<engine::Transform> CoverRoot;
    engine::EventList<> OnCovered, OnUncovered;
    // Absent while its type is None.
    Map::EnvironmentSideEffect environmentSideEffectWhileBroken;

    ReplaceItemTaskSO* GetConfig();
    bool AreAllSlotsNormal() const;
    bool AreAllScrewed() const;
    bool AreAllUnscrewed() const;
    bool IsCoverPanelComplete();
    bool IsComplete() { return AreAllSlotsNormal() && IsCoverPanelComplete(); }
    int GetSlotCount();
    int GetScrewCount();
    // Station and slots alike.
    void SetCovered(bool value);
    void SetInactive();
    void SetupTaskStart();
    // The screwing input, registered with the input manager's input updates.
    void OnInputUpdate();

    void SetTaskInput(Orvane::Interactable::ITaskInput* source) { input_ = source; }
    Orvane::Interactable::ITaskInput& TaskInput() const { return input_ ? *input_ : Orvane::Interactable::ITaskInput::Game(); }

    bool IsExitable() const override { return true; }
    std::int32_t GetValue(std::uint16_t taskId) override;
    bool IsPickable(Orvane::Interactable::PlayerInteractController* player) override;
    void Start() override;
    void Spawned() override;
    void OnDestroy() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(Orvane::Interactable::PlayerInteractController* player) override;
    void onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) override;
    void onInteractFinish() override;
    void recalculateGoal() override;

private:
    void OnCoverRenderState();
    void ApplyEnvironmentSideEffect();
    void SpawnLayout();
    Orvane::Interactable::ITaskInput* input_ = nullptr;
    bool registeredInput = false;
};

} // namespace Orvane::Stations
