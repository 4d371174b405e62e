/*
 * Feeds hand-built SDL events to the translator and compares what a RecordingSink wrote. Input
 * events end in sink calls and give a notice of Kind::None; window, quit and controller plug
 * events come back as a notice for the caller to act on and leave the sink untouched. Devices get
 * ids from one running counter, starting with keyboard 1 and mouse 2, so the first device added in
 * a test is 3. Positions are converted from SDL's top-left points to pixels from the bottom left,
 * which depends on the surface size set beforehand.
 */
#include "engine/platform/SdlEventTranslator.h"

#include "tests/engine/platform/RecordingSink.h"

#include <gtest/gtest.h>

namespace {

using namespace engine::platform;
using platform_testing::RecordingSink;
using Kind = WindowNotice::Kind;

// A nonzero repeat marks a key-down that SDL generated because the key is being held.
SDL_Event KeyEvent(Uint32 type, SDL_Scancode code, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = code;
    return e;
}

// SDL counts y downwards from the top, in points. A which of SDL_TOUCH_MOUSEID marks motion that
// SDL derived from a touch.
SDL_Event Motion(Sint32 x, Sint32 y, Sint32 dx, Sint32 dy, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}

SDL_Event MouseButtonEvent(Uint8 button, bool down, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event WindowEvent(Uint8 what, Sint32 a = 0, Sint32 b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
}

// Here which is the joystick instance id, not the device index that an added event carries.
SDL_Event PadButton(SDL_JoystickID which, SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = which;
    e.cbutton.button = Uint8(button);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// SDL's axis range is -32768 to 32767, with positive stick y pointing down.
SDL_Event PadAxis(SDL_JoystickID which, SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = which;
    e.caxis.axis = Uint8(axis);
    e.caxis.value = value;
    return e;
}

// Finger positions are fractions of the surface from its top left, so 0.25 means a quarter of the
// width or height.
SDL_Event Finger(Uint32 type, SDL_TouchID touch, SDL_FingerID finger, float x, float y, float pressure = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = pressure;
    return e;
}

// A 640 x 360 point window on a display with two pixels per point.
class TranslatorTest : public ::testing::Test {
protected:
    // Window size in points, then drawable size in pixels, giving the factor 2 used below. The two
    // device lines are cleared so that tests start with an empty sink.
    TranslatorTest() {
        translator.SetSurfaceSize(640, 360, 1280, 720);
        translator.AddKeyboardAndMouse(0);
        sink.lines.clear();
    }
    // Expects every event to be plain input, needing nothing from the caller, and returns the text
    // for the whole batch.
    std::string Feed(std::initializer_list<SDL_Event> events) {
        for (const auto& e : events) EXPECT_EQ(translator.Translate(e, 1.0).kind, Kind::None);
        return sink.Take();
    }

    // Declared before the translator, which is given its address and so is destroyed first.
    RecordingSink sink;
    SdlEventTranslator translator{&sink};
};

TEST_F(TranslatorTest, KeysByPositionWithoutRepeats) {
    // The repeated W leaves no line and AUDIOPLAY has no key control, so three of the five events
    // remain.
    EXPECT_EQ(Feed({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_W), KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_W, 1),
                    KeyEvent(SDL_KEYUP, SDL_SCANCODE_W), KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER),
                    KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_AUDIOPLAY)}),
              "key 1 w down; key 1 w up; key 1 numpadEnter down");

    const std::pair<SDL_Scancode, const char*> names[] = {
        {SDL_SCANCODE_A, "a"},           {SDL_SCANCODE_Z, "z"},
        {SDL_SCANCODE_1, "digit1"},      {SDL_SCANCODE_0, "digit0"},
        {SDL_SCANCODE_F12, "f12"},       {SDL_SCANCODE_KP_0, "numpad0"},
        {SDL_SCANCODE_ESCAPE, "escape"}, {SDL_SCANCODE_GRAVE, "backquote"},
        {SDL_SCANCODE_LGUI, "leftMeta"}, {SDL_SCANCODE_RCTRL, "rightCtrl"},
        {SDL_SCANCODE_UP, "upArrow"},    {SDL_SCANCODE_APPLICATION, "contextMenu"},
        {SDL_SCANCODE_RETURN, "enter"},  {SDL_SCANCODE_NUMLOCKCLEAR, "numLock"},
    };
    // The names are those of the input system's key controls, not SDL's: GRAVE is backquote and
    // LGUI is leftMeta. Lookup goes by scancode, so the keyboard layout plays no part.
    for (auto [code, name] : names) EXPECT_EQ(KeyControlNameForScancode(code), name) << name;
    EXPECT_EQ(GamepadStyleOf(SDL_CONTROLLER_TYPE_PS5), GamepadStyle::PlayStation);
    EXPECT_EQ(GamepadStyleOf(SDL_CONTROLLER_TYPE_XBOX360), GamepadStyle::Xbox);
    EXPECT_EQ(GamepadStyleOf(SDL_CONTROLLER_TYPE_UNKNOWN), GamepadStyle::Generic);

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "\xc3\xa4!");
    EXPECT_EQ(Feed({text}), "text 1 '\xc3\xa4!'");
}

TEST_F(TranslatorTest, MouseInScreenPixelsFromTheBottomLeft) {
    // x is 10 * 2 = 20; y is 720 - 20 * 2 = 680. The movement (3,4) is doubled as well and its y
    // changes sign, giving (6,-8).
    EXPECT_EQ(Feed({Motion(10, 20, 3, 4)}), "move 2 (20,680) d(6,-8)");
    // X1 is Back and X2 is Forward; button 9 has no counterpart and leaves no line.
    EXPECT_EQ(Feed({MouseButtonEvent(SDL_BUTTON_LEFT, true), MouseButtonEvent(SDL_BUTTON_RIGHT, true),
                    MouseButtonEvent(SDL_BUTTON_MIDDLE, false), MouseButtonEvent(SDL_BUTTON_X1, true),
                    MouseButtonEvent(SDL_BUTTON_X2, false), MouseButtonEvent(9, true)}),
              "button 2 Left down; button 2 Right down; button 2 Middle up; button 2 Back down; button 2 Forward up");
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // The precise fields keep fractions of a wheel step, which the integer fields would lose.
    wheel.wheel.preciseX = -0.5f;
    wheel.wheel.preciseY = 2;
    EXPECT_EQ(Feed({wheel}), "scroll 2 (-0.5,2)");
    // What SDL makes up from touches is left out: the touch itself is reported.
    EXPECT_EQ(Feed({Motion(1, 1, 1, 1, SDL_TOUCH_MOUSEID), MouseButtonEvent(SDL_BUTTON_LEFT, true, SDL_TOUCH_MOUSEID)}),
              "");

    const engine::Vector2 screen(123, 456);
    // FromScreen and ToScreen have to undo each other, apart from float rounding.
    const engine::Vector2 back = translator.ToScreen(translator.FromScreen(screen).x, translator.FromScreen(screen).y);
    EXPECT_FLOAT_EQ(back.x, screen.x);
    EXPECT_FLOAT_EQ(back.y, screen.y);
}

TEST_F(TranslatorTest, WindowEventsBecomeNotices) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(translator.Translate(quit, 0).kind, Kind::QuitRequested);
    const std::pair<Uint8, Kind> cases[] = {
        {SDL_WINDOWEVENT_CLOSE, Kind::QuitRequested},    {SDL_WINDOWEVENT_FOCUS_GAINED, Kind::FocusGained},
        {SDL_WINDOWEVENT_FOCUS_LOST, Kind::FocusLost},   {SDL_WINDOWEVENT_MINIMIZED, Kind::Minimized},
        {SDL_WINDOWEVENT_RESTORED, Kind::Restored},      {SDL_WINDOWEVENT_DISPLAY_CHANGED, Kind::DisplayChanged},
        {SDL_WINDOWEVENT_EXPOSED, Kind::None},
    };
    for (auto [event, kind] : cases) EXPECT_EQ(translator.Translate(WindowEvent(event), 0).kind, kind) << int(event);
    // The notice passes the size on as the event gave it: 800 is not doubled to 1600.
    auto resized = translator.Translate(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600), 0);
    EXPECT_EQ(resized.kind, Kind::Resized);
    EXPECT_EQ(resized.width, 800);
    EXPECT_EQ(resized.height, 600);
    EXPECT_EQ(sink.Take(), "");
}

TEST_F(TranslatorTest, GamepadsByInstanceWithStickYUpwards) {
    SDL_Event attached{};
    attached.type = SDL_CONTROLLERDEVICEADDED;
    attached.cdevice.which = 0; // a device index: the caller opens it
    auto notice = translator.Translate(attached, 0);
    EXPECT_EQ(notice.kind, Kind::GamepadAttached);
    EXPECT_EQ(notice.index, 0);
    EXPECT_EQ(sink.Take(), "");

    // 7 is SDL's instance id; 3 is the id the sink sees, next after keyboard and mouse.
    EXPECT_EQ(translator.AddGamepad(7, "Pad", GamepadStyle::PlayStation, 0), 3);
    EXPECT_EQ(translator.AddGamepad(7, "Pad", GamepadStyle::PlayStation, 0), 3); // once
    EXPECT_EQ(sink.Take(), "added 3 Gamepad 'Pad' PlayStation");
    // MISC1 has no line of its own and instance 8 was not added, so the last two events are
    // dropped.
    EXPECT_EQ(Feed({PadButton(7, SDL_CONTROLLER_BUTTON_A, true), PadButton(7, SDL_CONTROLLER_BUTTON_Y, false),
                    PadButton(7, SDL_CONTROLLER_BUTTON_BACK, true), PadButton(7, SDL_CONTROLLER_BUTTON_TOUCHPAD, true),
                    PadButton(7, SDL_CONTROLLER_BUTTON_MISC1, true), PadButton(8, SDL_CONTROLLER_BUTTON_A, true)}),
              "pad 3 South down; pad 3 North up; pad 3 Select down; pad 3 Touchpad down");
    // Stick y is flipped: -32768 becomes 1 and 16384 becomes -0.5. A trigger at rest is still
    // reported, as 0.
    EXPECT_EQ(Feed({PadAxis(7, SDL_CONTROLLER_AXIS_LEFTX, 32767), PadAxis(7, SDL_CONTROLLER_AXIS_LEFTY, -32768),
                    PadAxis(7, SDL_CONTROLLER_AXIS_RIGHTY, 16384), PadAxis(7, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767),
                    PadAxis(7, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0)}),
              "pad 3 LeftStickX 1; pad 3 LeftStickY 1; pad 3 RightStickY -0.5; pad 3 RightTrigger 1; "
              "pad 3 LeftTrigger 0");

    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 7;
    // Translate reports the unplugging but keeps the device; the caller has to follow with
    // RemoveController, which succeeds once.
    notice = translator.Translate(removed, 0);
    EXPECT_EQ(notice.kind, Kind::ControllerDetached);
    EXPECT_EQ(notice.instance, 7);
    EXPECT_TRUE(translator.RemoveController(7, 0));
    EXPECT_FALSE(translator.RemoveController(7, 0));
    EXPECT_EQ(sink.Take(), "removed 3");
    // The id is not reused by the next device.
    EXPECT_EQ(translator.AddGamepad(7, "Pad", GamepadStyle::PlayStation, 0), 4);
}

TEST_F(TranslatorTest, JoysticksThatAreNoGamepads) {
    translator.AddJoystick(2, "Stick", 0);
    SDL_Event hat{};
    hat.type = SDL_JOYHATMOTION;
    hat.jhat.which = 2;
    hat.jhat.hat = 0;
    // SDL packs the hat's directions into bits; left and up together become (-1,1), with up
    // positive.
    hat.jhat.value = SDL_HAT_LEFTUP;
    SDL_Event axis{};
    axis.type = SDL_JOYAXISMOTION;
    axis.jaxis.which = 2;
    axis.jaxis.axis = 1;
    // Joystick axes keep SDL's sign, unlike the gamepad sticks: -32767 becomes -1. The flip
    // happens later, in InputSystemSink.
    axis.jaxis.value = -32767;
    SDL_Event button{};
    button.type = SDL_JOYBUTTONDOWN;
    button.jbutton.which = 2;
    button.jbutton.button = 5;
    button.jbutton.state = SDL_PRESSED;
    SDL_Event other = button;
    other.jbutton.which = 9; // a gamepad's joystick side, or unknown: not reported
    EXPECT_EQ(Feed({hat, axis, button, other}), "added 3 Joystick 'Stick'; joy 3 hat0 (-1,1); joy 3 axis1 -1; "
                                                "joy 3 button5 down");
}

TEST_F(TranslatorTest, TouchesGetTheirOwnIdsAndSurfaces) {
    // The first touch on surface 11 adds the touchscreen as device 3. Fraction (0.25,0.25) becomes
    // (0.25 * 1280, 0.75 * 720) = (320,540). Fingers 0 and 1 get touch ids 1 and 2; after finger 0
    // is lifted, its next contact counts as a new touch, 3. Finger 5 moves without having gone
    // down and is dropped, as is the touch that SDL derives from the mouse.
    EXPECT_EQ(Feed({Finger(SDL_FINGERDOWN, 11, 0, 0.25f, 0.25f, 0.5f), Finger(SDL_FINGERDOWN, 11, 1, 0.5f, 0.5f),
                    Finger(SDL_FINGERMOTION, 11, 0, 0.5f, 0.75f), Finger(SDL_FINGERUP, 11, 0, 0.5f, 0.75f),
                    Finger(SDL_FINGERDOWN, 11, 0, 1, 1), Finger(SDL_FINGERMOTION, 11, 5, 0, 0),
                    Finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0, 0)}),
              "added 3 Touchscreen 'Touchscreen'; touch 3 #1 Began (320,540) p0.5; touch 3 #2 Began (640,360) p1; "
              "touch 3 #1 Moved (640,180) p1; touch 3 #1 Ended (640,180) p1; touch 3 #3 Began (1280,0) p1");
}

TEST_F(TranslatorTest, NewSinkLearnsKnownDevicesAndAllGoAtClose) {
    translator.AddGamepad(4, "Pad", GamepadStyle::Xbox, 0);
    RecordingSink late;
    // Switching sinks replays the known devices in the order of their ids, so a sink connected
    // late still hears of them before their input.
    translator.SetSink(&late);
    EXPECT_EQ(late.Take(), "added 1 Keyboard 'Keyboard'; added 2 Mouse 'Mouse'; added 3 Gamepad 'Pad' Xbox");
    // Besides reporting the removals, this forgets the SDL instances, so IsGamepad no longer knows
    // 4.
    translator.RemoveAll(2.0);
    EXPECT_EQ(late.Take(), "removed 1; removed 2; removed 3");
    EXPECT_FALSE(translator.IsGamepad(4));

    // Without a sink events are still accepted and simply lead nowhere.
    translator.SetSink(nullptr);
    EXPECT_EQ(translator.Translate(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A), 0).kind, Kind::None);
}

} // namespace
