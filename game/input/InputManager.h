#pragma once
// The program's one entry point to player input. A persistent singleton that owns the
// game's action set and keeps it enabled while it is enabled, and that tells
//  - the actual device kind: what the player really uses, from the raw event stream, with
//    filters against mouse and stick noise and three freezes (a nesting lock held by touch
//    controls and virtual-mouse switches, a 1 s cooldown after the last unlock and before
//    the first frame step, and 3 frames after each cursor update on the gamepad);
//  - the displayed device kind: whose prompts are shown, following the icons helper.
// Its static queries (clicks with their edges, task sticks, the task drag, the cursor ray)
// answer fixed defaults without a manager where a default exists; the others read the
// action set and are only used while a manager lives. Edges compare with the pressed
// state recorded at the end of the previous frame (or of the previous network input step
// in the per-tick mode).
#include "engine/core/Event.h"
#include "engine/math/Ray.h"
#include "engine/core/Reflect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/input/GameInputActions.h"
#include "game/utilities/Singleton.h"

#include <memory>
#include <string>
#include <vector>

namespace engine::input {
class Finger;
class Gamepad;
class InputDevice;
class InputEventPtr;
class Mouse;
} // namespace engine::input

namespace Orvane::Input {

class InputManager : public Utils::Singleton<InputManager> {
    ENGINE_COMPONENT(InputManager)
public:
    enum class InputDeviceType { KeyboardAndMouse = 0, Gamepad = 1, Touchscreen = 2 };
    enum class InputManagerUpdateType { Managed = 0, OnNetworkTick = 1 };

    static constexpr InputDeviceType DefaultDeviceType = InputDeviceType::Touchscreen;
    static constexpr float ResumeDeviceDetectionDelay = 1.0f;
    static constexpr float DefaultMouseSensitivity = 7.0f;
    static constexpr bool DefaultMouseLookInvertY = false;
    static constexpr bool DefaultMouseLookInvertX = false;
    static constexpr float DefaultGamepadSensitivity = 7.0f;
    static constexpr bool DefaultGamepadLookInvertY = false;
    static constexpr bool DefaultGamepadLookInvertX = false;
    // A stored sensitivity outside (0, MaxLookSensitivity] or not finite falls back to the default.
    static constexpr float MaxLookSensitivity = 100.0f;
    static constexpr const char* MousePrefKey = "LookSensitivity_Mouse";
    static constexpr const char* MouseLookInvertYPrefKey = "LookInvertY_Mouse";
    static constexpr const char* MouseLookInvertXPrefKey = "LookInvertX_Mouse";
    static constexpr const char* GamepadPrefKey = "LookSensitivity_Gamepad";
    static constexpr const char* GamepadLookInvertYPrefKey = "LookInvertY_Gamepad";
    static constexpr const char* GamepadLookInvertXPrefKey = "LookInvertX_Gamepad";

    bool IsPersistentSingleton() const override { return true; }

    // Raised when the displayed kind changes, and on every finger lock.
    engine::Event<InputDeviceType> OnDisplayedInputDeviceTypeChanged;
    engine::Event<InputDeviceType> OnActualInputDeviceTypeChanged;

    float mouseMovementDetectionThreshold = 15.0f;
    float gamepadAnalogDetectionThreshold = 0.5f;
    InputManagerUpdateType updateType = InputManagerUpdateType::Managed;

    // ---- static queries
    static GameInputActions* Maps();
    static InputDeviceType CurrentActualDeviceType();
    static InputDeviceType CurrentDisplayedDeviceType();
    static bool CurrentDeviceTypeIsGamepad();
    static std::string CurrentActualDeviceName();
    static float LastInputTime();
    static engine::Vector2 CursorPosition();
    static engine::Vector2 NormalizedCursorPosition();
    static bool IsUiCursorClicked();
    static bool WasUiCursorJustClicked();
    static bool WasUiCursorJustReleased();
    static bool IsTasksSubmitClicked();
    static bool WasTasksSubmitJustClicked();
    static bool WasTasksSubmitJustReleased();
    static bool IsTasksCursorClicked();
    static bool WasTasksCursorJustClicked();
    static bool WasTasksCursorJustReleased();
    static engine::Vector2 GetTasksJoystickValues();
    static bool IsTasksJoystickPressed();
    static engine::Vector2 GetTasksAltJoystickValues();
    static bool IsTasksAltJoystickPressed();
    static engine::Vector2 GetTasksNavigateValues();
    static bool IsTasksNavigatePressed();
    static engine::Vector2 GetTasksMouseDelta();
    static void ResetTaskTouchDelta();
    static bool IsFingerLocked(const engine::input::Finger* finger);
    static void AcquireFingerLock(engine::input::Finger* finger);
    static void ReleaseFingerLock(engine::input::Finger* finger);
    static void StopUpdatingDetectedDeviceType();
    static void ResumeUpdatingDetectedDeviceType();
    static engine::Ray GetCursorRay();
    static engine::Vector3 RaycastCursorToCameraFacingPlane(engine::Vector3 pointOnPlane);
    // Writes the player's look sensitivity and inversion into the look bindings; each call
    // replaces the previous override.
    static void InitializeLookSensitivity();
    // Copies the player's rebound paths from the icons helper's assets, by action id and
    // binding index.
    static void InitializeFromInputIconsBindings();
    // Squared length at least 1e-10.
    static bool IsNotZero(engine::Vector2 v);

    // ---- instance members
    using InputUpdateCallback = engine::Event<>::Handler;
    void RegisterInputUpdateCallback(InputUpdateCallback callback);
    void UnregisterInputUpdateCallback(const InputUpdateCallback& callback);
    void NotifyCursorWarpDuringSwitchToGamepad() { postGamepadSwitchCooldownFramesRemaining = 3; }
    // The input step of the per-tick mode: the callbacks, then the pressed-state recording.
    void OnNetworkInputUpdate();

    // Read-outs of the detection state.
    int deviceUpdateLockCount() const { return currentDeviceUpdateLockCount; }
    float actualDetectionCooldown() const { return actualDeviceDetectionCooldown; }
    float iconsDetectionCooldown() const { return inputIconsDeviceDetectionCooldown; }
    int postGamepadSwitchCooldownFrames() const { return postGamepadSwitchCooldownFramesRemaining; }
    const std::vector<engine::input::Finger*>& LockedFingers() const { return lockedFingers; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnAwake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;
    void OnOnDestroy() override;

private:
    friend class CursorManager;
    void OnInputEvent(engine::input::InputEventPtr eventPtr, engine::input::InputDevice* device);
    void OnInputIconsDetectedDeviceChanged(engine::input::InputDevice* device);
    bool FilterSpuriousMouseEvents(const engine::input::InputEventPtr& eventPtr, const engine::input::Mouse& mouse);
    bool FilterSpuriousGamepadEvents(const engine::input::InputEventPtr& eventPtr,
                                     const engine::input::Gamepad& gamepad) const;
    void RecordPreviousPressed();
    void StopUpdating();
    void ResumeUpdating();

    std::unique_ptr<GameInputActions> maps;
    engine::Vector2 lastDetectedMousePosition;
    engine::Vector2 prevTaskTouchPosition;
    float lastInputTime = 0;
    bool hasTaskTouchPrevPosition = false;
    InputDeviceType currentDisplayedDeviceType = InputDeviceType::Touchscreen;
    InputDeviceType currentActualDeviceType = InputDeviceType::KeyboardAndMouse;
    std::string currentActualDeviceName;
    std::vector<engine::input::Finger*> lockedFingers;
    int currentDeviceUpdateLockCount = 0;
    float actualDeviceDetectionCooldown = 0;
    float inputIconsDeviceDetectionCooldown = 0;
    int postGamepadSwitchCooldownFramesRemaining = 0;
    engine::Event<> inputUpdateCallbacks;
    bool wasUiClickActionPressed = false;
    bool wasTaskSubmitActionPressed = false;
    bool wasTaskClickActionPressed = false;
    bool wasVirtualCursorClickActionPressed = false;
};


} // namespace Orvane::Input
