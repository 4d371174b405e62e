/*
 * Decides which device the player uses and answers the game's questions about cursor, clicks,
 * sticks and touches. Raw events pass a guard and per-device filters in OnInputEvent to set the
 * actual type; the icons helper reports the displayed type separately, and a change of either
 * raises its own event. Registered callbacks run from Update in managed mode or from
 * OnNetworkInputUpdate, and a snapshot of pressed states is taken afterwards, which the "Just"
 * queries compare with. Finger locks and explicit stops share one counter that pauses both kinds
 * of detection.
 */
#include "game/input/InputManager.h"

#include "engine/core/FieldCodecs.h"
#include "engine/text/Format.h"
#include "engine/text/FormatNumber.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeName.h"
#include "engine/input/Controls.h"
#include "engine/input/EnhancedTouch.h"
#include "engine/input/Gamepad.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputIcons.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Keyboard.h"
#include "engine/input/Pointer.h"
#include "engine/input/Touchscreen.h"
#include "engine/render/Camera.h"
#include "game/input/CursorManager.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Input {

namespace {

using engine::Vector2;
using engine::Vector3;
using namespace engine::input;

// A null result is what lets the static queries below answer with defaults; those that need the
// action maps go through Require and throw instead.
InputManager* LiveInputManager() {
    auto* manager = InputManager::Instance();
    return InputManager::IsInstantiated() ? manager : nullptr;
}

// Callers of the queries that read actions use them only while a manager exists.
InputManager& Require() {
    auto* manager = LiveInputManager();
    if (!manager) throw engine::InvalidOperationException("InputManager isn't instantiated!");
    return *manager;
}

bool Pressed(const engine::input::InputAction* action) { return action->IsPressed(); }
Vector2 Value2(const engine::input::InputAction* action) { return action->ReadValue<Vector2>(); }

std::string BoolText(bool value) { return value ? "true" : "false"; }

// An unusable stored value is replaced by the fallback, not clamped: 0, -1 or anything above the
// maximum all give the default. The finite check is needed for NaN, which would pass both
// comparisons.
float StoredSensitivity(const char* key, float fallback) {
    float value = engine::PlayerPrefs::GetFloat(key, fallback);
    if (!std::isfinite(value) || value <= 0.0f || value > InputManager::MaxLookSensitivity) return fallback;
    return value;
}

// Writes sensitivity and inversion as processor text on one binding. A sensitivity of 0.5 with
// only Y inverted gives "ScaleVector2(x=0.5,y=0.5),invertVector2(invertX=false,invertY=true)". A
// binding that can't be found is logged and left alone.
void ApplyLookOverride(engine::input::InputAction& look, const char* group, const char* path, float sensitivity,
                       bool invertX, bool invertY) {
    int index = look.GetBindingIndex(group, path);
    if (index < 0) {
        engine::Debug::LogError(engine::Format("The look binding {0} of group {1} is missing", path, group));
        return;
    }
    // Read from the authored processors, not from an earlier override, so applying new settings
    // again doesn't stack a second scale on the first.
    const std::string& own = look.binding(index).processors;
    std::string scale = engine::ToString(sensitivity);
    std::string text = engine::Format("ScaleVector2(x={0},y={1}),invertVector2(invertX={2},invertY={3})", scale, scale,
                                      BoolText(invertX), BoolText(invertY));
    if (!own.empty()) text = own + "," + text;
    InputBinding overrides;
    overrides.overrideProcessors = std::move(text);
    look.ApplyBindingOverride(index, overrides);
}

} // namespace

// ---- lifecycle

void InputManager::OnAwake() {
    maps = std::make_unique<GameInputActions>();
    updateType = InputManagerUpdateType::Managed;
    // The displayed type starts as touch, so the icons helper reporting a touchscreen first raises
    // no change event.
    currentDisplayedDeviceType = InputDeviceType::Touchscreen;
    lastInputTime = engine::Time::unscaledTime();
}

void InputManager::OnEnable() {
    if (!maps) return; // a duplicate destroyed in its creation
    auto& input = InputSystem::Current();
    input.onEvent += {this, &InputManager::OnInputEvent};
    input.icons().onDetectedDeviceChanged += {this, &InputManager::OnInputIconsDetectedDeviceChanged};
    maps->Enable();
    lastInputTime = engine::Time::unscaledTime();
}

void InputManager::OnDisable() {
    if (!maps) return;
    maps->Disable();
    // Uses Find with a null check where OnEnable uses Current, so that disabling copes with an
    // input system that no longer exists.
    if (auto* input = InputSystem::Find()) {
        input->onEvent -= {this, &InputManager::OnInputEvent};
        input->icons().onDetectedDeviceChanged -= {this, &InputManager::OnInputIconsDetectedDeviceChanged};
    }
}

void InputManager::OnOnDestroy() { maps.reset(); }

// Keeps the input system's update mode in line with updateType, setting it only when it differs,
// and runs the callbacks itself only in managed mode. Then it counts down the detection cooldowns
// in unscaled time, so a changed time scale doesn't stretch them.
void InputManager::Update() {
    auto& input = InputSystem::Current();
    if (updateType == InputManagerUpdateType::Managed) {
        if (input.updateMode() != InputSettings::UpdateMode::ProcessEventsInDynamicUpdate)
            input.SetUpdateMode(InputSettings::UpdateMode::ProcessEventsInDynamicUpdate);
        inputUpdateCallbacks.Invoke();
    } else if (input.updateMode() != InputSettings::UpdateMode::ProcessEventsManually) {
        input.SetUpdateMode(InputSettings::UpdateMode::ProcessEventsManually);
    }
    // While a lock is held the cooldowns stand still. A cooldown has ended only when it is below
    // zero, since OnInputEvent still treats 0 as blocked.
    if (currentDeviceUpdateLockCount <= 0) {
        float dt = engine::Time::unscaledDeltaTime();
        if (actualDeviceDetectionCooldown >= 0) actualDeviceDetectionCooldown -= dt;
        if (inputIconsDeviceDetectionCooldown >= 0) {
            inputIconsDeviceDetectionCooldown -= dt;
            // Reached once per cooldown, on the frame that crosses zero: from 1.0 with frames of
            // 0.25 s the values are 0.75, 0.5, 0.25, 0 and -0.25, and the fifth frame restarts
            // detection. After that the outer test fails until the next resume.
            if (inputIconsDeviceDetectionCooldown < 0) input.icons().RestartDeviceDetection();
        }
    }
    // Counts frames, not seconds, and goes on even while detection is locked.
    if (postGamepadSwitchCooldownFramesRemaining > 0) --postGamepadSwitchCooldownFramesRemaining;
}

void InputManager::LateUpdate() {
    if (updateType == InputManagerUpdateType::Managed) RecordPreviousPressed();
}

// The counterpart of Update and LateUpdate for input driven by network ticks. The snapshot must
// come after the callbacks: taken first, it would equal the current state and no callback would
// ever see a fresh click or release.
void InputManager::OnNetworkInputUpdate() {
    inputUpdateCallbacks.Invoke();
    RecordPreviousPressed();
}

// Stores the state that the next tick calls "previous". The task click is taken from
// IsTasksCursorClicked, not from the action alone, so that a finger on the screen counts as
// pressed too.
void InputManager::RecordPreviousPressed() {
    if (!maps) return;
    wasUiClickActionPressed = Pressed(maps->UI.Click);
    wasTaskSubmitActionPressed = Pressed(maps->Task.Submit);
    wasTaskClickActionPressed = IsTasksCursorClicked();
    wasVirtualCursorClickActionPressed = Pressed(maps->VirtualCursor.Click);
}

void InputManager::RegisterInputUpdateCallback(InputUpdateCallback callback) { inputUpdateCallbacks += std::move(callback); }

void InputManager::UnregisterInputUpdateCallback(const InputUpdateCallback& callback) { inputUpdateCallbacks -= callback; }

// ---- device detection

void InputManager::OnInputEvent(InputEventPtr eventPtr, InputDevice* device) {
    // Nothing is detected during a lock, a cooldown or the frames after a gamepad switch, and
    // events that carry no device state are ignored. The candidate starts as the current type, so
    // an event that its filter rejects changes neither the type nor lastInputTime.
    if (currentDeviceUpdateLockCount > 0 || actualDeviceDetectionCooldown >= 0 || !device || !device->enabled() ||
        !eventPtr.IsStateOrDeltaStateEvent() || postGamepadSwitchCooldownFramesRemaining > 0)
        return;
    InputDeviceType candidate = currentActualDeviceType;
    float now = engine::Time::unscaledTime();
    if (auto* mouse = dynamic_cast<Mouse*>(device)) {
        // The cursor manager gets the mouse event before the filter runs, so it also sees
        // movements too small to count as a device change and events of the virtual mouse.
        if (auto* cursor = CursorManager::Instance(); cursor && CursorManager::IsInstantiated())
            cursor->OnMouseInputEvent(eventPtr, *mouse);
        if (FilterSpuriousMouseEvents(eventPtr, *mouse)) {
            lastInputTime = now;
            candidate = InputDeviceType::KeyboardAndMouse;
        }
    } else if (dynamic_cast<Keyboard*>(device)) {
        lastInputTime = now;
        candidate = InputDeviceType::KeyboardAndMouse;
    } else if (auto* gamepad = dynamic_cast<Gamepad*>(device)) {
        if (FilterSpuriousGamepadEvents(eventPtr, *gamepad)) {
            lastInputTime = now;
            candidate = InputDeviceType::Gamepad;
        }
    } else if (dynamic_cast<Touchscreen*>(device)) {
        lastInputTime = now;
        candidate = InputDeviceType::Touchscreen;
    }
    if (candidate != currentActualDeviceType) {
        engine::Debug::Log(engine::Format("InputManager: Actual device changed to {0}", engine::EnumName(candidate)));
        // Type and name are stored before the event is raised, so handlers that query the manager
        // already get the new device.
        currentActualDeviceType = candidate;
        currentActualDeviceName = device->displayName();
        OnActualInputDeviceTypeChanged.Invoke(candidate);
    }
    // Covers a change between two devices of the same type, such as a second keyboard: the name
    // follows, but no event is raised.
    if (currentActualDeviceName != device->displayName()) currentActualDeviceName = device->displayName();
}

// True only for signs of real use. The virtual mouse is turned away first; it is driven by the
// gamepad, and counting it would flip the type to mouse while the player holds a gamepad.
bool InputManager::FilterSpuriousMouseEvents(const InputEventPtr& eventPtr, const Mouse& mouse) {
    if (mouse.ToString().find("VirtualMouse") != std::string::npos) return false;
    if (auto left = mouse.leftButton().ReadValueFromEvent(eventPtr); left && *left > 0) return true;
    if (auto right = mouse.rightButton().ReadValueFromEvent(eventPtr); right && *right > 0) return true;
    if (auto scroll = mouse.scroll().ReadValueFromEvent(eventPtr); scroll && *scroll != Vector2::zero) return true;
    if (auto position = mouse.position().ReadValueFromEvent(eventPtr)) {
        // Zero stands for "no position seen yet". The first position only becomes the baseline,
        // because there is nothing to measure a movement from.
        if (lastDetectedMousePosition == Vector2::zero) {
            lastDetectedMousePosition = *position;
            return false;
        }
        // The baseline moves only when a movement is accepted, so small steps add up. With a
        // threshold of 5, two steps of 3 in the same direction are rejected at 3 and accepted at
        // 6.
        if (Vector2::Distance(*position, lastDetectedMousePosition) < mouseMovementDetectionThreshold) return false;
        lastDetectedMousePosition = *position;
        return true;
    }
    return false;
}

bool InputManager::FilterSpuriousGamepadEvents(const InputEventPtr& eventPtr, const Gamepad& gamepad) const {
    for (auto* control : gamepad.allControls()) {
        auto* button = dynamic_cast<ButtonControl*>(control);
        if (!button) continue;
        if (auto v = button->ReadValueFromEvent(eventPtr); v && *v > 0) return true;
    }
    for (auto* trigger : {&gamepad.leftTrigger(), &gamepad.rightTrigger()})
        if (auto v = trigger->ReadValueFromEvent(eventPtr); v && *v > gamepadAnalogDetectionThreshold) return true;
    // Squared once so that the sticks can be compared without a square root. A threshold of 0.5
    // becomes 0.25, and a stick at (0.4, 0.4) passes with 0.32 although neither axis reaches 0.5.
    float threshold = gamepadAnalogDetectionThreshold * gamepadAnalogDetectionThreshold;
    for (auto* stick : {&gamepad.leftStick(), &gamepad.rightStick()})
        if (auto v = stick->ReadValueFromEvent(eventPtr); v && v->sqrMagnitude() > threshold) return true;
    return false;
}

// Any device that is neither touchscreen nor gamepad, null included, is shown as keyboard and
// mouse.
void InputManager::OnInputIconsDetectedDeviceChanged(InputDevice* device) {
    InputDeviceType type = InputDeviceType::KeyboardAndMouse;
    if (dynamic_cast<Touchscreen*>(device)) type = InputDeviceType::Touchscreen;
    else if (dynamic_cast<Gamepad*>(device)) type = InputDeviceType::Gamepad;
    if (type == currentDisplayedDeviceType) return;
    engine::Debug::Log(engine::Format("InputManager: Displayed device changed to {0}", engine::EnumName(type)));
    currentDisplayedDeviceType = type;
    OnDisplayedInputDeviceTypeChanged.Invoke(currentDisplayedDeviceType);
}

// Stops nest: only the first one halts the icons helper, and each needs its own resume.
void InputManager::StopUpdating() {
    ++currentDeviceUpdateLockCount;
    if (currentDeviceUpdateLockCount == 1) InputSystem::Current().icons().StopDeviceDetection();
}

void InputManager::ResumeUpdating() {
    // An unmatched resume would leave the count below zero, and then the next stop would
    // never stop the icons helper's detection.
    if (currentDeviceUpdateLockCount <= 0) {
        engine::Debug::LogError("InputManager: device detection resumed more often than it was stopped", this);
        return;
    }
    --currentDeviceUpdateLockCount;
    // Only the last resume counts, and it starts two cooldowns instead of detecting at once;
    // Update runs them down. The icons wait is the helper's delay plus 0.1, but at least 1 second:
    // a delay of 0.5 gives 1.0, a delay of 1.5 gives 1.6.
    if (currentDeviceUpdateLockCount == 0) {
        actualDeviceDetectionCooldown = ResumeDeviceDetectionDelay;
        inputIconsDeviceDetectionCooldown =
            std::max(InputSystem::Current().icons().deviceChangeDelay + 0.1f, 1.0f);
    }
}

// ---- static queries

GameInputActions* InputManager::Maps() {
    auto* m = LiveInputManager();
    return m ? m->maps.get() : nullptr;
}

InputManager::InputDeviceType InputManager::CurrentActualDeviceType() {
    auto* m = LiveInputManager();
    return m ? m->currentActualDeviceType : InputDeviceType::Touchscreen;
}

InputManager::InputDeviceType InputManager::CurrentDisplayedDeviceType() {
    auto* m = LiveInputManager();
    return m ? m->currentDisplayedDeviceType : InputDeviceType::Touchscreen;
}

bool InputManager::CurrentDeviceTypeIsGamepad() { return LiveInputManager() && CurrentActualDeviceType() == InputDeviceType::Gamepad; }

std::string InputManager::CurrentActualDeviceName() {
    auto* m = LiveInputManager();
    return m ? m->currentActualDeviceName : "Device Unknown";
}

float InputManager::LastInputTime() {
    auto* m = LiveInputManager();
    return m ? m->lastInputTime : 0.0f;
}

Vector2 InputManager::CursorPosition() { return Value2(Require().maps->Cursor.Point); }

// Divides by the size of the cursor area: (960, 540) in 1920 by 1080 gives (0.5, 0.5). Without an
// area the divisor is 1 and the result stays in pixels.
Vector2 InputManager::NormalizedCursorPosition() {
    Vector2 p = CursorPosition();
    auto rect = CursorManager::PixelRect();
    float w = rect ? rect->width : 1.0f;
    float h = rect ? rect->height : 1.0f;
    return {p.x / w, p.y / h};
}

bool InputManager::IsUiCursorClicked() { return Pressed(Require().maps->UI.Click); }
// The current state is read live and the previous one comes from the last snapshot, so this stays
// true until RecordPreviousPressed runs again. The other "Just" queries work the same way.
bool InputManager::WasUiCursorJustClicked() { return IsUiCursorClicked() && !Require().wasUiClickActionPressed; }
bool InputManager::WasUiCursorJustReleased() { return !IsUiCursorClicked() && Require().wasUiClickActionPressed; }
bool InputManager::IsTasksSubmitClicked() { return Pressed(Require().maps->Task.Submit); }
bool InputManager::WasTasksSubmitJustClicked() { return IsTasksSubmitClicked() && !Require().wasTaskSubmitActionPressed; }
bool InputManager::WasTasksSubmitJustReleased() { return !IsTasksSubmitClicked() && Require().wasTaskSubmitActionPressed; }

// The displayed type is asked before the actual one, so with gamepad prompts the virtual cursor's
// click decides. On touch any pressed finger counts and the Click action isn't consulted, unless
// there is no current touchscreen.
bool InputManager::IsTasksCursorClicked() {
    if (CurrentDisplayedDeviceType() == InputDeviceType::Gamepad) return Pressed(Require().maps->VirtualCursor.Click);
    if (CurrentActualDeviceType() == InputDeviceType::Touchscreen) {
        if (auto* screen = Touchscreen::current()) {
            for (auto* touch : screen->touches())
                if (touch->press().IsPressed()) return true;
            return false;
        }
    }
    return Pressed(Require().maps->Task.Click);
}

bool InputManager::WasTasksCursorJustClicked() {
    bool gamepad = CurrentDisplayedDeviceType() == InputDeviceType::Gamepad;
    bool clicked = IsTasksCursorClicked();
    auto* m = LiveInputManager();
    if (!clicked || !m) return false;
    // The previous state must come from the source that was just read, so the displayed type picks
    // the flag.
    return !(gamepad ? m->wasVirtualCursorClickActionPressed : m->wasTaskClickActionPressed);
}

bool InputManager::WasTasksCursorJustReleased() {
    bool gamepad = CurrentDisplayedDeviceType() == InputDeviceType::Gamepad;
    bool clicked = IsTasksCursorClicked();
    auto* m = LiveInputManager();
    if (clicked || !m) return false;
    return gamepad ? m->wasVirtualCursorClickActionPressed : m->wasTaskClickActionPressed;
}

// Compares the squared length, so the limit is a length of about 0.00001: 0.001 counts as input,
// 0.000001 doesn't.
bool InputManager::IsNotZero(Vector2 v) { return v.sqrMagnitude() >= 9.99999944e-11f; }

Vector2 InputManager::GetTasksJoystickValues() { return Value2(Require().maps->Task.GamepadLeftStick); }
bool InputManager::IsTasksJoystickPressed() { return IsNotZero(GetTasksJoystickValues()); }
Vector2 InputManager::GetTasksAltJoystickValues() { return Value2(Require().maps->Task.GamepadRightStick); }
bool InputManager::IsTasksAltJoystickPressed() { return IsNotZero(GetTasksAltJoystickValues()); }
Vector2 InputManager::GetTasksNavigateValues() { return Value2(Require().maps->Task.Navigate); }
bool InputManager::IsTasksNavigatePressed() { return IsNotZero(GetTasksNavigateValues()); }

// On touch, when the action itself reports no movement, the delta is worked out from the cursor
// position: from (100, 200) to (150, 200) gives (0.05, 0). In that case the call also stores the
// position, so a second call without movement in between returns zero.
Vector2 InputManager::GetTasksMouseDelta() {
    auto& m = Require();
    Vector2 v = Value2(m.maps->Task.MouseDelta);
    if (m.currentActualDeviceType == InputDeviceType::Touchscreen && !IsNotZero(v)) {
        Vector2 p = CursorPosition();
        // A position of zero is taken as no touch. Forgetting the previous position keeps the next
        // touch from producing a jump from where the last one ended.
        if (!IsNotZero(p)) {
            m.hasTaskTouchPrevPosition = false;
            return Vector2::zero;
        }
        Vector2 result = m.hasTaskTouchPrevPosition ? (p - m.prevTaskTouchPosition) * 0.001f : v;
        m.prevTaskTouchPosition = p;
        m.hasTaskTouchPrevPosition = true;
        return result;
    }
    // A delta from the action, or another device, breaks the touch sequence, so the next derived
    // delta starts afresh.
    m.hasTaskTouchPrevPosition = false;
    return v;
}

void InputManager::ResetTaskTouchDelta() {
    if (auto* m = LiveInputManager()) m->hasTaskTouchPrevPosition = false;
}

// Without a manager every finger counts as locked, so callers don't start using one.
bool InputManager::IsFingerLocked(const Finger* finger) {
    auto* m = LiveInputManager();
    if (!m) return true;
    return std::find(m->lockedFingers.begin(), m->lockedFingers.end(), finger) != m->lockedFingers.end();
}

// Each acquire adds an entry and a stop, even for a finger already in the list, and needs its own
// release. Touch is then set and announced directly, because detection has just been stopped and
// wouldn't report it.
void InputManager::AcquireFingerLock(Finger* finger) {
    auto* m = LiveInputManager();
    if (!m) return;
    m->lockedFingers.push_back(finger);
    m->StopUpdating();
    m->currentDisplayedDeviceType = InputDeviceType::Touchscreen;
    m->OnDisplayedInputDeviceTypeChanged.Invoke(InputDeviceType::Touchscreen);
}

void InputManager::ReleaseFingerLock(Finger* finger) {
    auto* m = LiveInputManager();
    if (!m) return;
    auto& list = m->lockedFingers;
    auto it = std::find(list.begin(), list.end(), finger);
    // Returning before ResumeUpdating keeps the counter balanced: an unmatched release must not
    // lift a stop that someone else holds.
    if (it == list.end()) {
        engine::Debug::LogError("InputManager: released a finger lock that was not acquired", m);
        return;
    }
    *it = list.back();
    // The last entry has been copied over the released one, so removal shifts nothing; the order
    // of the list carries no meaning.
    list.pop_back();
    m->ResumeUpdating();
}

void InputManager::StopUpdatingDetectedDeviceType() {
    if (auto* m = LiveInputManager()) m->StopUpdating();
}

void InputManager::ResumeUpdatingDetectedDeviceType() {
    if (auto* m = LiveInputManager()) m->ResumeUpdating();
}

engine::Ray InputManager::GetCursorRay() {
    auto* camera = engine::render::Camera::main();
    if (!camera) {
        engine::Debug::LogError("Camera.main is null!");
        return engine::Ray(Vector3::zero, Vector3::zero);
    }
    Vector2 p = CursorPosition();
    return camera->ScreenPointToRay(Vector3(p.x, p.y, 0));
}

// Intersects the cursor ray with the plane through the point that faces along the camera's view.
// For a camera at the origin looking along +z, the point (0, 0, 10) and ray direction (0.6, 0,
// 0.8), d is 0.8, t is 12.5 and the hit is (7.5, 0, 10).
Vector3 InputManager::RaycastCursorToCameraFacingPlane(Vector3 pointOnPlane) {
    auto* camera = engine::render::Camera::main();
    if (!camera) {
        engine::Debug::LogError("Camera.main is null!");
        return Vector3::zero;
    }
    Vector3 n = camera->transform()->forward().normalized();
    engine::Ray r = GetCursorRay();
    float d = Vector3::Dot(r.direction, n);
    // A ray parallel to the plane would divide by zero; t = 0 returns the ray's origin instead.
    float t = engine::Mathf::Approximately(d, 0.0f)
                  ? 0.0f
                  : (Vector3::Dot(pointOnPlane, n) - Vector3::Dot(r.origin, n)) / d;
    return r.origin + r.direction * t;
}

// Run it again after changing the stored settings, since they are read only here. An invert flag
// is on only when stored as exactly 1; a missing key means off.
void InputManager::InitializeLookSensitivity() {
    auto& m = Require();
    float mouse = StoredSensitivity(MousePrefKey, DefaultMouseSensitivity);
    float gamepad = StoredSensitivity(GamepadPrefKey, DefaultGamepadSensitivity);
    auto flag = [](const char* key) { return engine::PlayerPrefs::GetInt(key, 0) == 1; };
    auto& look = *m.maps->Player.Look;
    ApplyLookOverride(look, "Keyboard&Mouse", "<Mouse>/delta", mouse, flag(MouseLookInvertXPrefKey),
                      flag(MouseLookInvertYPrefKey));
    ApplyLookOverride(look, "Gamepad", "<Gamepad>/rightStick", gamepad, flag(GamepadLookInvertXPrefKey),
                      flag(GamepadLookInvertYPrefKey));
}

// Carries rebindings made on the icons helper's assets over to the game's own actions. Actions are
// matched by id and bindings by index, so both copies must list their bindings in the same order.
// If several assets hold the same action, the last one wins. Look isn't among the targets, so its
// sensitivity override isn't touched here.
void InputManager::InitializeFromInputIconsBindings() {
    auto& m = Require();
    auto& p = m.maps->Player;
    engine::input::InputAction* targets[] = {p.Move, p.Jump, p.Drop, p.Interact, p.Item, p.PushToTalk,
                                             m.maps->EmoteWheel.HoldOpen};
    for (const auto& asset : InputSystem::Current().icons().usedActionAssets) {
        if (!asset) continue;
        for (auto* map : asset->actionMaps()) {
            for (auto* action : map->actions()) {
                for (int i = 0; i < action->bindingCount(); ++i) {
                    const auto& overridePath = action->binding(i).overridePath;
                    for (auto* target : targets) {
                        if (target->id() != action->id()) continue;
                        // A copy with more bindings than the game's action has nothing to map to.
                        if (i >= target->bindingCount()) continue;
                        InputBinding overrides;
                        overrides.overridePath = overridePath;
                        target->ApplyBindingOverride(i, overrides);
                    }
                }
            }
        }
    }
}

} // namespace Orvane::Input

// Only the two detection thresholds are exposed as fields; device types, locks and cooldowns are
// runtime state and stay out.
void Orvane::Input::InputManager::Reflect(engine::FieldVisitor& v) {
    v("mouseMovementDetectionThreshold", mouseMovementDetectionThreshold);
    v("gamepadAnalogDetectionThreshold", gamepadAnalogDetectionThreshold);
}
