/*
 * Decides which cursor the player has and applies it. Six layers each hold a pair of real and
 * virtual cursor state, and the highest active layer wins. Changes of layer, state or input device
 * type are stored and raise shouldUpdateCursors; the next Update then sets graphics, visibility,
 * lock mode and warps in UpdateCursors. On a gamepad a virtual Mouse device takes over:
 * UpdateVirtualCursor moves it by the stick after input updates, and the button actions press its
 * buttons. Start creates that device and subscribes, and OnOnDestroy takes both back.
 */
#include "game/input/CursorManager.h"

#include "engine/core/Application.h"
#include "engine/base/Exceptions.h"
#include "engine/core/FieldCodecs.h"
#include "engine/text/Format.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/core/TypeName.h"
#include "engine/input/Cursor.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Pointer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <limits>

namespace Orvane::Input {

namespace {

using engine::Vector2;
using engine::input::InputSystem;
using engine::input::Mouse;
using engine::input::MouseButton;
using DeviceType = InputManager::InputDeviceType;

constexpr const char* kNotInstantiated = "CursorManager isn't instantiated!";

// Gives null unless the singleton counts as instantiated. The queries use this directly and answer
// with a neutral value, without logging.
CursorManager* Live() {
    auto* manager = CursorManager::Instance();
    return CursorManager::IsInstantiated() ? manager : nullptr;
}

// For the calls that change something: a missing manager is logged as an error, and the caller
// then does nothing.
CursorManager* RequireOrLog() {
    auto* manager = Live();
    if (!manager) engine::Debug::LogError(kNotInstantiated);
    return manager;
}

bool IsLocked(MouseCursorState state) {
    return state == MouseCursorState::LockedWithAimCursor || state == MouseCursorState::LockedWithoutCursor;
}

// Guards the arrays in StateOf and DefaultOf, which are indexed by the layer's number. A layer
// added beyond Popup needs this bound and both arrays extended.
void CheckLayer(CursorStateLayer layer) {
    if (int(layer) < 0 || int(layer) > int(CursorStateLayer::Popup))
        throw engine::ArgumentOutOfRangeException("Specified argument was out of the range of valid values.", "layer");
}

engine::input::CursorLockMode LockModeOf(MouseCursorState state) {
    switch (state) {
    case MouseCursorState::Regular:
    case MouseCursorState::HiddenAndFree: return engine::input::CursorLockMode::None;
    case MouseCursorState::ConfinedToWindow:
    case MouseCursorState::HiddenAndConfinedToWindow: return engine::input::CursorLockMode::Confined;
    case MouseCursorState::LockedWithAimCursor:
    case MouseCursorState::LockedWithoutCursor: return engine::input::CursorLockMode::Locked;
    }
    // Reached by a value outside the enum's named states, since each case above returns.
    throw engine::ArgumentOutOfRangeException("Specified argument was out of the range of valid values.", "state");
}

// Stands for no known position. It lies inside no canvas, so SetVirtualCursorToCachedPosition
// replaces it with the canvas centre.
constexpr Vector2 kNoPosition{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};

} // namespace

// ---- layers

bool* CursorManager::ActiveFlagOf(CursorStateLayer layer) {
    switch (layer) {
    case CursorStateLayer::Game: return &isGameLayerActive;
    case CursorStateLayer::Task: return &isTaskLayerActive;
    case CursorStateLayer::PauseMenu: return &isPauseMenuLayerActive;
    case CursorStateLayer::LoadingScreen: return &isLoadingScreenLayerActive;
    case CursorStateLayer::Popup: return &isPopupLayerActive;
    // Base has no flag because it can't be switched off; callers must handle it before they
    // dereference the result.
    case CursorStateLayer::Base: return nullptr;
    }
    // Throws for a number outside the range.
    CheckLayer(layer);
    return nullptr;
}

CursorManager::CursorState& CursorManager::StateOf(CursorStateLayer layer) {
    CheckLayer(layer);
    // The order must match the layer enum, as must that of the array in DefaultOf.
    CursorState* states[] = {&baseLayerCursorState, &gameLayerCursorState, &taskLayerCursorState,
                             &pauseMenuLayerCursorState, &loadingScreenLayerCursorState, &popupLayerCursorState};
    return *states[int(layer)];
}

const CursorManager::CursorState& CursorManager::DefaultOf(CursorStateLayer layer) const {
    CheckLayer(layer);
    const CursorState* defaults[] = {&defaultBaseCursorState,      &defaultGameCursorState,
                                     &defaultTaskCursorState,      &defaultPauseMenuCursorState,
                                     &defaultLoadingScreenCursorState, &defaultPopupCursorState};
    return *defaults[int(layer)];
}

bool CursorManager::IsLayerActive(CursorStateLayer layer) const {
    // Answered first, because ActiveFlagOf gives null for Base.
    if (layer == CursorStateLayer::Base) return true;
    return *const_cast<CursorManager*>(this)->ActiveFlagOf(layer);
}

CursorManager::CursorState CursorManager::LayerState(CursorStateLayer layer) const {
    // Returned by value, so a caller can't change the layer through the result.
    return const_cast<CursorManager*>(this)->StateOf(layer);
}

// Tested from the top down: with Task and PauseMenu both active, PauseMenu decides the cursor.
// Base is the answer when no flag is set.
CursorStateLayer CursorManager::ActiveLayer() const {
    if (isPopupLayerActive) return CursorStateLayer::Popup;
    if (isLoadingScreenLayerActive) return CursorStateLayer::LoadingScreen;
    if (isPauseMenuLayerActive) return CursorStateLayer::PauseMenu;
    if (isTaskLayerActive) return CursorStateLayer::Task;
    if (isGameLayerActive) return CursorStateLayer::Game;
    return CursorStateLayer::Base;
}

void CursorManager::SetLayerActive(CursorStateLayer layer, bool active) {
    auto* m = RequireOrLog();
    if (!m) return;
    // Thrown before anything is changed.
    CheckLayer(layer);
    if (layer == CursorStateLayer::Base)
        engine::Debug::LogError("Base layer cannot be enabled or disabled! It's always active.", m);
    else
        *m->ActiveFlagOf(layer) = active;
    // A layer that is switched off forgets what SetCursorState gave it and starts from its default
    // the next time.
    if (!active) m->StateOf(layer) = m->DefaultOf(layer);
    engine::Debug::Log(engine::Format("Set cursor layer {0} to {1}. ", engine::EnumName(layer), active ? "active" : "inactive") +
                           engine::Format("Active layer: {0}", engine::EnumName(m->ActiveLayer())),
                       m);
    // The cursor itself changes in the next Update, so several calls before it are applied
    // together.
    m->shouldUpdateCursors = true;
}

void CursorManager::SetCursorState(CursorStateLayer layer, MouseCursorState real, VirtualCursorState virtualState) {
    auto* m = RequireOrLog();
    if (!m) return;
    // Stored even for an inactive layer, with a warning. Activating a layer doesn't reset it, so
    // the state takes effect once the layer is on top.
    m->StateOf(layer) = CursorState{real, virtualState};
    if (!m->IsLayerActive(layer))
        engine::Debug::LogWarning(engine::Format("The {0} layer is not active!", engine::EnumName(layer)), m);
    engine::Debug::Log(engine::Format("CursorManager: Set {0} cursor state to ", engine::EnumName(layer)) +
                           engine::Format("(real = {0}, virtual = {1})", engine::EnumName(real),
                                          engine::EnumName(virtualState)),
                       m);
    m->shouldUpdateCursors = true;
}

void CursorManager::ResetCursorState(CursorStateLayer layer) {
    auto* m = RequireOrLog();
    if (!m) return;
    // Whether the layer is active stays unchanged.
    m->StateOf(layer) = m->DefaultOf(layer);
    engine::Debug::Log(engine::Format("Resetting cursor state for layer {0}", engine::EnumName(layer)), m);
    m->shouldUpdateCursors = true;
}

// ---- static queries and warps

void CursorManager::SetCachedCursorPosition(Vector2 position) {
    if (auto* m = RequireOrLog()) m->cachedCursorPosition = position;
}

void CursorManager::SetVirtualCursorToCachedPosition() {
    auto* m = RequireOrLog();
    if (!m) return;
    auto* c = m->FindCanvas();
    if (!c) return;
    engine::Rect rect = c->pixelRect();
    // A position outside the canvas, such as one cached before the window shrank or the infinite
    // one, is replaced by the centre, and the cache keeps that centre.
    if (!rect.Contains(m->cachedCursorPosition)) m->cachedCursorPosition = rect.center();
    m->PlaceVirtualCursor(m->cachedCursorPosition);
}

bool CursorManager::IsUsingVirtualCursor() {
    auto* m = Live();
    return m && m->IsVirtualCursorEnabled();
}

// Empty when there is no manager or no canvas can be found, so callers can tell this from a real
// rectangle.
std::optional<engine::Rect> CursorManager::PixelRect() {
    auto* m = Live();
    if (!m) return std::nullopt;
    auto* c = m->FindCanvas();
    if (!c) return std::nullopt;
    return c->pixelRect();
}

float CursorManager::VirtualCursorSpeed() {
    auto* m = Live();
    return m ? m->virtualCursorSpeed : 0.0f;
}

Vector2 CursorManager::VirtualCursorPosition() {
    auto* m = Live();
    // Before Start has created the virtual mouse, the answer is zero.
    if (!m || !m->virtualMouse) return Vector2::zero;
    return m->virtualMouse->position().ReadValue();
}

Vector2 CursorManager::CachedCursorPosition() {
    auto* m = Live();
    return m ? m->cachedCursorPosition : Vector2::zero;
}

engine::input::Mouse* CursorManager::SystemMouse() const {
    // The manager holds the device weakly, so this gives null once the device is gone.
    return dynamic_cast<Mouse*>(systemMouse.lock().get());
}

engine::ui::Canvas* CursorManager::FindCanvas() {
    // Looked up from the cursor graphic's parents when needed, then kept; a canvas that has been
    // destroyed is looked up again.
    if (!canvas.IsAlive() && virtualCursorGraphic.IsAlive())
        canvas = virtualCursorGraphic->GetComponentInParent<engine::ui::Canvas>();
    return canvas.IsAlive() ? canvas.Get() : nullptr;
}

// Moves the device and the graphic together, so that the drawn cursor and the point where clicks
// land agree.
void CursorManager::PlaceVirtualCursor(Vector2 position) {
    if (virtualMouse) {
        auto state = virtualMouse->ReadState();
        state.position = position;
        // A jump is not a movement, so no delta is reported for it.
        state.delta = Vector2::zero;
        virtualMouse->ChangeState(state);
        virtualMouse->WarpCursorPosition(position);
    }
    if (virtualCursorTransform.IsAlive()) virtualCursorTransform->SetAnchoredPosition(position);
}

void CursorManager::WarpVirtualCursorToCenter() {
    auto* c = FindCanvas();
    if (!c) return;
    PlaceVirtualCursor(c->pixelRect().center());
}

// The real cursor's position counts only inside the canvas; with no system mouse, or one outside,
// the centre is used.
void CursorManager::WarpVirtualCursorToRealCursor() {
    auto* c = FindCanvas();
    if (!c) return;
    engine::Rect rect = c->pixelRect();
    Vector2 target = rect.center();
    if (auto* mouse = SystemMouse()) {
        Vector2 p = mouse->position().ReadValue();
        if (rect.Contains(p)) target = p;
    }
    PlaceVirtualCursor(target);
}

void CursorManager::WarpRealCursorToCenter() {
    auto* c = FindCanvas();
    auto* mouse = SystemMouse();
    if (!c || !mouse) return;
    mouse->WarpCursorPosition(c->pixelRect().center());
}

void CursorManager::WarpRealCursorToVirtualCursor() {
    auto* mouse = SystemMouse();
    if (!mouse || !virtualMouse) return;
    // Carries the position over, so the pointer continues where the virtual cursor stood.
    mouse->WarpCursorPosition(virtualMouse->position().ReadValue());
}

void CursorManager::SetGraphic(const engine::Ref<engine::ui::Image>& image, bool enabled) {
    if (image.IsAlive()) image->SetEnabled(enabled);
}

// ---- lifecycle

void CursorManager::Start() {
    // A plain visible cursor holds until the first Update applies the layers' states.
    engine::input::Cursor::SetLockState(engine::input::CursorLockMode::None);
    engine::input::Cursor::SetVisible(true);
    SetGraphic(fpsCursorGraphic, false);
    SetGraphic(virtualCursorGraphic, false);

    for (auto layer : {CursorStateLayer::Base, CursorStateLayer::Game, CursorStateLayer::Task,
                       CursorStateLayer::PauseMenu, CursorStateLayer::LoadingScreen, CursorStateLayer::Popup})
        StateOf(layer) = DefaultOf(layer);
    shouldUpdateCursors = true;

    if (auto* input = InputManager::Instance(); input && InputManager::IsInstantiated())
        input->OnActualInputDeviceTypeChanged += {this, &CursorManager::OnInputDeviceTypeChanged};
    auto& system = InputSystem::Current();
    system.onDeviceChange += {this, &CursorManager::OnDeviceConnectOrDisconnect};
    // Looked for before the virtual mouse is added; a mouse plugged in later comes through the
    // device callback.
    if (!SystemMouse()) FindSystemMouse();
    if (!virtualMouse) {
        engine::input::InputDeviceDescription description;
        description.product = "VirtualMouse";
        virtualMouse = system.AddDevice<Mouse>("VirtualMouse", description);
    } else if (!virtualMouse->added()) {
        // A virtual mouse that exists but was removed from the input system is added back instead
        // of being made anew.
        system.AddDevice(virtualMouse);
    }
    // Runs after the input system's update, when the stick's value for that update can be read.
    system.onAfterUpdate += {this, &CursorManager::UpdateVirtualCursor};
    for (auto* action : ButtonActions()) {
        // One handler takes both events and reads from the control whether the button is down.
        action->started += {this, &CursorManager::OnVirtualMouseControlTriggered};
        action->canceled += {this, &CursorManager::OnVirtualMouseControlTriggered};
    }
    // The actions are enabled after their handlers are attached. Move and scroll have no handler,
    // as UpdateVirtualCursor polls them.
    for (auto* ref : {&moveCursorAction, &leftButtonAction, &rightButtonAction, &middleButtonAction,
                      &forwardButtonAction, &backButtonAction, &scrollWheelAction})
        if (auto* action = ref->action()) action->Enable();
    subscribed = true;
}

void CursorManager::OnOnDestroy() {
    // Start sets this flag last, so a manager destroyed before Start has nothing to undo, and a
    // second call does nothing.
    if (!subscribed) return;
    if (auto* input = InputManager::Instance(); input && InputManager::IsInstantiated())
        input->OnActualInputDeviceTypeChanged -= {this, &CursorManager::OnInputDeviceTypeChanged};
    for (auto* action : ButtonActions()) {
        action->started -= {this, &CursorManager::OnVirtualMouseControlTriggered};
        action->canceled -= {this, &CursorManager::OnVirtualMouseControlTriggered};
    }
    // The input system may already be gone at shutdown, so it is looked up and tested first.
    if (auto* system = InputSystem::Find()) {
        system->onDeviceChange -= {this, &CursorManager::OnDeviceConnectOrDisconnect};
        system->onAfterUpdate -= {this, &CursorManager::UpdateVirtualCursor};
        if (virtualMouse && virtualMouse->added()) system->RemoveDevice(*virtualMouse);
    }
    subscribed = false;
}

std::vector<engine::input::InputAction*> CursorManager::ButtonActions() const {
    std::vector<engine::input::InputAction*> out;
    // Buttons without an assigned action are left out, so Start and OnOnDestroy walk the same list
    // without null checks.
    for (auto* ref : {&leftButtonAction, &rightButtonAction, &middleButtonAction, &forwardButtonAction, &backButtonAction})
        if (auto* action = ref->action()) out.push_back(action);
    return out;
}

void CursorManager::FindSystemMouse() {
    systemMouse.reset();
    for (auto& device : InputSystem::Current().devices()) {
        // The native test matters because the manager's own virtual mouse is a Mouse in this list
        // too. The first match is taken.
        if (device->native() && dynamic_cast<Mouse*>(device.get())) {
            systemMouse = device;
            engine::Debug::Log(engine::Format("CursorManager: found system mouse {0}", device->ToString()), this);
            return;
        }
    }
}

void CursorManager::OnDeviceConnectOrDisconnect(engine::input::InputDevice* device, engine::input::InputDeviceChange change) {
    if (!device) return;
    // When the mouse in use is removed, another connected one is looked for. A mouse added while
    // one is known is ignored.
    if (change == engine::input::InputDeviceChange::Removed && device == systemMouse.lock().get()) {
        engine::Debug::Log("CursorManager: system mouse disconnected", this);
        FindSystemMouse();
    } else if (change == engine::input::InputDeviceChange::Added && !SystemMouse() && device->native() &&
               dynamic_cast<Mouse*>(device)) {
        engine::Debug::Log(engine::Format("CursorManager: new system mouse connected: {0}", device->ToString()), this);
        systemMouse = device->shared_from_this();
    }
}

void CursorManager::OnInputDeviceTypeChanged(InputManager::InputDeviceType newDevice) {
    // A repeated report of the same type must not overwrite the previous type, which UpdateCursors
    // needs to recognise a switch.
    if (newDevice == currentInputDeviceType) return;
    previousInputDeviceType = currentInputDeviceType;
    currentInputDeviceType = newDevice;
    shouldUpdateCursors = true;
}

void CursorManager::Update() {
    if (shouldUpdateCursors) UpdateCursors();
}

// The buttons are cleared while the device is still enabled; otherwise one held during the switch
// would stay pressed in its state.
void CursorManager::ReleaseAndDisableVirtualMouse() {
    if (!virtualMouse || !virtualMouse->added() || !virtualMouse->enabled()) return;
    auto state = virtualMouse->ReadState();
    state.buttons = 0;
    virtualMouse->ChangeState(state);
    InputSystem::Current().DisableDevice(*virtualMouse);
    engine::Debug::Log("CursorManager: Reset and disabled virtual mouse", this);
}

void CursorManager::UpdateCursors() {
    // Kept for the comparisons below: whether to warp depends on the change from the old state,
    // not on the new one alone.
    CursorState old = activeCursorState;
    activeCursorState = StateOf(ActiveLayer());
    auto real = activeCursorState.realCursor;
    auto virt = activeCursorState.virtualState;
    bool virtualOn = virt != VirtualCursorState::Disabled;
    auto& system = InputSystem::Current();

    switch (currentInputDeviceType) {
    case DeviceType::Touchscreen:
        // The aim cursor is a graphic of its own, so it shows although the system cursor is
        // hidden.
        SetGraphic(fpsCursorGraphic, real == MouseCursorState::LockedWithAimCursor);
        SetGraphic(virtualCursorGraphic, false);
        engine::input::Cursor::SetVisible(false);
        engine::input::Cursor::SetLockState(virtualOn ? engine::input::CursorLockMode::Confined : engine::input::CursorLockMode::Locked);
        ReleaseAndDisableVirtualMouse();
        break;
    case DeviceType::Gamepad: {
        // On a gamepad the aim cursor gives way whenever the virtual cursor is on, even one that
        // is enabled but not visible.
        SetGraphic(fpsCursorGraphic, !virtualOn && real == MouseCursorState::LockedWithAimCursor);
        SetGraphic(virtualCursorGraphic, virt == VirtualCursorState::Visible);
        // Detection of the device type is paused while the virtual mouse, itself a Mouse device,
        // is enabled or disabled.
        InputManager::StopUpdatingDetectedDeviceType();
        if (virtualMouse && virtualMouse->added()) {
            if (virtualOn) {
                system.EnableDevice(*virtualMouse);
                engine::Debug::Log("CursorManager: enabled virtual mouse device", this);
            } else {
                system.DisableDevice(*virtualMouse);
                engine::Debug::Log("CursorManager: disabled virtual mouse device", this);
            }
        }
        InputManager::ResumeUpdatingDetectedDeviceType();
        engine::input::Cursor::SetVisible(false);
        if (auto* input = InputManager::Instance(); input && InputManager::IsInstantiated())
            input->NotifyCursorWarpDuringSwitchToGamepad();
        engine::input::Cursor::SetLockState(virtualOn ? engine::input::CursorLockMode::Confined : engine::input::CursorLockMode::Locked);
        bool wasOn = old.virtualState != VirtualCursorState::Disabled;
        // The previous type equals the current one when a layer or state changed without a switch
        // of device. Turning the virtual cursor on then centres it, and turning it off caches its
        // place so that it can be restored later.
        if (previousInputDeviceType == DeviceType::Gamepad) {
            if (!wasOn && virtualOn) WarpVirtualCursorToCenter();
            else if (wasOn && !virtualOn)
                cachedCursorPosition = virtualMouse ? virtualMouse->position().ReadValue() : kNoPosition;
        } else if (IsLocked(real)) {
            // Coming from another device, a locked real cursor has no useful position, so the
            // virtual one starts at the centre.
            WarpVirtualCursorToCenter();
        } else if (virtualOn) {
            // A free real cursor hands its position on, so the pointer doesn't jump when the
            // player picks up the gamepad.
            WarpVirtualCursorToRealCursor();
        }
        break;
    }
    case DeviceType::KeyboardAndMouse: {
        SetGraphic(fpsCursorGraphic, real == MouseCursorState::LockedWithAimCursor);
        SetGraphic(virtualCursorGraphic, false);
        // States numbered 0 and 1 show the system cursor. Reordering the enum would change which
        // ones do, here and in OnMouseInputEvent.
        engine::input::Cursor::SetVisible(int(real) < 2);
        engine::input::Cursor::SetLockState(LockModeOf(real));
        ReleaseAndDisableVirtualMouse();
        // After a gamepad the real cursor takes the virtual one's place, or the centre if that was
        // off. The lock comparisons below are skipped in this case.
        if (previousInputDeviceType == DeviceType::Gamepad) {
            if (virtualOn) WarpRealCursorToVirtualCursor();
            else WarpRealCursorToCenter();
        } else if (IsLocked(old.realCursor) && !IsLocked(real)) {
            // Coming out of a lock, the cursor starts from the centre.
            WarpRealCursorToCenter();
        } else if (IsLocked(real) && !IsLocked(old.realCursor)) {
            auto* mouse = SystemMouse();
            // Caches where the cursor was before the lock, for SetVirtualCursorToCachedPosition;
            // without a system mouse the cache holds no usable position.
            cachedCursorPosition = mouse ? mouse->position().ReadValue() : kNoPosition;
        }
        break;
    }
    }
    shouldUpdateCursors = false;
    // Ends the switch: after a change from mouse to gamepad, the next pass sees gamepad for both
    // and treats it as a change of state only.
    previousInputDeviceType = currentInputDeviceType;
}

// ---- the virtual mouse

void CursorManager::UpdateVirtualCursor() {
    // The virtual mouse moves only on a gamepad with the virtual state on. The state tested is the
    // one last applied, not one still waiting for Update.
    if (activeCursorState.virtualState == VirtualCursorState::Disabled || currentInputDeviceType != DeviceType::Gamepad ||
        !virtualMouse || !virtualMouse->added())
        return;
    auto* move = moveCursorAction.action();
    if (!move) return;
    Vector2 v = move->ReadValue<Vector2>();
    auto& system = InputSystem::Current();
    if (engine::Mathf::Approximately(v.x, 0) && engine::Mathf::Approximately(v.y, 0)) {
        // At rest the start time is cleared, so the next push doesn't count the pause as movement
        // time.
        timeAtLastFrameStart = 0;
        previousMoveStickValue = Vector2::zero;
    } else {
        double t = system.currentTime();
        // The first update of a push sets the start to now, giving zero elapsed time and no
        // movement. With a speed of 400 and the stick fully right, an update 0.02 s later moves
        // the cursor by 8.
        if (engine::Mathf::Approximately(previousMoveStickValue.x, 0) &&
            engine::Mathf::Approximately(previousMoveStickValue.y, 0))
            timeAtLastFrameStart = t;
        Vector2 delta = v * virtualCursorSpeed * float(t - timeAtLastFrameStart);
        auto state = virtualMouse->ReadState();
        Vector2 p = state.position + delta;
        // The position is held within the canvas, while the delta stored below stays the full one,
        // so pushing against the edge still reports movement. Without a canvas nothing is clamped.
        if (auto* c = FindCanvas()) {
            engine::Rect r = c->pixelRect();
            p.x = engine::Mathf::Clamp(p.x, r.xMin(), r.xMin() + r.width);
            p.y = engine::Mathf::Clamp(p.y, r.yMin(), r.yMin() + r.height);
        }
        state.position = p;
        state.delta = delta;
        virtualMouse->ChangeState(state);
        if (virtualCursorTransform.IsAlive()) virtualCursorTransform->SetAnchoredPosition(p);
        previousMoveStickValue = v;
        timeAtLastFrameStart = t;
    }
    // Runs with the stick at rest too, and writes zero once scrolling stops. The state is read
    // again because the movement above may have changed it.
    if (auto* scroll = scrollWheelAction.action()) {
        auto state = virtualMouse->ReadState();
        state.scroll = scroll->ReadValue<Vector2>() * virtualScrollSpeed;
        virtualMouse->ChangeState(state);
    }
}

void CursorManager::OnVirtualMouseControlTriggered(engine::input::InputAction::CallbackContext context) {
    // Presses are ignored while the virtual cursor is off, so they don't reach the disabled
    // device.
    if (!virtualMouse || !virtualMouse->added() || !virtualMouse->enabled() || IsVirtualCursorDisabled()) return;
    std::pair<engine::input::InputActionReference*, MouseButton> buttons[] = {
        {&leftButtonAction, MouseButton::Left},       {&rightButtonAction, MouseButton::Right},
        {&middleButtonAction, MouseButton::Middle},   {&forwardButtonAction, MouseButton::Forward},
        {&backButtonAction, MouseButton::Back}};
    for (auto& [ref, button] : buttons) {
        // The action that fired picks the button, and the first match ends the search.
        if (ref->action() != context.action()) continue;
        // An event without a control counts as a release.
        bool pressed = context.control() && context.control()->IsPressed();
        auto state = virtualMouse->ReadState();
        state.WithButton(button, pressed);
        virtualMouse->ChangeState(state);
        return;
    }
}

void CursorManager::OnMouseInputEvent(const engine::input::InputEventPtr& eventPtr, Mouse& mouse) {
    // Clicks in an unfocused window or from another mouse, the virtual one included, leave the
    // visibility alone.
    if (!engine::Application::isFocused() || &mouse != SystemMouse()) return;
    auto left = mouse.leftButton().ReadValueFromEvent(eventPtr);
    // A left press applies the active state's visibility again. An event that carries no value for
    // the button is skipped.
    if (left && *left >= 0.5f) engine::input::Cursor::SetVisible(int(activeCursorState.realCursor) < 2);
}

// The defaults are visited, not the live layer states, which Start fills from them.
void CursorManager::Reflect(engine::FieldVisitor& v) {
    v("virtualCursorGraphic", virtualCursorGraphic);
    v("virtualCursorTransform", virtualCursorTransform);
    v("fpsCursorGraphic", fpsCursorGraphic);
    v("cursorIcons", cursorIcons);
    v("defaultBaseCursorState", defaultBaseCursorState);
    v("defaultGameCursorState", defaultGameCursorState);
    v("defaultTaskCursorState", defaultTaskCursorState);
    v("defaultPauseMenuCursorState", defaultPauseMenuCursorState);
    v("defaultLoadingScreenCursorState", defaultLoadingScreenCursorState);
    v("defaultPopupCursorState", defaultPopupCursorState);
    v("virtualCursorSpeed", virtualCursorSpeed);
    v("virtualScrollSpeed", virtualScrollSpeed);
    v("moveCursorAction", moveCursorAction);
    v("leftButtonAction", leftButtonAction);
    v("middleButtonAction", middleButtonAction);
    v("rightButtonAction", rightButtonAction);
    v("forwardButtonAction", forwardButtonAction);
    v("backButtonAction", backButtonAction);
    v("scrollWheelAction", scrollWheelAction);
    v("canvas", canvas);
}

} // namespace Orvane::Input

void Orvane::Input::CursorManager::CursorState::Reflect(engine::FieldVisitor& v) {
    v("realCursor", realCursor);
    v("virtualState", virtualState);
}

void Orvane::Input::CursorManager::CursorSetIconPair::Reflect(engine::FieldVisitor& v) {
    v("setID", setID);
    v("keyboardMouseCursor", keyboardMouseCursor);
    v("virtualCursor", virtualCursor);
}
