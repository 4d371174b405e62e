#pragma once
// What the three arcade cabinets share: the task component's use cycle (start press from the
// Task submit input or a cursor click on the start button, stick fed from the task input),
// the cabinet state-machine component with its networked pending switch, and the small
// conversions whose C++ forms would otherwise be undefined (float to int, 32-bit overflow).
//
// Only the cabinet's state authority writes its networked state: the player using it, else
// the peer that last held it (the master client after an assignment or a reset).
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkRNG.h"
#include "engine/net/Networked.h"
#include "engine/net/TickTimer.h"
#include "engine/netfsm/IStateMachineOwner.h"
#include "engine/netfsm/StateMachine.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/InteractableControls.h"
#include "game/interactable/InteractableInputComponent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::render {
class Material;
class Renderer;
} // namespace engine::render

namespace Orvane::Stations::Arcade {

// Truncation toward zero; NaN and values outside the 32-bit range give INT32_MIN.
std::int32_t TruncateToInt32(double value);
// Floor of a float; NaN and values outside the 32-bit range give INT32_MIN.
std::int32_t FloorToInt32(float value);
// Two's-complement wrap, as the 32-bit machine arithmetic does.
std::int32_t WrappingAdd(std::int32_t a, std::int32_t b);
std::int32_t WrappingSub(std::int32_t a, std::int32_t b);
std::int32_t WrappingMul(std::int32_t a, std::int32_t b);

// The seed of a start press: the simulation tick and the real time since start-up multiplied
// as floats and truncated (0 without a runner).
std::int32_t StartPressSeed(const engine::net::NetworkRunner* runner);

// A 1-based template index into `list`: 0 or past the end gives none.
template <class T>
T* TemplateAt(const std::vector<engine::Ref<T>>& list, std::uint16_t index) {
    if (index == 0 || index > list.size()) return nullptr;
    return list[index - 1u].Get();
}

// The stick follows Navigate first, then the task stick; at rest it recentres unless the
// cursor is dragging it.
void FeedStick(Orvane::Interactable::InteractableJoystickComponent* joystick, Orvane::Interactable::ITaskInput& input);

// The title screen's banner: raises onActive or onNotActive when `active` differs from what
// `showing` remembers, or always when `force` (entering the screen).
void SyncBanner(bool active, bool& showing, bool force, const engine::EventList<>& onActive,
                const engine::EventList<>& onNotActive);

// A highlight is one more material instance at the end of the renderer's list; removing it
// drops the last entry while more than one remains.
void AddHighlightMaterial(engine::render::Renderer* renderer, const std::shared_ptr<engine::render::Material>& material);
void RemoveHighlightMaterial(engine::render::Renderer* renderer);

// The task component of a cabinet.
class ArcadeTaskComponent : public Orvane::Interactable::Interactable {
public:
    bool IsExitable() const override { return true; }

    // Where task input is read from (the game's input manager unless set).
    void SetTaskInput(Orvane::Interactable::ITaskInput* source);
    Orvane::Interactable::ITaskInput& TaskInput() const { return input_ ? *input_ : Orvane::Interactable::ITaskInput::Game(); }

    virtual Orvane::Interactable::InteractableJoystickComponent* CabinetJoystick() const = 0;
    virtual Orvane::Interactable::InteractableButtonComponent* CabinetStartButton() const = 0;

    void Awake() override;
    void FixedUpdateNetwork() override;

protected:
    bool checkCanInteract(Orvane::Interactable::PlayerInteractController* player) override {
        (void)player;
        return true;
    }
    void onInteractFinish() override;
    // The start button went down on the state authority.
    virtual void OnStartPressed() = 0;
    virtual void SetCabinetPaused(bool paused) = 0;

private:
    Orvane::Interactable::ITaskInput* input_ = nullptr;
};

// The state-machine component of a cabinet: one machine over its screens, and a pending
// switch (`Delay`, `DelayedStateId`) that its tick applies by forcing the machine's state.
class ArcadeStateMachine : public engine::net::NetworkBehaviour, public engine::netfsm::IStateMachineOwner {
public:
    // -1 and none before the machine is registered.
    engine::netfsm::StateBehaviour* ActiveState() const { return machine_ ? machine_->ActiveState() : nullptr; }
    int ActiveStateId() const { return machine_ ? machine_->ActiveStateId() : -1; }
    engine::netfsm::StateMachine* Machine() const { return machine_.get(); }
    bool IsActive(const engine::netfsm::StateBehaviour* state) const {
        return state && machine_ && state->StateId() >= 0 && ActiveStateId() == state->StateId();
    }
    std::int32_t PendingStateId() const { return delayedStateId_.Get(); }
    bool IsPending(const engine::netfsm::StateBehaviour* state) const {
        return state && state->StateId() >= 0 && delayedStateId_.Get() == state->StateId();
    }

    void CollectStateMachines(std::vector<std::shared_ptr<engine::netfsm::StateMachine>>& machines) override;
    void FixedUpdateNetwork() override;

protected:
    ArcadeStateMachine(const char* delayName, const char* delayedStateIdName);
    virtual std::string MachineName() const = 0;
    virtual std::vector<engine::netfsm::StateBehaviour*> MachineStates() const = 0;

    // A switch at the next tick; `forceNow` also forces the machine at once.
    void RequestState(const engine::netfsm::StateBehaviour* state, bool forceNow);
    void RequestStateAfter(const engine::netfsm::StateBehaviour* state, float seconds);

    engine::net::Networked<engine::net::TickTimer> delay_;
    engine::net::Networked<std::int32_t> delayedStateId_;

private:
    std::shared_ptr<engine::netfsm::StateMachine> machine_;
};

} // namespace Orvane::Stations::Arcade
