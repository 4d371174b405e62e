/*
 * Turns cursor, gamepad and key-binding input into the state of a station's push button, joystick,
 * knob and slider, and adds press and release sounds to the joystick. HandleInput starts a hold
 * when a fresh press hits the control's collider, and keeps it until the input goes up, even if
 * the cursor has left the collider. A hold changes a networked value, which the render hooks then
 * put on the animator or the moving part. The joystick, knob and slider report to their listeners
 * as they change, while the button reports from HandleUpdate by comparing its state with the
 * previous update.
 */
#include "game/interactable/InteractableControls.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkRunner.h"
#include "engine/physics/Collider.h"
#include "engine/render/animation/Animator.h"
#include "framework/audio/AudioEvent.h"
#include "framework/audio/AudioEventContext.h"
#include "game/input/CursorManager.h"
#include "game/interactable/Interactable.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Interactable {

using Orvane::Input::CursorManager;
using Orvane::Input::CursorStateLayer;
using GrabType = ::Player::PlayerController::IKGrabType;

namespace {
// Gives the default PlayerRef while the behaviour has no runner.
engine::net::PlayerRef LocalPlayerOf(const engine::net::NetworkBehaviour& b) {
    auto* runner = b.Runner();
    return runner ? runner->LocalPlayer() : engine::net::PlayerRef{};
}
} // namespace

// ---- button

void InteractableButtonComponent::Spawned() {
    InteractableInputComponent::Spawned();
    // Networked state, so only the state authority clears it.
    if (HasStateAuthority()) LastPlayerToPushButton = engine::net::PlayerRef{};
}

// Press and release by a key binding. While the task cursor is clicked the binding leaves IsDown
// alone, so letting go of the key can't end a press the cursor still holds. The binding's own
// state is stored either way, and HandleInput drops IsDown once both sources are up.
void InteractableButtonComponent::BindingDown(bool value) {
    if (!CanHandleInput()) return;
    if (!TaskInput().IsTasksCursorClicked()) {
        IsDown = value;
        LastPlayerToPushButton = LocalPlayerOf(*this);
    }
    isBindingDown = value;
}

void InteractableButtonComponent::ResetDown() {
    IsDown = false;
    isBindingDown = false;
}

void InteractableButtonComponent::HandleInput(float) {
    // Comes before the early returns below, so a held button still goes up when the station is no
    // longer in use or the player has switched to a gamepad.
    if (IsDown.Get() && !isInputDown && !isBindingDown) IsDown = false;
    // A button without an Interactable skips this test and works on its own.
    if (Interactable.IsSet() && !IsStationInUse()) return;
    // A gamepad without a virtual cursor has nothing to point with, so there a press can only come
    // through BindingDown.
    if (TaskInput().CurrentDeviceTypeIsGamepad() && !TaskInput().IsUsingVirtualCursor()) return;
    if (!IsDown.Get() && isInputJustPressed() && CursorHits(collider.Get(), false)) {
        IsDown = true;
        LastPlayerToPushButton = LocalPlayerOf(*this);
    }
}

void InteractableButtonComponent::HandleUpdate(float) {
    if (WasPressed()) {
        wasPressedCallback.Invoke(this);
        OnPressed.Invoke();
    } else if (WasReleased()) {
        wasReleasedCallback.Invoke(this);
        OnReleased.Invoke();
    }
    // Read again after the callbacks: if one of them calls ResetDown, the up state is what gets
    // remembered.
    prevIsDown = IsDown.Get();
}

// Clears prevIsDown too, which ResetDown does not, so a press cut short by leaving the station
// remains in neither the current nor the remembered state.
void InteractableButtonComponent::OnPlayerStoppedUsingInteractable() {
    IsDown = false;
    prevIsDown = false;
    isBindingDown = false;
}

void InteractableButtonComponent::OnDownChangedRender() {
    if (auto* a = animator.Get()) a->SetBool("IsDown", IsDown.Get());
}

void InteractableButtonComponent::Reflect(engine::FieldVisitor& v) {
    InteractableInputComponent::Reflect(v);
    v("collider", collider);
    v("animator", animator);
    v("OnPressed", OnPressed);
    v("OnReleased", OnReleased);
}

// ---- joystick

void InteractableJoystickComponent::Spawned() {
    InteractableInputComponent::Spawned();
    RequireInteractable("InteractableJoystickComponent");
}

// Takes values as fractions of MaxRadius, with input y mapped to local z: with MaxRadius 0.5, (1,
// -0.5) puts the target at x 0.5, z -0.25. A locked axis keeps its present position.
void InteractableJoystickComponent::ChangeJoystick(engine::Vector2 joystickValues) {
    if (!CanHandleInput()) return;
    if (auto* target = TargetTransform.Get()) {
        engine::Vector3 p = target->localPosition();
        if (!lockHorizontal) p.x = joystickValues.x * MaxRadius;
        if (!lockVertical) p.z = joystickValues.y * MaxRadius;
        target->SetLocalPosition(p);
    }
    LookAndReport();
}

// Centres the target on both axes, locked ones included, but keeps its height. The stick itself is
// turned by the render hook, from the identity rotation written here.
void InteractableJoystickComponent::ResetDirection() {
    if (auto* target = TargetTransform.Get()) {
        engine::Vector3 p = target->localPosition();
        target->SetLocalPosition({0, p.y, 0});
    }
    CurrentDirection = engine::Quaternion::identity;
    onChangedValue.Invoke(this, engine::Vector2::zero);
}

// The inverse of ChangeJoystick. A missing target or a zero radius reads as centred, which also
// avoids the division by zero.
engine::Vector2 InteractableJoystickComponent::GetJoystickValues() const {
    const auto* target = TargetTransform.Get();
    if (!target || MaxRadius == 0) return engine::Vector2::zero;
    const engine::Vector3 p = target->localPosition();
    return {p.x / MaxRadius, p.z / MaxRadius};
}

// The target must already have moved: the stick is aimed at it, and the resulting local rotation
// is what goes over the network. Listeners are told even when no stick is set.
void InteractableJoystickComponent::LookAndReport() {
    if (auto* s = stick.Get()) {
        if (auto* target = TargetTransform.Get()) s->LookAt(target, engine::Vector3::up);
        CurrentDirection = s->localRotation();
    }
    onChangedValue.Invoke(this, GetJoystickValues());
}

void InteractableJoystickComponent::HandleInput(float) {
    if (!CursorInputAllowed()) return;
    ITaskInput& in = TaskInput();
    if (isJoystickComponentClicked && !isInputDown) {
        isJoystickComponentClicked = false;
        SetGrab(nullptr, GrabType::ClosestHand);
        ResetDirection();
        CursorManager::ResetCursorState(CursorStateLayer::Task);
        // Drops the drag gathered so far, so that it doesn't move the stick at the next grab.
        in.ResetTaskTouchDelta();
    }
    if (!isJoystickComponentClicked && isInputJustPressed() && CursorHits(collider.Get(), true)) {
        isJoystickComponentClicked = true;
        TakeGrab(IKGrabPoint.Get(), IKGrabType, GrabCursor::Regular);
    }
    if (!isJoystickComponentClicked) return;
    // A gamepad gives an absolute deflection, so the position is replaced on each frame. The mouse
    // path below gives movements, which are added to the position.
    if (in.CurrentDeviceTypeIsGamepad()) {
        ChangeJoystick(in.GetTasksJoystickValues());
        joystickLastFrame = true;
        return;
    }
    const engine::Vector2 delta = in.GetTasksMouseDelta();
    if (delta.x != 0 || delta.y != 0) {
        auto* target = TargetTransform.Get();
        if (target) {
            engine::Vector3 p = target->localPosition();
            if (!lockHorizontal) p.x = std::clamp(p.x + delta.x * MouseScalar, -MaxRadius, MaxRadius);
            if (!lockVertical) p.z = std::clamp(p.z + delta.y * MouseScalar, -MaxRadius, MaxRadius);
            // Clamping each axis alone still allows the corners of a square, so the offset is
            // scaled back onto the circle: with MaxRadius 1, (1, 1) has length 1.41 and becomes
            // about (0.71, 0.71).
            const float length = std::sqrt(p.x * p.x + p.z * p.z);
            if (length > MaxRadius && length > 0) {
                p.x *= MaxRadius / length;
                p.z *= MaxRadius / length;
            }
            target->SetLocalPosition(p);
        }
        LookAndReport();
    } else if (joystickLastFrame) {
        // A stick held by the mouse stays where it was dragged while the mouse rests. Only after
        // gamepad frames in the same hold does the first resting mouse frame centre it, and
        // clearing the flag makes that happen once.
        ResetDirection();
        joystickLastFrame = false;
    }
}

void InteractableJoystickComponent::OnPlayerStoppedUsingInteractable() {
    CursorManager::ResetCursorState(CursorStateLayer::Task);
    TaskInput().ResetTaskTouchDelta();
}

// Applies the networked rotation, so peers that handled no input show the same stick.
void InteractableJoystickComponent::OnCurrentDirectionChangedRender() {
    if (auto* s = stick.Get()) s->SetLocalRotation(CurrentDirection.Get());
}

void InteractableJoystickComponent::Reflect(engine::FieldVisitor& v) {
    InteractableInputComponent::Reflect(v);
    v("stick", stick);
    v("TargetTransform", TargetTransform);
    v("collider", collider);
    v("MouseScalar", MouseScalar);
    v("MaxRadius", MaxRadius);
    v("IKGrabPoint", IKGrabPoint);
    v("IKGrabType", IKGrabType);
    v("lockHorizontal", lockHorizontal);
    v("lockVertical", lockVertical);
}

// ---- knob

void InteractableKnobComponent::Spawned() {
    InteractableInputComponent::Spawned();
    RequireInteractable("InteractableKnobComponent");
}

void InteractableKnobComponent::ChangeRotationFromJoystick(engine::Vector2 joystickValues) {
    if (!CanHandleInput()) return;
    Turn(joystickValues.x * JoystickScaler * RotationPerInput);
}

// Turns about local z, where a positive amount lowers the angle. The start angle is brought into 0
// to 360 but the result is not wrapped, so the delta stays true across zero: from 10, an amount of
// 30 gives -20 and reports -30, not 330. Listeners to the absolute angle must therefore accept
// values outside 0 to 360.
void InteractableKnobComponent::Turn(float amount) {
    auto positive = [](float a) {
        // fmod keeps the sign of its input, so -30 stays -30 and needs the added turn to become
        // 330.
        a = std::fmod(a, 360.0f);
        return a < 0 ? a + 360.0f : a;
    };
    const engine::Vector3 e = CurrentRotation.Get().eulerAngles();
    const float x = positive(e.x), y = positive(e.y), z = positive(e.z);
    const float z2 = z - amount;
    CurrentRotation = engine::Quaternion::Euler(x, y, z2);
    onChangedRotationDelta.Invoke(this, {0, 0, z2 - z});
    onChangedRotationAbsolute.Invoke(this, {x, y, z2});
}

void InteractableKnobComponent::HandleInput(float) {
    if (!CursorInputAllowed()) return;
    ITaskInput& in = TaskInput();
    if (isButtonDown && !isInputDown) {
        isButtonDown = false;
        // Names the same cursor mode that TakeGrab was given below; the two must stay matched.
        ReleaseGrab(GrabCursor::LockedWithoutCursor);
    }
    if (!isButtonDown) {
        if (isInputJustPressed() && collider.IsSet() && CursorHits(collider.Get(), false)) {
            isButtonDown = true;
            TakeGrab(IKGrabPoint.Get(), IKGrabType, GrabCursor::LockedWithoutCursor);
        }
        if (!isButtonDown) return;
    }
    // A deflected joystick takes precedence, and mouse movement in that frame is ignored.
    if (in.IsTasksJoystickPressed()) {
        ChangeRotationFromJoystick(in.GetTasksJoystickValues());
    } else {
        const engine::Vector2 delta = in.GetTasksMouseDelta();
        if (delta.x != 0) Turn(delta.x * MouseScaler * RotationPerInput);
    }
}

void InteractableKnobComponent::OnPlayerStoppedUsingInteractable() { CursorManager::ResetCursorState(CursorStateLayer::Task); }

void InteractableKnobComponent::OnCurrentRotationChangedRender() {
    if (auto* k = knob.Get()) k->SetLocalRotation(CurrentRotation.Get());
}

void InteractableKnobComponent::Reflect(engine::FieldVisitor& v) {
    InteractableInputComponent::Reflect(v);
    v("knob", knob);
    v("collider", collider);
    v("MouseScaler", MouseScaler);
    v("JoystickScaler", JoystickScaler);
    v("RotationPerInput", RotationPerInput);
    v("IKGrabPoint", IKGrabPoint);
    v("IKGrabType", IKGrabType);
}

// ---- slider

void InteractableSliderComponent::Spawned() {
    InteractableInputComponent::Spawned();
    RequireInteractable("InteractableSliderComponent");
}

// The handle's own position is the reference while there is a handle; the networked value stands
// in without one.
float InteractableSliderComponent::HandleCoordinate() const {
    const auto* h = handle.Get();
    if (!h) return CurrentPosition.Get();
    return IsVertical ? h->localPosition().y : h->localPosition().x;
}

// Keeps the value within half of GuideLength to either side of the centre, so a length of 2 allows
// -1 to 1. It moves the handle at once, without waiting for the render hook, and tells no
// listener; MoveTo does that.
void InteractableSliderComponent::SetPosition(float value) {
    const float half = GuideLength / 2;
    value = std::clamp(value, -half, half);
    if (auto* h = handle.Get()) {
        engine::Vector3 p = h->localPosition();
        (IsVertical ? p.y : p.x) = value;
        h->SetLocalPosition(p);
    }
    CurrentPosition = value;
}

void InteractableSliderComponent::MoveTo(float value) {
    const float old = CurrentPosition.Get();
    SetPosition(value);
    // Measured after the clamp, so listeners get the distance really covered: with a length of 2,
    // moving from 0.9 to 1.3 stops at 1 and reports 0.1. Pushing on against the end reports 0.
    onChangedPositionDelta.Invoke(this, CurrentPosition.Get() - old);
}

// Deflection sets a speed, not a position: at full deflection, a BindingScaler of 0.5 and a
// deltaTime of 0.02 move the handle by 0.01.
void InteractableSliderComponent::ChangePositionFromJoystick(float deltaTime, engine::Vector2 joystickValues) {
    if (!CanHandleInput()) return;
    MoveTo(HandleCoordinate() + (IsVertical ? joystickValues.y : joystickValues.x) * BindingScaler * deltaTime);
}

void InteractableSliderComponent::HandleInput(float deltaTime) {
    if (!CursorInputAllowed()) return;
    ITaskInput& in = TaskInput();
    if (isSliderComponentClicked && !isInputDown) {
        isSliderComponentClicked = false;
        ReleaseGrab(GrabCursor::Unchanged);
    }
    if (!isSliderComponentClicked && isInputJustPressed() && CursorHits(collider.Get(), true)) {
        isSliderComponentClicked = true;
        TakeGrab(IKGrabPoint.Get(), IKGrabType, GrabCursor::Unchanged);
        // Movement is counted from the point of the grab, so the handle doesn't jump to the cursor
        // on the first frame.
        prevMousePosition = in.NormalizedCursorPosition();
    }
    if (!isSliderComponentClicked) return;
    if (in.CurrentDeviceTypeIsGamepad()) {
        ChangePositionFromJoystick(deltaTime, in.GetTasksJoystickValues());
        return;
    }
    const engine::Vector2 p = in.NormalizedCursorPosition();
    const float moved = IsVertical ? p.y - prevMousePosition.y : p.x - prevMousePosition.x;
    MoveTo(HandleCoordinate() + moved * MouseScaler);
    // Stored even when the handle is stopped at an end, so it moves back as soon as the cursor
    // turns round.
    prevMousePosition = p;
}

void InteractableSliderComponent::OnPlayerStoppedUsingInteractable() { CursorManager::ResetCursorState(CursorStateLayer::Task); }

void InteractableSliderComponent::OnCurrentPositionChangedRender() {
    if (auto* h = handle.Get()) {
        engine::Vector3 p = h->localPosition();
        (IsVertical ? p.y : p.x) = CurrentPosition.Get();
        h->SetLocalPosition(p);
    }
}

void InteractableSliderComponent::Reflect(engine::FieldVisitor& v) {
    InteractableInputComponent::Reflect(v);
    v("handle", handle);
    v("collider", collider);
    v("MouseScaler", MouseScaler);
    v("BindingScaler", BindingScaler);
    v("GuideLength", GuideLength);
    v("IsVertical", IsVertical);
    v("IKGrabPoint", IKGrabPoint);
    v("IKGrabType", IKGrabType);
}

// ---- joystick sounds

void InteractableJoystickSfxPlayer::Awake() {
    if (auto* joystick = joystickComponent.Get())
        joystick->AddChangedValueCallback({this, [this](InteractableJoystickComponent*, engine::Vector2 v) { OnJoystickChanged(v); }});
    if (auto* e = joystickPressSound.Get()) pressInstance = e->CreateAudioEventInstance(gameObject());
    if (auto* e = joystickReleaseSound.Get()) releaseInstance = e->CreateAudioEventInstance(gameObject());
}

// Plays the press sound when a direction is newly entered and the release sound when both axes
// have come back to the centre; returns 1, -1 or 0 for neither. With a threshold of 0.5, (0.6, 0)
// presses, (0.6, 0.6) presses again for the new direction, (0.6, 0) is silent and (0, 0) releases.
// The result is the same when no sound is configured.
int InteractableJoystickSfxPlayer::OnJoystickChanged(engine::Vector2 v) {
    const float t = cardinalDirectionMagnitudeThreshold;
    // A value exactly at the threshold counts as centred, so an axis is always in just one of its
    // three states.
    const bool right = v.x > t, left = v.x < -t, up = v.y > t, down = v.y < -t;
    const bool centredX = std::abs(v.x) <= t, centredY = std::abs(v.y) <= t;
    int played = 0;
    if ((right && !wasRight) || (left && !wasLeft) || (up && !wasUp) || (down && !wasDown)) {
        if (pressInstance) pressInstance->Play();
        played = 1;
    } else if (centredX && centredY && (!wasCenteredX || !wasCenteredY)) {
        if (releaseInstance) releaseInstance->Play();
        played = -1;
    }
    // Remembered only after the comparisons above, which need the states of the previous call.
    wasRight = right;
    wasLeft = left;
    wasUp = up;
    wasDown = down;
    wasCenteredX = centredX;
    wasCenteredY = centredY;
    return played;
}

void InteractableJoystickSfxPlayer::OnDestroy() {
    if (pressInstance) pressInstance->Release();
    if (releaseInstance) releaseInstance->Release();
    // With the pointers emptied, a joystick change that still arrives plays nothing.
    pressInstance.reset();
    releaseInstance.reset();
}

void InteractableJoystickSfxPlayer::Reflect(engine::FieldVisitor& v) {
    v("joystickComponent", joystickComponent);
    v("joystickPressSound", joystickPressSound);
    v("joystickReleaseSound", joystickReleaseSound);
    v("cardinalDirectionMagnitudeThreshold", cardinalDirectionMagnitudeThreshold);
}

} // namespace Orvane::Interactable
