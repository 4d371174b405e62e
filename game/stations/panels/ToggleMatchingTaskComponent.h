#pragma once
// A row of toggles with a light each. Idle, every toggle is on; a task switches a random few
// off and the player presses them back on, each press flipping one. The task is at its goal
// once every toggle is on. A status display goes bad while any toggle is off.
//
// The toggles' states live in SolutionValues, written by the panel's state authority (the
// master when dealing, the user while pressing); every peer draws the lights from it.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/net/NetworkLinkedList.h"
#include "game/stations/StationContract.h"
#include "game/mission/TaskConfigs.h"

#include <cstdint>
#include <vector>

class ToggleMatchingTaskSO : public BaseTaskSO {
    ENGINE_ASSET(ToggleMatchingTaskSO)
public:
    // The inclusive range of how many toggles a task switches off.
    std::int32_t MinNumberToDisable = 3;
    std::int32_t MaxNumberToDisable = 3;

    void Reflect(engine::FieldVisitor& v) override;
};

namespace Orvane::Interactable {

class InteractableButtonComponent;
class SimpleIndicator;

class ToggleMatchingTaskComponent : public Stations::StationInteractable {
    ENGINE_COMPONENT(ToggleMatchingTaskComponent)
public:
    static constexpr int kMaxToggles = 16;

    // One entry per toggle, true = on.
    engine::net::NetworkLinkedList<bool, kMaxToggles> SolutionValues{this, "SolutionValues"};

    std::vector<engine::Ref<InteractableButtonComponent>> buttons;
    std::vector<engine::Ref<SimpleIndicator>> indicators;
    // A gamepad player's focus among the toggles; submit presses the selected one.
    engine::Ref<Orvane::Interactable::InteractableInputSelection> InteractableInputSelection;
    engine::EventList<> onStatusGood, onStatusBad;

    std::int32_t GetValue(std::uint16_t taskId) override;
    ToggleMatchingTaskSO* GetConfig();
    bool IsStatusBad() const { return isStatusBad; }

    // Flips the pressed toggle's entry.
    void ToggleButtonClick(InteractableButtonComponent* button);

    void Awake() override;
    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Render() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void recalculateGoal() override;
    void onReset() override;
    void onInteractStart(PlayerInteractController* interactor) override;
    void onInteractFinish() override;

private:
    // The toggles in use: the authored ones, at most kMaxToggles.
    int ToggleCount() const;
    void SetAllIndicators(bool on);
    bool isStatusBad = false;
    ButtonSelectionState selectionState;
};

} // namespace Orvane::Interactable
