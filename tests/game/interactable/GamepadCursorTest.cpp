// While a player uses a station that hides the cursor for gamepads, the task cursor is locked
// only as long as the gamepad is the device in use.
#include "tests/game/input/GameInputFixture.h"

#include "engine/input/InputActionReference.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/input/CursorManager.h"
#include "game/interactable/SimpleStations.h"

using engine::GameObject;
using engine::input::Gamepad;
using engine::input::GamepadButton;
using engine::input::InputActionReference;
using engine::input::Key;
using engine::input::Keyboard;
using engine::input::Mouse;
using game_input_test::Kind;
namespace ui = engine::ui;
using Orvane::Input::CursorManager;
using Orvane::Input::CursorStateLayer;
using Orvane::Input::InputManager;
using Orvane::Input::MouseCursorState;
using Orvane::Input::VirtualCursorState;

namespace {

// Sets up a cursor manager, a switch and three input devices, and lets a test change the device in
// use. The devices are member initialisers, so they exist before the constructor body makes the
// input manager.
class GamepadCursorTest : public game_input_test::GameInputFixture {
protected:
    GamepadCursorTest() {
        MakeManager();
        auto* canvasGo = GameObject::Create("Canvas");
        canvasGo->AddComponent<ui::Canvas>();
        auto* cursorGo = GameObject::Create("VirtualCursor");
        cursorGo->transform()->SetParent(canvasGo->transform());
        auto* aimGo = GameObject::Create("AimDot");
        aimGo->transform()->SetParent(canvasGo->transform());
        cursor = GameObject::Create("CursorManager")->AddComponent<CursorManager>();
        cursor->virtualCursorGraphic = cursorGo->AddComponent<ui::Image>();
        cursor->virtualCursorTransform = cursorGo->GetComponent<ui::RectTransform>();
        cursor->fpsCursorGraphic = aimGo->AddComponent<ui::Image>();
        // The actions are looked up by path in the input manager's own asset, which is why
        // MakeManager has to come first.
        const auto& asset = InputManager::Maps()->assetPtr();
        cursor->moveCursorAction = InputActionReference(asset, "VirtualCursor/Move");
        cursor->leftButtonAction = InputActionReference(asset, "VirtualCursor/Click");
        cursor->scrollWheelAction = InputActionReference(asset, "VirtualCursor/Scroll");
        station = GameObject::Create("Switch")->AddComponent<Orvane::Interactable::SimpleSwitch>();
        station->DisableCursorUsingGamepad = true;
        // The cursor's graphics and actions are all assigned before this first frame runs.
        Frame();
    }
    // Makes the given kind the current device by pressing one of its buttons, then checks that the
    // switch happened. Sixty frames of 0.05 s let 3 s pass first.
    void SwitchTo(Kind kind) {
        Frames(60, 0.05f); // past any detection cooldown
        if (kind == Kind::Gamepad) gamepad->QueueButtonEvent(GamepadButton::South, true);
        if (kind == Kind::KeyboardAndMouse) keyboard->QueueKeyEvent(Key::A, true);
        Frame(0.05f);
        ASSERT_EQ(InputManager::CurrentActualDeviceType(), kind);
    }
    // Both halves must hold: the real cursor locked and the virtual one disabled. Only the Task
    // layer is read, so states on other layers do not affect the result.
    bool TaskCursorLocked() const {
        auto state = cursor->LayerState(CursorStateLayer::Task);
        return state.realCursor == MouseCursorState::LockedWithoutCursor && state.virtualState == VirtualCursorState::Disabled;
    }

    std::shared_ptr<Keyboard> keyboard = Add<Keyboard>("Keyboard");
    std::shared_ptr<Mouse> mouse = Add<Mouse>("Mouse");
    std::shared_ptr<Gamepad> gamepad = Add<Gamepad>("Gamepad");
    // The game objects own these components; the fixture only points at them.
    CursorManager* cursor = nullptr;
    Orvane::Interactable::SimpleSwitch* station = nullptr;
};

} // namespace

// After each change of device the test calls UpdateCursorUsingGamepad again, as a station in use
// would, and only then looks at the layer. So it checks what each call decides, not whether the
// lock follows the device by itself.
TEST_F(GamepadCursorTest, TheTaskCursorIsLockedForAGamepadUserAndFreedWhenTheDeviceOrTheUseChanges) {
    station->UpdateCursorUsingGamepad(true);
    EXPECT_FALSE(TaskCursorLocked()) << "not with a keyboard and mouse";
    SwitchTo(Kind::Gamepad);
    station->UpdateCursorUsingGamepad(true);
    EXPECT_TRUE(TaskCursorLocked());
    SwitchTo(Kind::KeyboardAndMouse);
    station->UpdateCursorUsingGamepad(true);
    EXPECT_FALSE(TaskCursorLocked()) << "the mouse is back";
    SwitchTo(Kind::Gamepad);
    station->UpdateCursorUsingGamepad(true);
    EXPECT_TRUE(TaskCursorLocked());
    // The gamepad is still the current device here, so it is the false argument alone that frees
    // the cursor.
    station->UpdateCursorUsingGamepad(false);
    EXPECT_FALSE(TaskCursorLocked()) << "the use ended";

    // A station that keeps its cursor never touches it.
    station->DisableCursorUsingGamepad = false;
    // Still on the gamepad and with a use under way, the same call locked the cursor above; only
    // the station's flag differs now.
    station->UpdateCursorUsingGamepad(true);
    EXPECT_FALSE(TaskCursorLocked());
}
