#pragma once
// Stations without a mini-game: everything but their value is the interactable base's. All of
// them can be left with the exit input.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/net/Networked.h"
#include "engine/net/PlayerRef.h"
#include "engine/net/TickTimer.h"
#include "game/interactable/Interactable.h"
#include "game/mission/ItemDefinitions.h"

#include <cstdint>
#include <vector>

namespace Orvane::UICommon {
class ViewUIReferenceAsset;
} // namespace Orvane::UICommon

namespace Orvane::Interactable {

// A push button: a press holds it down for releaseTime; its value is onValue while down, the
// task's goal, so a task completes while the button is held.
class SimpleButton : public Interactable {
    ENGINE_COMPONENT(SimpleButton)
public:
    engine::EventList<engine::net::PlayerRef> onPressed, onReleased;
    std::int32_t onValue = 1;
    std::int32_t offValue = 0;
    float releaseTime = 0.5f;
    engine::net::Networked<engine::net::TickTimer> ReleaseTimer{this, "ReleaseTimer", {},
                                                                &SimpleButton::OnReleaseTimerChanged};
    engine::net::Networked<engine::net::PlayerRef> LastPlayerToActivate{this, "LastPlayerToActivate", {}};

    bool IsExitable() const override { return true; }
    bool IsActivated() const;
    std::int32_t GetValue(std::uint16_t taskId) override;
    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(PlayerInteractController* player) override;
    void onInteractStart(PlayerInteractController* interactor) override;
    void recalculateGoal() override;
    void OnReleaseTimerChanged();
};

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

// Destroys the item in the user's hands: it is dropped, and once the drop completes the item
// and every networked object nested in it are despawned. Empty hands recycle nothing.
class RecyclerComponent : public Interactable {
    ENGINE_COMPONENT(RecyclerComponent)
public:
    bool IsExitable() const override { return true; }

protected:
    bool checkCanInteract(PlayerInteractController* player) override;
    void onInteractStart(PlayerInteractController* interactor) override;
};

// Takes a worn item off the player who uses it: the first of its slots, in order, that the
// player fills. Only players who wear something it can take can target it.
class WearableRemoverComponent : public Interactable {
    ENGINE_COMPONENT(WearableRemoverComponent)
public:
    std::vector<Mission::WearableSlotType> RequiredWearableSlots;

    bool IsExitable() const override { return true; }
    bool IsPickable(PlayerInteractController* player) override { return checkCanInteract(player); }
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(PlayerInteractController* player) override;
    void onInteractStart(PlayerInteractController* interactor) override;
};

// A lamp or light that follows a state set from outside; only a change raises its events.
class SimpleIndicator : public engine::Behaviour {
    ENGINE_COMPONENT(SimpleIndicator)
public:
    engine::EventList<> onActive, onDeactive;
    // -1 unknown, 0 off, 1 on.
    std::int32_t activeState = -1;

    void SetActive(bool active);
    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane::Interactable

// Opens a screen for the player who uses it, optionally only on the master client.
class ViewUIOpenInteractable : public Orvane::Interactable::Interactable {
    ENGINE_COMPONENT(ViewUIOpenInteractable)
public:
    engine::Ref<Orvane::UICommon::ViewUIReferenceAsset> viewReference;
    bool isMasterClientOnly = false;

    bool IsExitable() const override { return true; }
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(Orvane::Interactable::PlayerInteractController* player) override;
    void onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) override;
};
