#pragma once
// The common base of the small physical controls of a console station (buttons, sticks,
// knobs, sliders, wheels, trace surfaces). Once per network tick it decides whether the
// control may take input, samples the task cursor's pressed state, tells the control when a
// player starts and stops using its station, and drives the control's hooks.
//
// The station's authority handshake takes state authority of every networked object under
// the station, so the controls of a station in use run on its user's peer; their networked
// values are written there and every other peer applies them in change hooks.
//
// Input is read through ITaskInput, the game input manager's task queries; a control reads
// them lazily, at most as its step needs them.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"
#include "game/player/PlayerController.h"

#include <cstdint>
#include <vector>

namespace engine {
class Transform;
} // namespace engine
namespace engine::physics {
class Collider;
} // namespace engine::physics
namespace Orvane::Presentation {
class OutlineMesh;
} // namespace Orvane::Presentation

namespace Orvane::Interactable {

class Interactable;

// The task queries a control reads. The default one asks the game's input manager and cursor
// manager and answers "nothing pressed" while no input manager lives.
class ITaskInput {
public:
    virtual ~ITaskInput() = default;
    virtual bool IsTasksCursorClicked() = 0;
    virtual bool CurrentDeviceTypeIsGamepad() = 0;
    virtual bool IsUsingVirtualCursor() = 0;
    virtual engine::Vector2 GetTasksJoystickValues() = 0;
    virtual engine::Vector2 GetTasksMouseDelta() = 0;
    virtual engine::Vector2 GetTasksNavigateValues() = 0;
    virtual engine::Vector2 CursorPosition() = 0;
    virtual engine::Vector2 NormalizedCursorPosition() = 0;
    virtual engine::Ray GetCursorRay() = 0;
    virtual engine::Vector3 RaycastCursorToCameraFacingPlane(engine::Vector3 pointOnPlane) = 0;
    virtual void ResetTaskTouchDelta() = 0;
    // The task submit binding (a gamepad or key press of an on-screen button) and the task
    // cursor's edges; a source without them presses nothing.
    virtual bool IsTasksSubmitClicked() { return false; }
    virtual bool WasTasksCursorJustClicked() { return false; }
    virtual bool WasTasksCursorJustReleased() { return false; }

    bool IsTasksJoystickPressed();
    bool IsTasksNavigatePressed();

    // The input manager's queries.
    static ITaskInput& Game();
};

class InteractableInputComponent : public engine::net::NetworkBehaviour {
public:
    // Controls cast the cursor ray this far against their collider.
    static constexpr float CursorRayDistance = 10.0f;

    // ---- configuration
    engine::Ref<Orvane::Interactable::Interactable> Interactable;
    engine::Ref<Presentation::OutlineMesh> Outline;
    bool InteractionDisabled = false;
    bool PressDisabled = false;

    Presentation::OutlineMesh* GetOutline() const { return Outline.Get(); }
    bool isInputJustPressed() const { return isInputDown && !prevIsInputDown; }
    bool isInputJustReleased() const { return !isInputDown && prevIsInputDown; }
    bool IsInputDown() const { return isInputDown; }

    // Whether this peer may feed input to the control now: not disabled, the station (when
    // set) in use, and this peer holding the control's state authority.
    virtual bool CanHandleInput() const;

    // One tick of the control with `deltaTime` as the frame's delta time. The network tick
    // calls it with the engine's frame delta.
    void Tick(float deltaTime);

    // Where input is read from (the game's input manager unless set).
    void SetTaskInput(ITaskInput* source) { input_ = source; }
    ITaskInput& TaskInput() const { return input_ ? *input_ : ITaskInput::Game(); }

    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    virtual void OnPlayerStartedUsingInteractable() {}
    virtual void OnPlayerStoppedUsingInteractable() {}
    virtual void HandleInput(float deltaTime) { (void)deltaTime; }
    virtual void HandleUpdate(float deltaTime) { (void)deltaTime; }

    bool IsStationInUse() const;
    // The shared gate of cursor-driven controls: a station set and in use, and not a gamepad
    // without a virtual cursor (the station feeds the stick then).
    bool CursorInputAllowed() const;
    // Whether the cursor ray hits `collider` (any press counts without a collider when
    // `anyWithoutCollider`).
    bool CursorHits(const engine::physics::Collider* collider, bool anyWithoutCollider) const;
    // The local avatar's hand to `target` (none frees it).
    static void SetGrab(engine::Transform* target, ::Player::PlayerController::IKGrabType type);
    // What a control dragged with the cursor does to the task cursor while it is held.
    enum class GrabCursor { Unchanged, Regular, LockedWithoutCursor };
    // A dragged control taken: the hand on `grabPoint`, the task cursor as `cursor` says.
    static void TakeGrab(engine::Transform* grabPoint, ::Player::PlayerController::IKGrabType type, GrabCursor cursor);
    // Let go: the hand freed and the task cursor back, unless it was left unchanged.
    static void ReleaseGrab(GrabCursor cursor);
    // Logs, once at spawn, that a cursor control has no station.
    void RequireInteractable(const char* className) const;

    bool isInputDown = false;
    bool prevIsInputDown = false;
    bool wasPlayerUsingInteractable = false;

private:
    ITaskInput* input_ = nullptr;
};

// A gamepad player's focus among a station's controls, moved with the task navigation input.
// The station enables it (and selects index 0) while its user plays with a gamepad.
class InteractableInputSelection : public engine::Behaviour {
    ENGINE_COMPONENT(InteractableInputSelection)
public:
    enum class DirectionType : std::int32_t { Horizontal = 0, Vertical = 1, Both = 2 };

    std::vector<engine::Ref<InteractableInputComponent>> Selectables;
    DirectionType Direction = DirectionType::Horizontal;
    std::int32_t NumColumns = 1;

    std::int32_t CurrentSelection() const { return currentSelection; }
    // Ignored outside the list; switches on exactly the selected control's outline.
    void SetCurrentSelection(std::int32_t value);
    InteractableInputComponent* GetCurrentSelectable() const;
    // One frame of navigation with `navigate` as the task navigation vector.
    void Navigate(engine::Vector2 navigate);

    void SetTaskInput(ITaskInput* source) { input_ = source; }
    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    std::int32_t currentSelection = 0;
    engine::Vector2 prevNavigate;
    ITaskInput* input_ = nullptr;
};

} // namespace Orvane::Interactable
