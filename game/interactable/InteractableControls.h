#pragma once
// Four of the in-world controls of console stations: a push button, a tilting stick, a
// turning knob and a linear slider, and the stick's sound player. Each keeps one networked
// value written by the station's user, shows it on every peer through a change hook, and
// reports changes to the station through multicast callbacks the station registers.
//
// Stick, knob and slider are grabbed by a press of the task cursor on their collider and stay
// grabbed while the cursor is held; the user's hand goes to the control meanwhile. On a
// gamepad without a virtual cursor they take no cursor input; the station feeds the task
// stick through the public entry points, which take input only where CanHandleInput holds.
#include "engine/core/Event.h"
#include "engine/core/EventList.h"
#include "engine/math/Quaternion.h"
#include "engine/net/Networked.h"
#include "game/interactable/InteractableInputComponent.h"

#include <memory>

namespace engine::render {
class Animator;
}
namespace KestrumGames::Audio {
class AudioEvent;
class AudioEventInstance;
} // namespace KestrumGames::Audio

namespace Orvane::Interactable {

// Down while the cursor that pressed it, or a binding, is held. Press and release edges are
// seen on the owner only; other peers see IsDown through the animator.
class InteractableButtonComponent : public InteractableInputComponent {
    ENGINE_COMPONENT(InteractableButtonComponent)
public:
    engine::net::Networked<bool> IsDown{this, "IsDown", false, &InteractableButtonComponent::OnDownChangedRender};
    engine::net::Networked<engine::net::PlayerRef> LastPlayerToPushButton{this, "LastPlayerToPushButton", {}};

    engine::Ref<engine::physics::Collider> collider;
    engine::Ref<engine::render::Animator> animator;
    engine::EventList<> OnPressed, OnReleased;

    bool WasPressed() const { return IsDown.Get() && !prevIsDown; }
    bool WasReleased() const { return !IsDown.Get() && prevIsDown; }

    // A gamepad or key press fed by the station each tick while used. While the cursor is
    // held it only records the binding.
    void BindingDown(bool value);
    void ResetDown();
    void AddWasPressedCallback(engine::Event<InteractableButtonComponent*>::Handler action) { wasPressedCallback += std::move(action); }
    void AddWasReleasedCallback(engine::Event<InteractableButtonComponent*>::Handler action) { wasReleasedCallback += std::move(action); }

    void Spawned() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void HandleInput(float deltaTime) override;
    void HandleUpdate(float deltaTime) override;
    void OnPlayerStoppedUsingInteractable() override;

private:
    void OnDownChangedRender();
    bool prevIsDown = false;
    bool isBindingDown = false;
    engine::Event<InteractableButtonComponent*> wasPressedCallback, wasReleasedCallback;
};

// A stick that looks at TargetTransform, which the cursor or the task stick moves in the
// stick's local x/z plane within MaxRadius.
class InteractableJoystickComponent : public InteractableInputComponent {
    ENGINE_COMPONENT(InteractableJoystickComponent)
public:
    engine::net::Networked<engine::Quaternion> CurrentDirection{
        this, "CurrentDirection", engine::Quaternion::identity, &InteractableJoystickComponent::OnCurrentDirectionChangedRender};

    engine::Ref<engine::Transform> stick;
    engine::Ref<engine::Transform> TargetTransform;
    engine::Ref<engine::physics::Collider> collider;
    float MouseScalar = 0;
    float MaxRadius = 0;
    engine::Ref<engine::Transform> IKGrabPoint;
    ::Player::PlayerController::IKGrabType IKGrabType = ::Player::PlayerController::IKGrabType::ClosestHand;
    bool lockHorizontal = false;
    bool lockVertical = false;

    bool IsJoystickComponentClicked() const { return isJoystickComponentClicked; }
    // Gamepad feed: the target to (x, y) x MaxRadius on the unlocked axes.
    void ChangeJoystick(engine::Vector2 joystickValues);
    void ResetDirection();
    // (target local x, target local z) / MaxRadius.
    engine::Vector2 GetJoystickValues() const;
    void AddChangedValueCallback(engine::Event<InteractableJoystickComponent*, engine::Vector2>::Handler action) {
        onChangedValue += std::move(action);
    }

    void Spawned() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void HandleInput(float deltaTime) override;
    void OnPlayerStoppedUsingInteractable() override;

private:
    void OnCurrentDirectionChangedRender();
    void LookAndReport();
    bool isJoystickComponentClicked = false;
    bool joystickLastFrame = false;
    engine::Event<InteractableJoystickComponent*, engine::Vector2> onChangedValue;
};

// Turns about its local z by the cursor's horizontal drag or the task stick's x; the angle
// is free.
class InteractableKnobComponent : public InteractableInputComponent {
    ENGINE_COMPONENT(InteractableKnobComponent)
public:
    engine::net::Networked<engine::Quaternion> CurrentRotation{
        this, "CurrentRotation", engine::Quaternion::identity, &InteractableKnobComponent::OnCurrentRotationChangedRender};

    engine::Ref<engine::Transform> knob;
    engine::Ref<engine::physics::Collider> collider;
    float MouseScaler = 0;
    float JoystickScaler = 0;
    float RotationPerInput = 0;
    engine::Ref<engine::Transform> IKGrabPoint;
    ::Player::PlayerController::IKGrabType IKGrabType = ::Player::PlayerController::IKGrabType::ClosestHand;

    bool IsGrabbed() const { return isButtonDown; }
    // Turns by x x JoystickScaler x RotationPerInput, whatever the tick length.
    void ChangeRotationFromJoystick(engine::Vector2 joystickValues);
    void ResetRotation() { CurrentRotation = engine::Quaternion::identity; }
    void SetRotation(engine::Quaternion rotation) { CurrentRotation = rotation; }
    // Both take the knob and Euler degrees: the change (0, 0, dz), and the new angles.
    void AddChangedRotationDeltaCallback(engine::Event<InteractableKnobComponent*, engine::Vector3>::Handler action) {
        onChangedRotationDelta += std::move(action);
    }
    void AddChangedRotationAbsoluteCallback(engine::Event<InteractableKnobComponent*, engine::Vector3>::Handler action) {
        onChangedRotationAbsolute += std::move(action);
    }

    void Spawned() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void HandleInput(float deltaTime) override;
    void OnPlayerStoppedUsingInteractable() override;

private:
    void OnCurrentRotationChangedRender();
    void Turn(float amount);
    bool isButtonDown = false;
    engine::Event<InteractableKnobComponent*, engine::Vector3> onChangedRotationDelta, onChangedRotationAbsolute;
};

// A handle moved along its local y (IsVertical) or x within +-GuideLength / 2.
class InteractableSliderComponent : public InteractableInputComponent {
    ENGINE_COMPONENT(InteractableSliderComponent)
public:
    engine::net::Networked<float> CurrentPosition{this, "CurrentPosition", 0.0f,
                                                  &InteractableSliderComponent::OnCurrentPositionChangedRender};

    engine::Ref<engine::Transform> handle;
    engine::Ref<engine::physics::Collider> collider;
    float MouseScaler = 0;
    float BindingScaler = 0;
    float GuideLength = 0;
    bool IsVertical = false;
    engine::Ref<engine::Transform> IKGrabPoint;
    ::Player::PlayerController::IKGrabType IKGrabType = ::Player::PlayerController::IKGrabType::ClosestHand;

    bool IsSliderComponentClicked() const { return isSliderComponentClicked; }
    // Moves by the stick's axis x BindingScaler x deltaTime.
    void ChangePositionFromJoystick(float deltaTime, engine::Vector2 joystickValues);
    // Neither reports.
    void SetPosition(float value);
    void ResetPosition() { SetPosition(0); }
    void AddChangedPositionDeltaCallback(engine::Event<InteractableSliderComponent*, float>::Handler action) {
        onChangedPositionDelta += std::move(action);
    }

    void Spawned() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void HandleInput(float deltaTime) override;
    void OnPlayerStoppedUsingInteractable() override;

private:
    void OnCurrentPositionChangedRender();
    float HandleCoordinate() const;
    // Moves the handle to `value` (clamped) and reports the change.
    void MoveTo(float value);
    bool isSliderComponentClicked = false;
    engine::Vector2 prevMousePosition;
    engine::Event<InteractableSliderComponent*, float> onChangedPositionDelta;
};

// Plays a press sound when the stick enters one of its four extremes and a release sound when
// it comes back inside the threshold band on both axes.
class InteractableJoystickSfxPlayer : public engine::Behaviour {
    ENGINE_COMPONENT(InteractableJoystickSfxPlayer)
public:
    engine::Ref<InteractableJoystickComponent> joystickComponent;
    engine::Ref<KestrumGames::Audio::AudioEvent> joystickPressSound;
    engine::Ref<KestrumGames::Audio::AudioEvent> joystickReleaseSound;
    float cardinalDirectionMagnitudeThreshold = 0.9f;

    // What a stick value plays: 1 press, -1 release, 0 nothing.
    int OnJoystickChanged(engine::Vector2 value);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::shared_ptr<KestrumGames::Audio::AudioEventInstance> pressInstance, releaseInstance;
    bool wasRight = false, wasLeft = false, wasUp = false, wasDown = false, wasCenteredX = false, wasCenteredY = false;
};

} // namespace Orvane::Interactable
