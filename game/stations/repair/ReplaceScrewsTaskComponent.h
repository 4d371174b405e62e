#pragma once
// The loose-screws emergency: a cover whose screws have come loose. Dealing the task opens the
// cover and loosens every screw, which takes emergency units from the station's room and runs
// an optional room effect; a player with the station's tool clicks each screw tight, and the
// last one closes the cover, withdraws the room changes and brings the value to the goal.
// Leaving half-way loosens every screw again. The room changes are made on the station's state
// authority only, and a networked flag records whether they are applied, so a change is never
// counted twice and a new owner withdraws it correctly.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/net/Networked.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/InteractableInputComponent.h"
#include "game/mission/TaskConfigs.h"
#include "game/player/PlayerController.h"
#include "game/ship/EnvironmentSideEffect.h"

#include <cstdint>
#include <vector>

namespace Orvane::Map {
class RoomEnvironmentProcessor;
}

namespace Orvane::Stations {

// Its damage per tick while active as an emergency is lowered by the crew's loose-screws research.
class ReplaceScrewsTaskSO : public BaseTaskSO {
    ENGINE_ASSET(ReplaceScrewsTaskSO)
public:
    float GetBuffedDamageMultiplier() const override;
};

class CoverPanelScrewComponent;

class ReplaceScrewsTaskComponent : public Orvane::Interactable::Interactable {
    ENGINE_COMPONENT(ReplaceScrewsTaskComponent)
public:
    engine::net::Networked<bool> IsCovered{this, "IsCovered", false, &ReplaceScrewsTaskComponent::OnCoverRenderState};
    engine::net::Networked<bool> IsEmergencyAppliedToEnvironment{this, "IsEmergencyAppliedToEnvironment", false};

    std::vector<engine::Ref<CoverPanelScrewComponent>> screws;
    std::int16_t EmergencyUnits = 1;
    engine::Ref<engine::Transform> ikGrabPoint;
    ::Player::PlayerController::IKGrabType ikGrabType = ::Player::PlayerController::IKGrabType::ClosestHand;
    engine::Ref<engine::Transform> coverRoot;
    engine::EventList<> onCovered, onUncovered;
    // Absent while its type is None.
    Map::EnvironmentSideEffect environmentSideEffectWhileBroken;

    bool IsExitable() const override { return true; }
    std::int32_t GetValue(std::uint16_t taskId) override;
    bool IsPickable(Orvane::Interactable::PlayerInteractController* player) override;
    bool AreAllScrewed() const;
    // Closes the cover with every screw tight (with a loose-screws configuration only).
    void ResetVisuals();
    // The screwing input, registered with the input manager's input updates.
    void OnInputUpdate();
    void ApplyEmergencyChange();
    void UndoEmergencyChange();

    // Where task input is read from (the game's input manager unless set).
    void SetTaskInput(Orvane::Interactable::ITaskInput* source) { input_ = source; }
    Orvane::Interactable::ITaskInput& TaskInput() const { return input_ ? *input_ : Orvane::Interactable::ITaskInput::Game(); }

    void Start() override;
    void Spawned() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(Orvane::Interactable::PlayerInteractController* player) override;
    void onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) override;
    void onInteractFinish() override;
    void recalculateGoal() override;

private:
    void setupTaskStart();
    void setCovered(bool value);
    void OnCoverRenderState();
    void EmergencyChange();
    ReplaceScrewsTaskSO* GetConfig();
    Map::RoomEnvironmentProcessor* Room();

    engine::Ref<Map::RoomEnvironmentProcessor> room;
    Orvane::Interactable::ITaskInput* input_ = nullptr;
    bool registeredInput = false;
};

} // namespace Orvane::Stations
