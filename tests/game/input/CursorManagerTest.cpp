/*
 * Checks how the cursor's visibility, lock mode and position follow from two things: the highest
 * active layer with its state, and the kind of device in use. The fixture puts a CursorManager
 * with its graphics and actions on top of the input manager. Tests change layers through the
 * static calls and devices by queuing an event, usually in SwitchTo, then run a frame before they
 * read the engine's Cursor, because the changes are applied there. A warp request is used up by
 * reading it, so tests empty it before a step whose warp they want to check.
 */
#include "GameInputFixture.h"

#include "engine/input/Cursor.h"
#include "engine/input/InputActionReference.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/input/CursorManager.h"

using namespace engine;
using namespace engine::input;
using game_input_test::GameInputFixture;
using game_input_test::Kind;
using Orvane::Input::CursorManager;
using Orvane::Input::CursorStateLayer;
using Orvane::Input::InputManager;
using Orvane::Input::MouseCursorState;
using Orvane::Input::VirtualCursorState;

namespace {

class CursorManagerTest : public GameInputFixture {
protected:
    CursorManagerTest() {
        MakeManager();
        auto* canvasGo = GameObject::Create("Canvas");
        canvasGo->AddComponent<ui::Canvas>();
        auto* cursorGo = GameObject::Create("VirtualCursor");
        cursorGo->transform()->SetParent(canvasGo->transform());
        auto* aimGo = GameObject::Create("AimDot");
        aimGo->transform()->SetParent(canvasGo->transform());
        auto* go = GameObject::Create("CursorManager");
        cursor = go->AddComponent<CursorManager>();
        cursor->virtualCursorGraphic = cursorGo->AddComponent<ui::Image>();
        // No RectTransform is added by hand; the lookup relies on the Image added in the line
        // above and has to stay after it.
        cursor->virtualCursorTransform = cursorGo->GetComponent<ui::RectTransform>();
        cursor->fpsCursorGraphic = aimGo->AddComponent<ui::Image>();
        const auto& asset = InputManager::Maps()->assetPtr();
        cursor->moveCursorAction = InputActionReference(asset, "VirtualCursor/Move");
        cursor->leftButtonAction = InputActionReference(asset, "VirtualCursor/Click");
        cursor->scrollWheelAction = InputActionReference(asset, "VirtualCursor/Scroll");
        // The starting point that the tests look for later, as the cached position and as the
        // virtual cursor's first place.
        mouse->QueueMoveEvent({300, 200}, {0, 0});
        Frame();
        Cursor::TakeWarpRequest();
    }

    bool AimDot() const { return cursor->fpsCursorGraphic->enabled(); }
    bool VirtualGraphic() const { return cursor->virtualCursorGraphic->enabled(); }
    Vector2 SystemMousePosition() const { return mouse->position().ReadValue(); }

    // The actual kind switches on the frame after an event passes (the manager's cooldowns permitting).
    void SwitchTo(Kind kind) {
        // 60 frames of 0.05 s are 3 s, well over the 1 s detection cooldown that a switch to the
        // gamepad leaves behind.
        Frames(60, 0.05f); // past any detection cooldown
        if (kind == Kind::Gamepad) gamepad->QueueButtonEvent(GamepadButton::South, true);
        if (kind == Kind::KeyboardAndMouse) keyboard->QueueKeyEvent(Key::A, true);
        if (kind == Kind::Touchscreen) touchscreen->QueueTouchEvent(1, TouchPhase::Began, {10, 10});
        Frame(0.05f);
        ASSERT_EQ(InputManager::CurrentActualDeviceType(), kind);
    }

    // Created in the member initialisers because these run before the constructor's body, which
    // already queues an event on mouse.
    std::shared_ptr<Keyboard> keyboard = Add<Keyboard>("Keyboard");
    std::shared_ptr<Mouse> mouse = Add<Mouse>("Mouse");
    std::shared_ptr<Gamepad> gamepad = Add<Gamepad>("Gamepad");
    std::shared_ptr<Touchscreen> touchscreen = Add<Touchscreen>("Screen");
    CursorManager* cursor = nullptr;
};

TEST_F(CursorManagerTest, TheGameLayerLocksAndHidesTheMouseAndLeavingItWarpsToTheCentre) {
    EXPECT_TRUE(Cursor::visible());
    EXPECT_EQ(Cursor::lockState(), CursorLockMode::None);
    EXPECT_FALSE(AimDot());
    EXPECT_EQ(cursor->SystemMouse(), mouse.get());
    ASSERT_NE(cursor->VirtualMouse(), nullptr);
    EXPECT_FALSE(cursor->VirtualMouse()->native());

    CursorManager::SetLayerActive(CursorStateLayer::Game, true);
    Frame();
    EXPECT_FALSE(Cursor::visible());
    EXPECT_EQ(Cursor::lockState(), CursorLockMode::Locked);
    EXPECT_TRUE(AimDot());
    EXPECT_TRUE(cursor->IsLockedAimCursorVisible());
    EXPECT_EQ(CursorManager::CachedCursorPosition(), Vector2(300, 200));
    EXPECT_TRUE(log.Contains(LogType::Log, "Set cursor layer Game to active. Active layer: Game"));

    CursorManager::SetLayerActive(CursorStateLayer::Game, false);
    Frame();
    EXPECT_TRUE(Cursor::visible());
    EXPECT_EQ(Cursor::lockState(), CursorLockMode::None);
    EXPECT_FALSE(AimDot());
    // Half of 1920 by 1080: on leaving the lock the mouse is put in the middle and not back at the
    // cached (300, 200).
    EXPECT_EQ(Cursor::TakeWarpRequest(), Vector2(960, 540));
    EXPECT_EQ(SystemMousePosition(), Vector2(960, 540));
}

TEST_F(CursorManagerTest, TheHighestActiveLayerWinsAndStatesWaitForTheirLayer) {
    // The call is answered with a warning but not thrown away: the confined state waits until
    // PauseMenu is made active near the end, where the lock mode turns Confined.
    CursorManager::SetCursorState(CursorStateLayer::PauseMenu, MouseCursorState::ConfinedToWindow,
                                  VirtualCursorState::Disabled);
    EXPECT_TRUE(log.Contains(LogType::Warning, "The PauseMenu layer is not active!"));
    CursorManager::SetLayerActive(CursorStateLayer::Task, true);
    CursorManager::SetLayerActive(CursorStateLayer::Popup, true);
    CursorManager::SetCursorState(CursorStateLayer::Popup, MouseCursorState::HiddenAndFree, VirtualCursorState::Disabled);
    Frame();
    EXPECT_EQ(cursor->ActiveLayer(), CursorStateLayer::Popup);
    EXPECT_FALSE(Cursor::visible());

    CursorManager::SetLayerActive(CursorStateLayer::Popup, false);
    Frame();
    EXPECT_EQ(cursor->ActiveLayer(), CursorStateLayer::Task);
    // Popup was set to HiddenAndFree above; closing a layer puts its state back, so the next
    // opening doesn't inherit an old one.
    EXPECT_EQ(cursor->LayerState(CursorStateLayer::Popup).realCursor, MouseCursorState::Regular); // reset
    EXPECT_TRUE(Cursor::visible());
    // True with keyboard and mouse in use, so it doesn't mean that the virtual mouse is enabled;
    // the next test finds it disabled in this same layer.
    EXPECT_TRUE(cursor->IsVirtualCursorVisible());

    CursorManager::SetLayerActive(CursorStateLayer::PauseMenu, true);
    Frame();
    EXPECT_EQ(Cursor::lockState(), CursorLockMode::Confined);

    CursorManager::SetLayerActive(CursorStateLayer::Base, false);
    EXPECT_TRUE(log.Contains(LogType::Error, "Base layer cannot be enabled or disabled! It's always active."));
    // The cast makes a value outside the enumeration; it is refused with an exception, whereas the
    // attempt on the Base layer above just logs an error.
    EXPECT_THROW(CursorManager::ResetCursorState(static_cast<CursorStateLayer>(6)), ArgumentOutOfRangeException);
}

TEST_F(CursorManagerTest, TheGamepadDrivesTheVirtualMouse) {
    CursorManager::SetLayerActive(CursorStateLayer::Task, true); // Regular, Visible
    Frame();
    Mouse* virtualMouse = cursor->VirtualMouse();
    EXPECT_FALSE(virtualMouse->enabled());
    SwitchTo(Kind::Gamepad);
    EXPECT_TRUE(virtualMouse->enabled());
    EXPECT_TRUE(VirtualGraphic());
    EXPECT_FALSE(Cursor::visible());
    // The layer hasn't changed, only the device: the OS cursor is hidden and confined while the
    // virtual one stands in for it.
    EXPECT_EQ(Cursor::lockState(), CursorLockMode::Confined);
    EXPECT_EQ(CursorManager::VirtualCursorPosition(), Vector2(300, 200)); // where the mouse was
    EXPECT_EQ(cursor->virtualCursorTransform->anchoredPosition(), Vector2(300, 200));
    EXPECT_GE(manager->postGamepadSwitchCooldownFrames(), 2);
    EXPECT_EQ(manager->deviceUpdateLockCount(), 0);
    EXPECT_FLOAT_EQ(manager->actualDetectionCooldown(), 1.0f);
    EXPECT_TRUE(CursorManager::IsUsingVirtualCursor());

    // Full deflection: 400 px a second; the first step of a movement moves nothing.
    input.QueueDeltaStateEvent(gamepad->leftStick(), Vector2(1, 0));
    Frame(0.1f);
    EXPECT_EQ(CursorManager::VirtualCursorPosition(), Vector2(300, 200));
    Frames(3, 0.1f);
    // Three frames of 0.1 s at 400 px a second are 120 px: 300 + 120 = 420, with some room for
    // rounding.
    EXPECT_NEAR(CursorManager::VirtualCursorPosition().x, 420, 0.5f);
    // 50 more frames would be 2000 px and end near 2420, so the edge at 1920 is reached with
    // plenty to spare.
    Frames(50, 0.1f);
    EXPECT_EQ(CursorManager::VirtualCursorPosition().x, 1920); // clamped to the canvas
    input.QueueDeltaStateEvent(gamepad->leftStick(), Vector2(0, 0));
    Frame(0.1f);

    // The virtual cursor click presses the virtual left button.
    gamepad->QueueButtonEvent(GamepadButton::West, true);
    Frame();
    EXPECT_TRUE(virtualMouse->leftButton().IsPressed());
    gamepad->QueueButtonEvent(GamepadButton::West, false);
    Frame();
    EXPECT_FALSE(virtualMouse->leftButton().IsPressed());

    // Back to the mouse: the OS cursor goes where the virtual one was.
    Cursor::TakeWarpRequest();
    // 1.5 s, to let the 1 s detection cooldown run out before the mouse event that has to switch
    // the device.
    Frames(30, 0.05f);
    mouse->QueueButtonEvent(MouseButton::Right, true);
    Frame();
    ASSERT_EQ(InputManager::CurrentActualDeviceType(), Kind::KeyboardAndMouse);
    // x is where the clamp stopped it and y is still 200, as the stick was pushed along x alone.
    EXPECT_EQ(Cursor::TakeWarpRequest(), Vector2(1920, 200));
    EXPECT_FALSE(virtualMouse->enabled());
    EXPECT_TRUE(log.Contains(LogType::Log, "CursorManager: Reset and disabled virtual mouse"));
    EXPECT_TRUE(Cursor::visible());
}

TEST_F(CursorManagerTest, AVirtualButtonDoesNothingWhileTheVirtualCursorIsDisabled) {
    CursorManager::SetLayerActive(CursorStateLayer::Game, true); // virtual Disabled
    SwitchTo(Kind::Gamepad);
    EXPECT_FALSE(cursor->VirtualMouse()->enabled());
    EXPECT_TRUE(AimDot());
    EXPECT_EQ(Cursor::lockState(), CursorLockMode::Locked);
    EXPECT_EQ(CursorManager::VirtualCursorPosition(), Vector2(960, 540)); // a locked state centres it
    gamepad->QueueButtonEvent(GamepadButton::West, true);
    Frame();
    EXPECT_FALSE(cursor->VirtualMouse()->ReadState().IsButtonPressed(MouseButton::Left));
}

TEST_F(CursorManagerTest, OnATouchscreenTheCursorIsHiddenAndNothingWarps) {
    CursorManager::SetLayerActive(CursorStateLayer::Task, true);
    SwitchTo(Kind::Gamepad);
    gamepad->QueueButtonEvent(GamepadButton::West, true);
    Frame();
    ASSERT_TRUE(cursor->VirtualMouse()->leftButton().IsPressed());
    // Empties the slot, so that the last check of the test sees just what the switch to touch asks
    // for.
    Cursor::TakeWarpRequest();
    SwitchTo(Kind::Touchscreen);
    EXPECT_FALSE(Cursor::visible());
    EXPECT_EQ(Cursor::lockState(), CursorLockMode::Confined);
    EXPECT_FALSE(cursor->VirtualMouse()->enabled());
    // West is still held down, so the release is the work of leaving the gamepad; the virtual
    // button would otherwise stay stuck.
    EXPECT_FALSE(cursor->VirtualMouse()->ReadState().IsButtonPressed(MouseButton::Left));
    EXPECT_FALSE(VirtualGraphic());
    EXPECT_FALSE(Cursor::pendingWarp().has_value());
}

TEST_F(CursorManagerTest, MiceComingAndGoing) {
    input.RemoveDevice(*mouse);
    // No frame is run here: the manager lets go of the mouse during the removal, and takes the
    // second one as soon as it is added.
    EXPECT_EQ(cursor->SystemMouse(), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Log, "CursorManager: system mouse disconnected"));
    auto second = Add<Mouse>("Second Mouse");
    EXPECT_EQ(cursor->SystemMouse(), second.get());
    EXPECT_TRUE(log.Contains(LogType::Log, "CursorManager: new system mouse connected"));
    Object::Destroy(cursor->gameObject());
    Frame();
    EXPECT_EQ(input.GetDevice("VirtualMouse"), nullptr); // removed with the manager
    // Without a manager the static calls log an error or give an empty answer, false or no value,
    // and don't throw.
    CursorManager::SetLayerActive(CursorStateLayer::Game, true);
    EXPECT_TRUE(log.Contains(LogType::Error, "CursorManager isn't instantiated!"));
    EXPECT_FALSE(CursorManager::IsUsingVirtualCursor());
    EXPECT_FALSE(CursorManager::PixelRect().has_value());
}

} // namespace
