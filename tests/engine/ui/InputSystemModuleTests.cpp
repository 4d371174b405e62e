/*
 * Runs the UI from an input action asset and simulated devices, to check the whole path from a
 * device event to a UI callback. The fixture replaces the base fixture's input module with one
 * whose references point at named actions. Tests queue device events and then call Frame, which
 * lets the module read the actions and send events to the objects. Presses and releases that must
 * be seen separately are therefore put in separate frames.
 */
#include "EventProbe.h"
#include "UiFixture.h"

#include "engine/input/Gamepad.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Keyboard.h"
#include "engine/input/Pointer.h"
#include "engine/input/Touchscreen.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/InputSystemUIInputModule.h"
#include "engine/ui/TextComponent.h"

#include <cstdlib>

namespace ui_test {
namespace {

namespace in = engine::input;

// The UI driven by the game's own action asset and simulated devices.
class InputSystemModuleTest : public UiFixture {
protected:
    InputSystemModuleTest() {
        // The base fixture's module has to go first, so that only the action-based one drives the
        // event system. The pointer is cleared because its object no longer exists.
        Object::DestroyImmediate(module);
        module = nullptr;
        const char* dir = std::getenv("ORVANE_CONTENT_DIR");
        // The asset is looked up under the directory in the environment variable or, when that is
        // not set, under "content" in the working directory.
        asset = in::InputActionAsset::LoadFromFile(std::string(dir ? dir : "content") + "/input/GameInput.inputactions.json");
        in::InputDeviceDescription native;
        native.interfaceName = "Test";
        native.native = true;
        mouse = system.AddDevice<in::Mouse>("", native);
        keyboard = system.AddDevice<in::Keyboard>("", native);
        pad = system.AddDevice<in::Gamepad>("", native);
        touch = system.AddDevice<in::Touchscreen>("", native);

        auto* go = eventSystem->gameObject();
        // The object stays inactive while the references are filled in. The module switches its
        // actions on when it becomes enabled, so they must be in place before the object is
        // activated again.
        go->SetActive(false);
        actions = go->AddComponent<InputSystemUIInputModule>();
        actions->point = {asset, "Cursor/Point"};
        actions->leftClick = {asset, "UI/Click"};
        actions->scrollWheel = {asset, "UI/ScrollWheel"};
        actions->move = {asset, "UI/Navigate"};
        actions->submit = {asset, "UI/Submit"};
        actions->cancel = {asset, "UI/Cancel"};
        go->SetActive(true);
        Frame();
    }
    // Buttons are 100 by 40 around the given centre, so a pointer up to 50 to the side and 20 up
    // or down still hits them.
    Button* MakeButton(const std::string& name, Vector2 center) {
        auto* rt = Box(name, center, {100, 40});
        rt->gameObject()->AddComponent<Image>();
        return rt->gameObject()->AddComponent<Button>();
    }

    // Initialised before the constructor body runs, which needs it to add the devices.
    in::InputSystem& system = in::InputSystem::Of(world);
    std::shared_ptr<in::InputActionAsset> asset;
    std::shared_ptr<in::Mouse> mouse;
    std::shared_ptr<in::Keyboard> keyboard;
    std::shared_ptr<in::Gamepad> pad;
    std::shared_ptr<in::Touchscreen> touch;
    InputSystemUIInputModule* actions = nullptr;
};

TEST_F(InputSystemModuleTest, MouseClicksThroughTheActions) {
    Button* button = MakeButton("Ok", {0, 0});
    int clicks = 0;
    button->onClick.AddListener(engine::Unowned([&] { ++clicks; }));
    EXPECT_EQ(eventSystem->currentInputModule(), actions);
    mouse->QueueMoveEvent(Screen({10, 5}), {10, 5});
    mouse->QueueButtonEvent(in::MouseButton::Left, true);
    Frame();
    // The button must be held over a frame to be seen as pressed, so the release is queued only
    // after this check.
    EXPECT_TRUE(button->IsPressed());
    mouse->QueueButtonEvent(in::MouseButton::Left, false);
    Frame();
    EXPECT_EQ(clicks, 1);
    // Clicking also moves the selection to the button.
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), button->gameObject());
    EXPECT_TRUE(eventSystem->IsPointerOverGameObject());
}

TEST_F(InputSystemModuleTest, GamepadNavigatesAndKeysSubmitAndCancel) {
    Button* left = MakeButton("Left", {-150, 0});
    Button* right = MakeButton("Right", {150, 0});
    right->gameObject()->AddComponent<EventProbe>(&trace);
    int clicks = 0;
    right->onClick.AddListener(engine::Unowned([&] { ++clicks; }));
    left->Select();
    // A full push to the right moves the selection from the left button to its neighbour.
    pad->QueueAxisEvent(in::GamepadAxis::LeftStickX, 1.0f);
    Frame();
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), right->gameObject());
    // The stick returns to the centre so that it cannot navigate again while the keys are tested.
    pad->QueueAxisEvent(in::GamepadAxis::LeftStickX, 0.0f);
    keyboard->QueueKeyEvent(in::Key::Enter, true);
    Frame();
    keyboard->QueueKeyEvent(in::Key::Enter, false);
    // Releasing Enter and pressing Escape in one frame is fine, as they belong to different
    // actions.
    keyboard->QueueKeyEvent(in::Key::Escape, true);
    Frame();
    EXPECT_EQ(clicks, 1);
    // The probe joins only the right button, so nothing is recorded for the left one. The click
    // count rises through Submit, with no pointer click in the trace.
    EXPECT_EQ(trace.Joined(), "Right:Select Right:Submit Right:Cancel");
    EXPECT_EQ(actions->cancelAction(), asset->FindAction("UI/Cancel"));
}

TEST_F(InputSystemModuleTest, FingersArePointersOfTheirOwn) {
    Button* button = MakeButton("Tap", {0, 0});
    button->gameObject()->AddComponent<EventProbe>(&trace);
    // The id ties the two events to one finger, so the end must carry the same number as the
    // beginning.
    touch->QueueTouchEvent(7, in::TouchPhase::Began, Screen({0, 0}));
    Frame();
    touch->QueueTouchEvent(7, in::TouchPhase::Ended, Screen({0, 0}));
    Frame();
    // The button takes the selection in its own down handler, before the probe hears the down.
    EXPECT_EQ(trace.Joined(), "Tap:Enter Tap:Select Tap:Down Tap:Up Tap:Click Tap:Exit");
}

TEST_F(InputSystemModuleTest, KeyboardTextGoesToTheSelectedField) {
    auto* rt = Box("Field", {0, 0}, {200, 30});
    rt->gameObject()->AddComponent<Image>();
    auto* field = rt->gameObject()->AddComponent<InputField>();
    field->textComponent = Box("Text", {0, 0}, {200, 30}, rt)->gameObject()->AddComponent<Text>();
    field->Select();
    keyboard->QueueTextEvent(U'h');
    // The key event carries a code point, while the field stores UTF-8, so this one letter shows
    // up below as two bytes.
    keyboard->QueueTextEvent(U'\xE9');
    keyboard->QueueTextEvent(U'y');
    Frame();
    EXPECT_EQ(field->text(), "h\xC3\xA9y");
    keyboard->QueueKeyEvent(in::Key::Backspace, true);
    Frame();
    // One Backspace removes the "y" and leaves the two-byte letter whole.
    EXPECT_EQ(field->text(), "h\xC3\xA9");
    keyboard->QueueKeyEvent(in::Key::Backspace, false);
    keyboard->QueueKeyEvent(in::Key::Enter, true);
    Frame();
    // Enter submits a single-line field, which ends the editing.
    EXPECT_FALSE(field->isFocused());
}

TEST_F(InputSystemModuleTest, TheModuleSwitchesOnlyItsOwnActionsBackOff) {
    auto* navigate = asset->FindAction("UI/Navigate");
    auto* jump = asset->FindAction("Player/Jump");
    EXPECT_TRUE(navigate->enabled());
    // The module has no reference to this action, so it did not switch it on.
    EXPECT_FALSE(jump->enabled());
    actions->SetEnabled(false);
    EXPECT_FALSE(navigate->enabled());
    jump->Enable();
    // The reference is changed while the module is disabled, so that enabling it picks up the new
    // action.
    actions->move = {asset, "Player/Jump"};
    actions->SetEnabled(true);
    actions->SetEnabled(false);
    EXPECT_TRUE(jump->enabled()); // it was on before the module came
}

} // namespace
} // namespace ui_test
