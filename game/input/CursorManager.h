#pragma once
// What the pointer looks like and how it behaves, for the whole program. Code activates
// one of six layers and gives a layer a cursor state; the highest active layer wins. The
// winning state is applied, at the next frame, for the device kind the player actually
// uses: the OS cursor's visibility and lock, the aim dot, and a virtual mouse that the
// gamepad drives so that screens built for the mouse work with a gamepad. Cursors are
// warped when the device or the locking changes. The static entry points log
// "CursorManager isn't instantiated!" without a manager; the static queries answer their
// defaults silently.
#include "engine/math/Rect.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/math/Vector2.h"
#include "engine/input/InputActionReference.h"
#include "game/input/InputManager.h"
#include "game/utilities/Singleton.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine::ui {
class Canvas;
class Image;
class RectTransform;
} // namespace engine::ui
namespace engine::input {
class InputDevice;
class InputEventPtr;
class Mouse;
enum class InputDeviceChange;
} // namespace engine::input

namespace Orvane::Input {

enum class MouseCursorState {
    Regular = 0,
    ConfinedToWindow = 1,
    HiddenAndFree = 2,
    HiddenAndConfinedToWindow = 3,
    LockedWithAimCursor = 4,
    LockedWithoutCursor = 5,
};

enum class VirtualCursorState { Disabled = 0, Visible = 1, Hidden = 2 };

enum class CursorStateLayer { Base = 0, Game = 1, Task = 2, PauseMenu = 3, LoadingScreen = 4, Popup = 5 };

class CursorManager : public Utils::Singleton<CursorManager> {
    ENGINE_COMPONENT(CursorManager)
public:
    struct CursorState {
        MouseCursorState realCursor = MouseCursorState::Regular;
        VirtualCursorState virtualState = VirtualCursorState::Disabled;
        void Reflect(engine::FieldVisitor& v);
        bool operator==(const CursorState&) const = default;
    };
    enum class CursorSet { Pointer = 0, Hand = 1, Text = 2 };
    struct CursorSetIconPair {
        CursorSet setID = CursorSet::Pointer;
        std::string keyboardMouseCursor; // sprite paths; no code reads them
        std::string virtualCursor;
        void Reflect(engine::FieldVisitor& v);
    };

    bool IsPersistentSingleton() const override { return false; }

    // ---- authored
    engine::Ref<engine::ui::Image> virtualCursorGraphic;
    engine::Ref<engine::ui::RectTransform> virtualCursorTransform;
    engine::Ref<engine::ui::Image> fpsCursorGraphic;
    std::vector<CursorSetIconPair> cursorIcons;
    CursorState defaultBaseCursorState{MouseCursorState::Regular, VirtualCursorState::Disabled};
    CursorState defaultGameCursorState{MouseCursorState::LockedWithAimCursor, VirtualCursorState::Disabled};
    CursorState defaultTaskCursorState{MouseCursorState::Regular, VirtualCursorState::Visible};
    CursorState defaultPauseMenuCursorState{MouseCursorState::Regular, VirtualCursorState::Disabled};
    CursorState defaultLoadingScreenCursorState{MouseCursorState::HiddenAndConfinedToWindow, VirtualCursorState::Disabled};
    CursorState defaultPopupCursorState{MouseCursorState::Regular, VirtualCursorState::Disabled};
    float virtualCursorSpeed = 400.0f;
    float virtualScrollSpeed = 45.0f;
    engine::input::InputActionReference moveCursorAction, leftButtonAction, middleButtonAction, rightButtonAction,
        forwardButtonAction, backButtonAction, scrollWheelAction;
    engine::Ref<engine::ui::Canvas> canvas;

    // ---- static entry points
    static void SetLayerActive(CursorStateLayer layer, bool active);
    static void SetCursorState(CursorStateLayer layer, MouseCursorState newMouseCursorState,
                               VirtualCursorState newVirtualCursorState);
    static void ResetCursorState(CursorStateLayer layer);
    static void SetCachedCursorPosition(engine::Vector2 position);
    static void SetVirtualCursorToCachedPosition();
    static bool IsUsingVirtualCursor();
    static std::optional<engine::Rect> PixelRect();
    static float VirtualCursorSpeed();
    static engine::Vector2 VirtualCursorPosition();
    static engine::Vector2 CachedCursorPosition();

    // ---- instance queries
    CursorStateLayer ActiveLayer() const;
    CursorState ActiveCursorState() const { return activeCursorState; }
    bool IsLockedAimCursorVisible() const { return activeCursorState.realCursor == MouseCursorState::LockedWithAimCursor; }
    bool IsVirtualCursorEnabled() const { return activeCursorState.virtualState != VirtualCursorState::Disabled; }
    bool IsVirtualCursorDisabled() const { return !IsVirtualCursorEnabled(); }
    bool IsVirtualCursorVisible() const { return activeCursorState.virtualState == VirtualCursorState::Visible; }
    bool IsLayerActive(CursorStateLayer layer) const;
    CursorState LayerState(CursorStateLayer layer) const;
    engine::input::Mouse* VirtualMouse() const { return virtualMouse.get(); }
    engine::input::Mouse* SystemMouse() const;

    // The input manager calls this for each raw mouse event that passes its preconditions.
    void OnMouseInputEvent(const engine::input::InputEventPtr& eventPtr, engine::input::Mouse& mouse);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Start() override;
    void Update() override;
    void OnOnDestroy() override;

private:
    CursorState& StateOf(CursorStateLayer layer);
    const CursorState& DefaultOf(CursorStateLayer layer) const;
    bool* ActiveFlagOf(CursorStateLayer layer);
    void UpdateCursors();
    void OnInputDeviceTypeChanged(InputManager::InputDeviceType newDevice);
    void OnDeviceConnectOrDisconnect(engine::input::InputDevice* device, engine::input::InputDeviceChange change);
    void FindSystemMouse();
    void UpdateVirtualCursor();
    void OnVirtualMouseControlTriggered(engine::input::InputAction::CallbackContext context);
    void ReleaseAndDisableVirtualMouse();
    engine::ui::Canvas* FindCanvas();
    void PlaceVirtualCursor(engine::Vector2 position);
    void WarpVirtualCursorToCenter();
    void WarpVirtualCursorToRealCursor();
    void WarpRealCursorToCenter();
    void WarpRealCursorToVirtualCursor();
    void SetGraphic(const engine::Ref<engine::ui::Image>& image, bool enabled);
    std::vector<engine::input::InputAction*> ButtonActions() const;

    InputManager::InputDeviceType currentInputDeviceType = InputManager::InputDeviceType::KeyboardAndMouse;
    InputManager::InputDeviceType previousInputDeviceType = InputManager::InputDeviceType::KeyboardAndMouse;
    bool isGameLayerActive = false;
    bool isTaskLayerActive = false;
    bool isPauseMenuLayerActive = false;
    bool isLoadingScreenLayerActive = false;
    bool isPopupLayerActive = false;
    CursorState baseLayerCursorState, gameLayerCursorState, taskLayerCursorState, pauseMenuLayerCursorState,
        loadingScreenLayerCursorState, popupLayerCursorState;
    CursorState activeCursorState{MouseCursorState::Regular, VirtualCursorState::Disabled};
    bool shouldUpdateCursors = false;
    std::shared_ptr<engine::input::Mouse> virtualMouse;
    std::weak_ptr<engine::input::InputDevice> systemMouse;
    double timeAtLastFrameStart = 0;
    engine::Vector2 previousMoveStickValue;
    engine::Vector2 cachedCursorPosition;
    bool subscribed = false;
};

} // namespace Orvane::Input
