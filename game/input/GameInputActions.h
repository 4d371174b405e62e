#pragma once
// The game's whole input action set: six maps, their bindings and five control schemes,
// parsed from the text built into the program (the same text as
// content/input/GameInput.inputactions.json). Construction fails when the text does not
// parse or a map or action is missing, so no one holds an incomplete set. Nothing is
// enabled until the input manager enables the asset.
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputControlScheme.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Orvane::Input {

// The accessors of one map: the map itself and enabling it alone.
struct GameInputMapActions {
    engine::input::InputActionMap* map = nullptr;
    engine::input::InputActionMap& Get() const { return *map; }
    void Enable() const { map->Enable(); }
    void Disable() const { map->Disable(); }
    bool enabled() const { return map->enabled(); }
};

class GameInputActions {
public:
    using InputAction = engine::input::InputAction;

    // engine::FormatException for a text that does not parse, engine::ArgumentException
    // naming a missing map or action.
    GameInputActions();
    // For tests: the same construction from another text.
    explicit GameInputActions(std::string_view json);
    ~GameInputActions();
    GameInputActions(const GameInputActions&) = delete;
    GameInputActions& operator=(const GameInputActions&) = delete;

    // The text built into the program.
    static std::string_view EmbeddedJson();

    struct CursorActions : GameInputMapActions {
        InputAction* Point = nullptr;
    } Cursor;
    struct VirtualCursorActions : GameInputMapActions {
        InputAction* Move = nullptr;
        InputAction* Scroll = nullptr;
        InputAction* Click = nullptr;
    } VirtualCursor;
    struct UIActions : GameInputMapActions {
        InputAction* Navigate = nullptr;
        InputAction* Submit = nullptr;
        InputAction* Cancel = nullptr;
        InputAction* Click = nullptr;
        InputAction* RightClick = nullptr;
        InputAction* MiddleClick = nullptr;
        InputAction* ScrollWheel = nullptr;
        InputAction* GamepadScroll = nullptr;
        InputAction* TrackedDevicePosition = nullptr;
        InputAction* TrackedDeviceOrientation = nullptr;
        InputAction* TabRight = nullptr;
        InputAction* TabLeft = nullptr;
        InputAction* ButtonNorth = nullptr;
        InputAction* ButtonEast = nullptr;
        InputAction* ButtonWest = nullptr;
        InputAction* ButtonSouth = nullptr;
        InputAction* ButtonStart = nullptr;
        InputAction* ButtonSelect = nullptr;
        InputAction* SummaryDetails = nullptr;
    } UI;
    struct PlayerActions : GameInputMapActions {
        InputAction* Move = nullptr;
        InputAction* Look = nullptr;
        InputAction* Interact = nullptr;
        InputAction* Drop = nullptr;
        InputAction* Jump = nullptr;
        InputAction* Pause = nullptr;
        InputAction* Item = nullptr;
        InputAction* PushToTalk = nullptr;
    } Player;
    struct EmoteWheelActions : GameInputMapActions {
        InputAction* StickDirection = nullptr;
        InputAction* HoldOpen = nullptr;
        InputAction* Cancel = nullptr;
    } EmoteWheel;
    struct TaskActions : GameInputMapActions {
        InputAction* Click = nullptr;
        InputAction* GamepadLeftStick = nullptr;
        InputAction* MouseDelta = nullptr;
        InputAction* GamepadRightStick = nullptr;
        InputAction* Navigate = nullptr;
        InputAction* Submit = nullptr;
    } Task;

    // ---- the whole set
    engine::input::InputActionAsset& asset() const { return *asset_; }
    const std::shared_ptr<engine::input::InputActionAsset>& assetPtr() const { return asset_; }
    void Enable() { asset_->Enable(); }
    void Disable() { asset_->Disable(); }
    bool enabled() const { return asset_->enabled(); }
    InputAction* FindAction(std::string_view actionNameOrId, bool throwIfNotFound = false) const {
        return asset_->FindAction(actionNameOrId, throwIfNotFound);
    }
    const std::optional<std::string>& bindingMask() const { return asset_->bindingMask(); }
    void SetBindingMask(std::optional<std::string> group) { asset_->SetBindingMask(std::move(group)); }
    const std::vector<engine::input::InputControlScheme>& controlSchemes() const { return asset_->controlSchemes(); }

    // The schemes, each looked up on first use.
    const engine::input::InputControlScheme& KeyboardMouseScheme() { return Scheme(keyboardMouseSchemeIndex_, "Keyboard&Mouse"); }
    const engine::input::InputControlScheme& GamepadScheme() { return Scheme(gamepadSchemeIndex_, "Gamepad"); }
    const engine::input::InputControlScheme& TouchScheme() { return Scheme(touchSchemeIndex_, "Touch"); }
    const engine::input::InputControlScheme& JoystickScheme() { return Scheme(joystickSchemeIndex_, "Joystick"); }
    const engine::input::InputControlScheme& XRScheme() { return Scheme(xrSchemeIndex_, "XR"); }

    // Disables and drops the action asset; the accessors are unusable afterwards.
    void Dispose();

private:
    const engine::input::InputControlScheme& Scheme(int& index, std::string_view name);

    std::shared_ptr<engine::input::InputActionAsset> asset_;
    int keyboardMouseSchemeIndex_ = -1;
    int gamepadSchemeIndex_ = -1;
    int touchSchemeIndex_ = -1;
    int joystickSchemeIndex_ = -1;
    int xrSchemeIndex_ = -1;
};

} // namespace Orvane::Input
