/*
 * Samples the task cursor into press edges for a station control, and moves a gamepad player's
 * focus through a list of controls. Tick is the centre: it checks the disabled flag, the station
 * and the state authority in that order, reports the start or end of use, and then runs the
 * derived control's hooks. Those controls build on the cursor and grab helpers here.
 * InteractableInputSelection is separate: it works per frame, and touches the controls only
 * through their outlines.
 */
#include "game/interactable/InteractableInputComponent.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "game/input/CursorManager.h"
#include "game/input/InputManager.h"
#include "game/interactable/Interactable.h"
#include "game/presentation/OutlineMesh.h"

#include <cmath>
#include <string>

namespace Orvane::Interactable {

using Orvane::Input::CursorManager;
using Orvane::Input::InputManager;

namespace {

// The input manager's task queries; without a manager nothing is pressed.
class GameTaskInput final : public ITaskInput {
public:
    bool IsTasksCursorClicked() override { return Live() && InputManager::IsTasksCursorClicked(); }
    bool CurrentDeviceTypeIsGamepad() override { return Live() && InputManager::CurrentDeviceTypeIsGamepad(); }
    bool IsUsingVirtualCursor() override { return CursorManager::IsUsingVirtualCursor(); }
    engine::Vector2 GetTasksJoystickValues() override {
        return Live() ? InputManager::GetTasksJoystickValues() : engine::Vector2::zero;
    }
    engine::Vector2 GetTasksMouseDelta() override { return Live() ? InputManager::GetTasksMouseDelta() : engine::Vector2::zero; }
    engine::Vector2 GetTasksNavigateValues() override {
        return Live() ? InputManager::GetTasksNavigateValues() : engine::Vector2::zero;
    }
    engine::Vector2 CursorPosition() override { return Live() ? InputManager::CursorPosition() : engine::Vector2::zero; }
    engine::Vector2 NormalizedCursorPosition() override {
        return Live() ? InputManager::NormalizedCursorPosition() : engine::Vector2::zero;
    }
    engine::Ray GetCursorRay() override { return InputManager::GetCursorRay(); }
    engine::Vector3 RaycastCursorToCameraFacingPlane(engine::Vector3 pointOnPlane) override {
        return InputManager::RaycastCursorToCameraFacingPlane(pointOnPlane);
    }
    void ResetTaskTouchDelta() override {
        if (Live()) InputManager::ResetTaskTouchDelta();
    }
    bool IsTasksSubmitClicked() override { return Live() && InputManager::IsTasksSubmitClicked(); }
    bool WasTasksCursorJustClicked() override { return Live() && InputManager::WasTasksCursorJustClicked(); }
    bool WasTasksCursorJustReleased() override { return Live() && InputManager::WasTasksCursorJustReleased(); }

private:
    // Asked again on each query, so the one shared source follows an input manager that appears
    // late or goes away.
    static bool Live() { return InputManager::IsInstantiated(); }
};

} // namespace

// Built on the virtual getter, so a source set through SetTaskInput decides this as well.
bool ITaskInput::IsTasksJoystickPressed() { return InputManager::IsNotZero(GetTasksJoystickValues()); }
bool ITaskInput::IsTasksNavigatePressed() { return InputManager::IsNotZero(GetTasksNavigateValues()); }

// The source holds no state, so one instance, built on the first call, can serve all callers.
ITaskInput& ITaskInput::Game() {
    static GameTaskInput game;
    return game;
}

// ---- InteractableInputComponent

bool InteractableInputComponent::IsStationInUse() const {
    // No station also counts as not in use; callers that accept a control without one test IsSet
    // first.
    const auto* station = Interactable.Get();
    return station && station->IsInteracting();
}

// A control without a station passes on state authority alone, although CursorInputAllowed refuses
// it.
bool InteractableInputComponent::CanHandleInput() const {
    if (InteractionDisabled) return false;
    if (Interactable.IsSet() && !IsStationInUse()) return false;
    return HasStateAuthority();
}

void InteractableInputComponent::FixedUpdateNetwork() { Tick(engine::Time::deltaTime()); }

// The press and release edges compare this tick's sample with the last one. prevIsInputDown
// catches up at the very end, so on a full tick the edges hold inside HandleInput and HandleUpdate
// and are gone once Tick returns.
void InteractableInputComponent::Tick(float deltaTime) {
    if (InteractionDisabled) {
        // Keeping the old sample first turns a held press into one release edge, which reads true
        // until the next tick.
        prevIsInputDown = isInputDown;
        isInputDown = false;
        return;
    }
    if (Interactable.IsSet() && !IsStationInUse()) {
        prevIsInputDown = isInputDown;
        isInputDown = false;
        // Placed before the authority test, so a peer that lost authority during use still gets
        // its stop call once the station is idle. The flag limits it to one call per use.
        if (wasPlayerUsingInteractable) OnPlayerStoppedUsingInteractable();
        wasPlayerUsingInteractable = false;
        return;
    }
    if (!HasStateAuthority()) return;
    const bool inUse = Interactable.IsSet() && IsStationInUse();
    // The start call precedes the first HandleInput of a use, so a control can set up its state
    // there.
    if (inUse && !wasPlayerUsingInteractable) OnPlayerStartedUsingInteractable();
    wasPlayerUsingInteractable = inUse;
    // PressDisabled only forces the sample to up: the hooks still run, and a press held at that
    // moment ends in a release edge.
    isInputDown = !PressDisabled && TaskInput().IsTasksCursorClicked();
    // The base conditions already hold at this point, so the test matters for a stricter override.
    // HandleUpdate runs even when it refuses.
    if (CanHandleInput()) HandleInput(deltaTime);
    HandleUpdate(deltaTime);
    prevIsInputDown = isInputDown;
}

bool InteractableInputComponent::CursorInputAllowed() const {
    if (!IsStationInUse()) return false;
    ITaskInput& in = TaskInput();
    return !(in.CurrentDeviceTypeIsGamepad() && !in.IsUsingVirtualCursor());
}

bool InteractableInputComponent::CursorHits(const engine::physics::Collider* collider, bool anyWithoutCollider) const {
    if (!collider) return anyWithoutCollider;
    engine::physics::RaycastHit hit;
    return collider->Raycast(TaskInput().GetCursorRay(), hit, CursorRayDistance);
}

void InteractableInputComponent::SetGrab(engine::Transform* target, ::Player::PlayerController::IKGrabType type) {
    if (auto* avatar = ::Player::PlayerController::Local()) avatar->SetGrabIKTarget(target, type);
}

void InteractableInputComponent::TakeGrab(engine::Transform* grabPoint, ::Player::PlayerController::IKGrabType type,
                                          GrabCursor cursor) {
    // The hand is set before the early return, so Unchanged still moves it.
    SetGrab(grabPoint, type);
    if (cursor == GrabCursor::Unchanged) return;
    const auto mouse = cursor == GrabCursor::Regular ? Input::MouseCursorState::Regular
                                                     : Input::MouseCursorState::LockedWithoutCursor;
    Input::CursorManager::SetCursorState(Input::CursorStateLayer::Task, mouse, Input::VirtualCursorState::Disabled);
}

// Pass the mode given to TakeGrab. Unchanged after a take that altered the cursor would leave the
// Task layer altered.
void InteractableInputComponent::ReleaseGrab(GrabCursor cursor) {
    SetGrab(nullptr, ::Player::PlayerController::IKGrabType::ClosestHand);
    if (cursor != GrabCursor::Unchanged) Input::CursorManager::ResetCursorState(Input::CursorStateLayer::Task);
}

void InteractableInputComponent::RequireInteractable(const char* className) const {
    if (!Interactable.IsSet())
        engine::Debug::LogError(std::string(className) +
                                    " requires Interactable to be set! Failure to set it will result in virtual cursor issues.",
                                this);
}

void InteractableInputComponent::Reflect(engine::FieldVisitor& v) {
    NetworkBehaviour::Reflect(v);
    v("Interactable", Interactable);
    v("Outline", Outline);
    v("InteractionDisabled", InteractionDisabled);
    v("PressDisabled", PressDisabled);
}

// ---- InteractableInputSelection

void InteractableInputSelection::Start() { SetEnabled(false); }

// Values outside the list are dropped, not clamped or wrapped, so Navigate can step past either
// end without a check. Selecting the current index again still does the work, which restores the
// outline after OnDisable.
void InteractableInputSelection::SetCurrentSelection(std::int32_t value) {
    if (value < 0 || value >= static_cast<std::int32_t>(Selectables.size())) return;
    currentSelection = value;
    for (std::size_t i = 0; i < Selectables.size(); ++i)
        if (auto* control = Selectables[i].Get())
            if (auto* outline = control->GetOutline()) outline->SetEnabled(static_cast<std::int32_t>(i) == value);
}

InteractableInputComponent* InteractableInputSelection::GetCurrentSelectable() const {
    // The index starts at 0 even when the list is empty, so it needs its own range test.
    if (currentSelection < 0 || currentSelection >= static_cast<std::int32_t>(Selectables.size())) return nullptr;
    return Selectables[static_cast<std::size_t>(currentSelection)].Get();
}

void InteractableInputSelection::Update() { Navigate((input_ ? *input_ : ITaskInput::Game()).GetTasksNavigateValues()); }

void InteractableInputSelection::Navigate(engine::Vector2 navigate) {
    if (InputManager::IsNotZero(navigate)) {
        // An axis steps only when its previous value was exactly zero, so a held stick moves the
        // focus once and must return to zero before it moves again.
        const bool newX = prevNavigate.x == 0;
        const bool newY = prevNavigate.y == 0;
        const bool right = newX && navigate.x > 0, left = newX && navigate.x < 0;
        const bool up = newY && navigate.y > 0, down = newY && navigate.y < 0;
        switch (Direction) {
        case DirectionType::Horizontal:
            if (right) SetCurrentSelection(currentSelection + 1);
            else if (left) SetCurrentSelection(currentSelection - 1);
            break;
        case DirectionType::Vertical:
            if (up) SetCurrentSelection(currentSelection - 1);
            else if (down) SetCurrentSelection(currentSelection + 1);
            break;
        case DirectionType::Both: {
            const std::int32_t columns = NumColumns > 0 ? NumColumns : 1;
            // Integer division finds the first index of the row. With 3 columns and selection 4
            // the row starts at 3 x (4 / 3) = 3 and covers 3 to 5.
            const std::int32_t rowStart = columns * (currentSelection / columns);
            // Horizontal input wins on a diagonal, even when the row's end refuses the step: from
            // 5 in that grid, right gives 6, which is the next row, so nothing moves.
            if (right || left) {
                const std::int32_t next = currentSelection + (right ? 1 : -1);
                if (next >= rowStart && next < rowStart + columns) SetCurrentSelection(next);
            } else if (up) {
                // Vertical steps rely on SetCurrentSelection for their limits: from 1 with 3
                // columns, up gives -2 and is ignored.
                SetCurrentSelection(currentSelection - columns);
            } else if (down) {
                SetCurrentSelection(currentSelection + columns);
            }
            break;
        }
        }
    }
    // Stored for zero input too; otherwise an axis would never count as released.
    prevNavigate = navigate;
}

void InteractableInputSelection::OnDisable() {
    for (auto& control : Selectables)
        if (auto* c = control.Get())
            if (auto* outline = c->GetOutline()) outline->SetEnabled(false);
    // Input still held at the next enable therefore counts as a new step. The selected index is
    // kept.
    prevNavigate = engine::Vector2::zero;
}

void InteractableInputSelection::Reflect(engine::FieldVisitor& v) {
    v("Selectables", Selectables);
    v("Direction", Direction);
    v("NumColumns", NumColumns);
}

void InteractableInputSelection::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("SetCurrentSelection", &InteractableInputSelection::SetCurrentSelection);
}

} // namespace Orvane::Interactable
