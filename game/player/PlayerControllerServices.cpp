// Seats, task cooldowns, panic and the talk line of the player controller.
#include "engine/log/Log.h"
#include "engine/core/TypeName.h"
#include "engine/core/Transform.h"
#include "engine/kcc/CharacterController.h"
#include "engine/net/NetworkRunner.h"
#include "game/input/CursorManager.h"
#include "game/input/InputManager.h"
#include "game/core/PlayerCapabilityServices.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInputBehaviour.h"
#include "game/ship/ShipSystem.h"

#include <string>

namespace Player {

namespace {
void LogUnknownGroup(TaskCooldownGroup group) {
    engine::Debug::LogError("Unknown task cooldown type: " + std::to_string(static_cast<int>(group)));
}
} // namespace

// Movement stops and the hands are told in every case, but without a focus transform nothing else
// happens: no move to a seat, no gravity change and no cursor layer. ClearUsingInteractable is the
// counterpart.
void PlayerController::SetUsingInteractable(Orvane::Core::IInteractable* interactable, engine::Transform* focusTransform,
                                            bool prediction) {
    movementEnabled = false;
    if (auto* hands = InteractController()) hands->SetUsingInteractable(interactable, prediction);
    if (!focusTransform) return;
    if (CharacterMotor.IsAlive()) {
        CharacterMotor->SetPosition(focusTransform->position(), true);
        CharacterMotor->SetLookRotation(focusTransform->rotation());
    }
    // Leftover motion is cleared and gravity switched off so that the ape stays where it was just
    // placed.
    ZeroForceAndInertia();
    localGravityEnabled = false;
    updateGravityEnabled();
    using Orvane::Input::CursorManager;
    using Orvane::Input::CursorStateLayer;
    // The layer is switched on first, since the interactable's own cursor wishes below refine it.
    Orvane::Player::SetCursorLayerIfPresent(CursorStateLayer::Task, true);
    if (!interactable) return;
    // An interactable that disables the cursor outright takes precedence; the gamepad rule is
    // reached only if that does not apply or there is no cursor manager.
    if (interactable->DisablesCursor() && CursorManager::Instance())
        CursorManager::SetCursorState(CursorStateLayer::Task, Orvane::Input::MouseCursorState::LockedWithoutCursor,
                                      Orvane::Input::VirtualCursorState::Disabled);
    else if (interactable->DisablesCursorUsingGamepad() &&
             Orvane::Input::InputManager::CurrentActualDeviceType() == Orvane::Input::InputManager::InputDeviceType::Gamepad)
        interactable->UpdateCursorUsingGamepad(true);
}

// Undoes the seat in full, whether or not a focus transform was used on entry. Exit transform and
// interactable may both be null: the ape then keeps its position, or the gamepad cursor call is
// skipped. Movement is enabled last, once position, gravity and cursor are restored.
void PlayerController::ClearUsingInteractable(Orvane::Core::IInteractable* interactable, engine::Transform* exitTransform) {
    if (auto* hands = InteractController()) hands->ClearUsingInteractable();
    if (exitTransform && CharacterMotor.IsAlive()) {
        CharacterMotor->SetPosition(exitTransform->position(), true);
        CharacterMotor->SetLookRotation(exitTransform->rotation());
    }
    localGravityEnabled = true;
    updateGravityEnabled();
    Orvane::Player::SetCursorLayerIfPresent(Orvane::Input::CursorStateLayer::Task, false);
    // Sent whatever device is current now, because the player may have switched away from the
    // gamepad during the task.
    if (interactable) interactable->UpdateCursorUsingGamepad(false);
    movementEnabled = true;
}

// Starts the cooldown that CanHaveTask later reads. The timer is made from the runner, so without
// one the notification is dropped.
void PlayerController::OnNotifyTaskWithCooldownGroup(TaskCooldownGroup group, const engine::net::RpcInfo&) {
    engine::net::NetworkRunner* runner = Runner();
    if (!runner) return;
    switch (group) {
    case TaskCooldownGroup::None: return;
    case TaskCooldownGroup::Poop: lastPoopTime = engine::net::TickTimer::CreateFromSeconds(runner, poopCooldown); return;
    default: LogUnknownGroup(group);
    }
}

// No task, or a task without a cooldown group, is allowed. A timer that was never started counts
// as not running, so the first task of a group is allowed too. An unknown group is logged but does
// not block the task.
bool PlayerController::CanHaveTask(const BaseTaskSO* taskSo) const {
    if (!taskSo) return true;
    switch (taskSo->CooldownGroup) {
    case TaskCooldownGroup::None: return true;
    case TaskCooldownGroup::Poop: return lastPoopTime.Get().ExpiredOrNotRunning(Runner());
    default: LogUnknownGroup(taskSo->CooldownGroup); return true;
    }
}

// After a crew win the summary and the transition to it silence panic, even when ForcedPanic is
// set. A carried ape is left out of that exemption and goes on to the ship test like anyone else.
bool PlayerController::IsPanic() const {
    auto* gm = Orvane::Session::GameManager::Instance();
    Orvane::Mission::GameStateMachine* machine = gm ? Orvane::Mission::MatchMachine(gm) : nullptr;
    if (!IsBeingCarried() && machine && machine->IsCrewWin()) {
        auto* active = machine->ActiveState();
        if (dynamic_cast<Orvane::Mission::SummaryStateBehaviour*>(active) || dynamic_cast<Orvane::Mission::SummaryStateTransitionBehaviour*>(active))
            return false;
    }
    auto* ship = Orvane::Ship::ShipSystem::Instance();
    return (ship && ship->ShouldPanic()) || ForcedPanic;
}

// Only restarts the timer; a call while it is running begins the full delay again.
void PlayerController::PlayTalkVocalization() {
    TalkVocalizationTimer = engine::net::TickTimer::CreateFromSeconds(Runner(), talkVocalizationDelay);
}

} // namespace Player
