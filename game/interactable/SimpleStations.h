#pragma once
// Stations without a mini-game: everything but their value is the interactable base's. All of
// them can be left with the exit input.
#include "engine/core/EventList.h"
#include "engine/net/Networked.h"
#include "game/interactable/Interactable.h"

#include <cstdint>

namespace Orvane::Interactable {

// A toggle: each use flips it; its value is onValue while on, the task's goal.
class SimpleSwitch : public Interactable {
    ENGINE_COMPONENT(SimpleSwitch)
public:
    engine::EventList<> switchOn, switchOff;
    std::int32_t onValue = 1;
    std::int32_t offValue = 0;
    engine::net::Networked<bool> isActive{this, "isActive", false, &SimpleSwitch::renderState};

    bool IsExitable() const override { return true; }
    std::int32_t GetValue(std::uint16_t taskId) override;
    void SetInitialValue(std::int32_t value) { isActive = value == onValue; }
    void setActive(bool active) { isActive = active; }
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(PlayerInteractController* player) override;
    void onInteractStart(PlayerInteractController* interactor) override;
    void recalculateGoal() override;
    void renderState();
};

// A switch that a task turns off and the player turns back on; on again when the task ends.
class ActivateSwitchTask : public SimpleSwitch {
    ENGINE_COMPONENT(ActivateSwitchTask)
protected:
    void recalculateGoal() override;
    void onReset() override;
};

// Only the base's focus, exit and player-state handling: a seat, a toy.
class InteractableToyComponent : public Interactable {
    ENGINE_COMPONENT(InteractableToyComponent)
public:
    bool IsExitable() const override { return true; }

protected:
    bool checkCanInteract(PlayerInteractController* player) override;
    void onInteractStart(PlayerInteractController* interactor) override;
};

} // namespace Orvane::Interactable
