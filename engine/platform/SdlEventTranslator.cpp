/*
 * Turns SDL events into calls on an input sink, and into notices for what the window's owner must
 * handle itself, such as quitting, resizing or opening a controller. It keeps the list of devices
 * and maps SDL's instance, touch and finger ids to its own. A controller's input is ignored until
 * the owner has answered the attach notice with AddGamepad or AddJoystick, and positions depend on
 * the sizes last given to SetSurfaceSize. Devices are tracked even with no sink, so that one set
 * later still learns of them.
 */
#include "engine/platform/SdlEventTranslator.h"

#include <algorithm>

namespace engine::platform {

namespace {

// Sint16 reaches one step further down than up: -32768 / 32767 is slightly below -1, so the clamp
// is needed to keep the range at -1 to 1.
float StickValue(Sint16 raw) { return std::clamp(float(raw) / 32767.0f, -1.0f, 1.0f); }

// SDL names the face buttons by label and the result names them by position, so A becomes South.
// An empty result makes Translate drop the event.
std::optional<GamepadButton> ToGamepadButton(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return GamepadButton::South;
    case SDL_CONTROLLER_BUTTON_B: return GamepadButton::East;
    case SDL_CONTROLLER_BUTTON_X: return GamepadButton::West;
    case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::North;
    case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Select;
    case SDL_CONTROLLER_BUTTON_GUIDE: return GamepadButton::Home;
    case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadButton::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::DpadRight;
    case SDL_CONTROLLER_BUTTON_TOUCHPAD: return GamepadButton::Touchpad;
    default: return std::nullopt; // paddles and the share button have no control
    }
}

std::optional<MouseButton> ToMouseButton(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    case SDL_BUTTON_X1: return MouseButton::Back;
    case SDL_BUTTON_X2: return MouseButton::Forward;
    default: return std::nullopt;
    }
}

// Builds a direction with y up from the hat's bits. A diagonal sets two bits and is not
// normalized: right and up give (1, 1). A centred hat has no bits and gives (0, 0), which is how a
// release shows.
Vector2 HatDirection(Uint8 hat) {
    Vector2 d(0, 0);
    if (hat & SDL_HAT_RIGHT) d.x += 1;
    if (hat & SDL_HAT_LEFT) d.x -= 1;
    if (hat & SDL_HAT_UP) d.y += 1;
    if (hat & SDL_HAT_DOWN) d.y -= 1;
    return d;
}

} // namespace

GamepadStyle GamepadStyleOf(SDL_GameControllerType type) {
    switch (type) {
    case SDL_CONTROLLER_TYPE_XBOX360:
    case SDL_CONTROLLER_TYPE_XBOXONE: return GamepadStyle::Xbox;
    case SDL_CONTROLLER_TYPE_PS3:
    case SDL_CONTROLLER_TYPE_PS4:
    case SDL_CONTROLLER_TYPE_PS5: return GamepadStyle::PlayStation;
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR: return GamepadStyle::Nintendo;
    default: return GamepadStyle::Generic;
    }
}

// Scancodes stand for physical key positions, so the name follows the place of the key and not the
// character the user's layout types there. The views point at string literals and stay valid for
// the whole run. An empty view means the key has no control, and Key then drops the event.
std::string_view KeyControlNameForScancode(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        static constexpr std::string_view letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i",
                                                       "j", "k", "l", "m", "n", "o", "p", "q", "r",
                                                       "s", "t", "u", "v", "w", "x", "y", "z"};
        return letters[scancode - SDL_SCANCODE_A];
    }
    // SDL orders the digit row 1 to 9 and then 0, as on the keyboard, so the table must end with
    // digit0: SDL_SCANCODE_0 - SDL_SCANCODE_1 is 9, its last index.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
        static constexpr std::string_view digits[] = {"digit1", "digit2", "digit3", "digit4", "digit5",
                                                      "digit6", "digit7", "digit8", "digit9", "digit0"};
        return digits[scancode - SDL_SCANCODE_1];
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        static constexpr std::string_view functions[] = {"f1", "f2", "f3", "f4",  "f5",  "f6",
                                                         "f7", "f8", "f9", "f10", "f11", "f12"};
        return functions[scancode - SDL_SCANCODE_F1];
    }
    // The keypad has the same order, with 0 after 9.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0) {
        static constexpr std::string_view numpad[] = {"numpad1", "numpad2", "numpad3", "numpad4", "numpad5",
                                                      "numpad6", "numpad7", "numpad8", "numpad9", "numpad0"};
        return numpad[scancode - SDL_SCANCODE_KP_1];
    }
    switch (scancode) {
    case SDL_SCANCODE_SPACE: return "space";
    case SDL_SCANCODE_RETURN: return "enter";
    case SDL_SCANCODE_TAB: return "tab";
    case SDL_SCANCODE_GRAVE: return "backquote";
    case SDL_SCANCODE_APOSTROPHE: return "quote";
    case SDL_SCANCODE_SEMICOLON: return "semicolon";
    case SDL_SCANCODE_COMMA: return "comma";
    case SDL_SCANCODE_PERIOD: return "period";
    case SDL_SCANCODE_SLASH: return "slash";
    case SDL_SCANCODE_BACKSLASH: return "backslash";
    // The extra key of ISO keyboards shares its name with the usual backslash key, so the sink
    // cannot tell the two apart.
    case SDL_SCANCODE_NONUSBACKSLASH: return "backslash";
    case SDL_SCANCODE_LEFTBRACKET: return "leftBracket";
    case SDL_SCANCODE_RIGHTBRACKET: return "rightBracket";
    case SDL_SCANCODE_MINUS: return "minus";
    case SDL_SCANCODE_EQUALS: return "equals";
    case SDL_SCANCODE_LSHIFT: return "leftShift";
    case SDL_SCANCODE_RSHIFT: return "rightShift";
    case SDL_SCANCODE_LALT: return "leftAlt";
    case SDL_SCANCODE_RALT: return "rightAlt";
    case SDL_SCANCODE_LCTRL: return "leftCtrl";
    case SDL_SCANCODE_RCTRL: return "rightCtrl";
    case SDL_SCANCODE_LGUI: return "leftMeta";
    case SDL_SCANCODE_RGUI: return "rightMeta";
    case SDL_SCANCODE_APPLICATION: return "contextMenu";
    case SDL_SCANCODE_ESCAPE: return "escape";
    case SDL_SCANCODE_LEFT: return "leftArrow";
    case SDL_SCANCODE_RIGHT: return "rightArrow";
    case SDL_SCANCODE_UP: return "upArrow";
    case SDL_SCANCODE_DOWN: return "downArrow";
    case SDL_SCANCODE_BACKSPACE: return "backspace";
    case SDL_SCANCODE_PAGEDOWN: return "pageDown";
    case SDL_SCANCODE_PAGEUP: return "pageUp";
    case SDL_SCANCODE_HOME: return "home";
    case SDL_SCANCODE_END: return "end";
    case SDL_SCANCODE_INSERT: return "insert";
    case SDL_SCANCODE_DELETE: return "delete";
    case SDL_SCANCODE_CAPSLOCK: return "capsLock";
    case SDL_SCANCODE_NUMLOCKCLEAR: return "numLock";
    case SDL_SCANCODE_PRINTSCREEN: return "printScreen";
    case SDL_SCANCODE_SCROLLLOCK: return "scrollLock";
    case SDL_SCANCODE_PAUSE: return "pause";
    case SDL_SCANCODE_KP_ENTER: return "numpadEnter";
    case SDL_SCANCODE_KP_DIVIDE: return "numpadDivide";
    case SDL_SCANCODE_KP_MULTIPLY: return "numpadMultiply";
    case SDL_SCANCODE_KP_PLUS: return "numpadPlus";
    case SDL_SCANCODE_KP_MINUS: return "numpadMinus";
    case SDL_SCANCODE_KP_PERIOD: return "numpadPeriod";
    case SDL_SCANCODE_KP_EQUALS: return "numpadEquals";
    default: return {};
    }
}

// Mouse events come in window units while the sink gets pixels, and the two differ on high-density
// displays: a window of 800 x 600 with 1600 x 1200 pixels gives a scale of 2. A window size of
// zero or less falls back to 1 instead of dividing by it. Call it again after each size change,
// since the Resized notice does not update the scales.
void SdlEventTranslator::SetSurfaceSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
    pixelWidth_ = std::max(pixelWidth, 0);
    pixelHeight_ = std::max(pixelHeight, 0);
    scaleX_ = windowWidth > 0 ? float(pixelWidth_) / float(windowWidth) : 1.0f;
    scaleY_ = windowHeight > 0 ? float(pixelHeight_) / float(windowHeight) : 1.0f;
}

// SDL measures y down from the top and the sink's y runs up from the bottom. With 1200 pixels of
// height and a scale of 2, a window y of 100 becomes 1200 - 200 = 1000.
Vector2 SdlEventTranslator::ToScreen(float x, float y) const {
    return Vector2(x * scaleX_, float(pixelHeight_) - y * scaleY_);
}

// The inverse of ToScreen: with the same sizes, 1000 goes back to (1200 - 1000) / 2 = 100.
Vector2 SdlEventTranslator::FromScreen(Vector2 position) const {
    return Vector2(position.x / scaleX_, (float(pixelHeight_) - position.y) / scaleY_);
}

// Replays the known devices, so a sink set late starts with the full list under the ids already in
// use. The previous sink gets no removal calls, and null just stops the reports.
void SdlEventTranslator::SetSink(IInputSink* sink, double time) {
    sink_ = sink;
    if (sink_)
        for (const auto& device : devices_) sink_->OnDeviceAdded(device, time);
}

// Keyboard and mouse have fixed ids, because their events are sent without a lookup. Other devices
// take the next number, and RemoveAll does not reset that counter, so a device plugged in again
// gets a new id.
int SdlEventTranslator::Add(DeviceKind kind, const std::string& product, GamepadStyle style, double time) {
    int id = kind == DeviceKind::Keyboard ? kKeyboardId : kind == DeviceKind::Mouse ? kMouseId : nextId_++;
    devices_.push_back({id, kind, product, style});
    if (sink_) sink_->OnDeviceAdded(devices_.back(), time);
    return id;
}

void SdlEventTranslator::Remove(int id, double time) {
    std::erase_if(devices_, [id](const DeviceInfo& d) { return d.id == id; });
    if (sink_) sink_->OnDeviceRemoved(id, time);
}

// Repeated calls do nothing until RemoveAll clears the flag; after that the pair can be added
// again under the same ids.
void SdlEventTranslator::AddKeyboardAndMouse(double time) {
    if (keyboardAndMouse_) return;
    keyboardAndMouse_ = true;
    Add(DeviceKind::Keyboard, "Keyboard", GamepadStyle::Generic, time);
    Add(DeviceKind::Mouse, "Mouse", GamepadStyle::Generic, time);
}

int SdlEventTranslator::AddGamepad(SDL_JoystickID instance, const std::string& product, GamepadStyle style,
                                   double time) {
    // Adding an instance twice returns the id it already has; the new product and style are
    // ignored and the sink is not told again.
    if (auto it = gamepads_.find(instance); it != gamepads_.end()) return it->second;
    return gamepads_[instance] = Add(DeviceKind::Gamepad, product, style, time);
}

int SdlEventTranslator::AddJoystick(SDL_JoystickID instance, const std::string& product, double time) {
    if (auto it = joysticks_.find(instance); it != joysticks_.end()) return it->second;
    return joysticks_[instance] = Add(DeviceKind::Joystick, product, GamepadStyle::Generic, time);
}

// Looks in both maps, so the caller need not know which kind the instance was. Returns false, and
// tells the sink nothing, when neither holds it.
bool SdlEventTranslator::RemoveController(SDL_JoystickID instance, double time) {
    for (auto* devices : {&gamepads_, &joysticks_}) {
        auto it = devices->find(instance);
        if (it == devices->end()) continue;
        // The id is copied first, because erasing the entry invalidates the iterator.
        int id = it->second;
        devices->erase(it);
        Remove(id, time);
        return true;
    }
    return false;
}

void SdlEventTranslator::RemoveAll(double time) {
    // The list is moved out and all the maps are emptied before the sink is called, so a callback
    // that comes back into the translator finds no devices left. The clear is needed because a
    // moved-from vector has no guaranteed content.
    auto devices = std::move(devices_);
    devices_.clear();
    keyboardAndMouse_ = false;
    gamepads_.clear();
    joysticks_.clear();
    touchscreens_.clear();
    touches_.clear();
    if (sink_)
        for (const auto& device : devices) sink_->OnDeviceRemoved(device.id, time);
}

bool SdlEventTranslator::IsGamepad(SDL_JoystickID instance) const { return gamepads_.count(instance) > 0; }
bool SdlEventTranslator::IsJoystick(SDL_JoystickID instance) const { return joysticks_.count(instance) > 0; }

void SdlEventTranslator::Key(const SDL_KeyboardEvent& key, double time) {
    // A held key thus gives one press and one release. Repeated characters still arrive as text
    // events.
    if (key.repeat || !sink_) return;
    std::string_view name = KeyControlNameForScancode(key.keysym.scancode);
    if (!name.empty()) sink_->OnKey(kKeyboardId, name, key.state == SDL_PRESSED, time);
}

void SdlEventTranslator::Touch(const SDL_TouchFingerEvent& finger, double time) {
    // Touches SDL makes up from the mouse would count the mouse twice.
    if (finger.touchId == SDL_MOUSE_TOUCHID) return;
    int device;
    if (auto it = touchscreens_.find(finger.touchId); it != touchscreens_.end()) {
        device = it->second;
    } else {
        // The device is made by the first finger event of a touchscreen, whatever its type, so
        // even a motion that is dropped below announces the screen.
        device = touchscreens_[finger.touchId] = Add(DeviceKind::Touchscreen, "Touchscreen", GamepadStyle::Generic, time);
    }
    // Finger ids are told apart per touch device, so the key needs both parts.
    const auto key = std::make_pair(finger.touchId, finger.fingerId);
    TouchPhase phase;
    int touchId;
    if (finger.type == SDL_FINGERDOWN) {
        phase = TouchPhase::Began;
        // Each contact gets a fresh id, even if SDL uses a finger id again, so two taps of one
        // finger are two touches to the sink.
        touchId = nextTouchId_++;
        touches_[key] = touchId;
    } else {
        auto it = touches_.find(key);
        if (it == touches_.end()) return; // began before the window saw it
        touchId = it->second;
        phase = finger.type == SDL_FINGERMOTION ? TouchPhase::Moved : TouchPhase::Ended;
        // Forgets the finger once it lifts; touchId was copied above and still serves the last
        // report.
        if (finger.type == SDL_FINGERUP) touches_.erase(it);
    }
    // SDL gives finger positions as fractions of the window, so they are multiplied by the pixel
    // size and not by the window scale. With a height of 1200, a y of 0.25 from the top becomes
    // 0.75 * 1200 = 900 from the bottom.
    Vector2 position(finger.x * float(pixelWidth_), (1.0f - finger.y) * float(pixelHeight_));
    if (sink_) sink_->OnTouch(device, touchId, phase, position, std::clamp(finger.pressure, 0.0f, 1.0f), time);
}

// Input goes straight to the sink and leaves the notice at its defaults. Window and attachment
// events take the other way: they fill the notice and do not touch the sink, so the caller must
// act on the result of every call.
WindowNotice SdlEventTranslator::Translate(const SDL_Event& event, double time) {
    WindowNotice notice;
    using Kind = WindowNotice::Kind;
    switch (event.type) {
    case SDL_QUIT:
        notice.kind = Kind::QuitRequested;
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        // SDL also sends SDL_QUIT once the last window closes, so one click on the close button
        // can lead to two quit notices.
        case SDL_WINDOWEVENT_CLOSE: notice.kind = Kind::QuitRequested; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: notice.kind = Kind::FocusGained; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: notice.kind = Kind::FocusLost; break;
        case SDL_WINDOWEVENT_MINIMIZED: notice.kind = Kind::Minimized; break;
        case SDL_WINDOWEVENT_RESTORED: notice.kind = Kind::Restored; break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: notice.kind = Kind::DisplayChanged; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            notice.kind = Kind::Resized;
            // These are window units, not pixels; the caller has to find the pixel size itself
            // before it calls SetSurfaceSize.
            notice.width = event.window.data1;
            notice.height = event.window.data2;
            break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        Key(event.key, time);
        break;
    case SDL_TEXTINPUT:
        if (sink_ && event.text.text[0]) sink_->OnText(kKeyboardId, event.text.text, time);
        break;
    case SDL_MOUSEMOTION:
        // Mouse events that SDL makes from touches are skipped, since Touch already reports the
        // finger. The movement is scaled and its y negated, but unlike a position it has no height
        // added: 5 units down at a scale of 2 is -10.
        if (sink_ && event.motion.which != SDL_TOUCH_MOUSEID)
            sink_->OnMouseMove(kMouseId, ToScreen(float(event.motion.x), float(event.motion.y)),
                               Vector2(float(event.motion.xrel) * scaleX_, -float(event.motion.yrel) * scaleY_), time);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (sink_ && event.button.which != SDL_TOUCH_MOUSEID)
            if (auto button = ToMouseButton(event.button.button))
                sink_->OnMouseButton(kMouseId, *button, event.button.state == SDL_PRESSED, time);
        break;
    case SDL_MOUSEWHEEL:
        // The precise values keep the fractions of smooth scrolling. SDL's wheel y is already
        // positive upwards, so no sign changes.
        if (sink_ && event.wheel.which != SDL_TOUCH_MOUSEID)
            sink_->OnScroll(kMouseId, Vector2(event.wheel.preciseX, event.wheel.preciseY), time);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        notice.kind = Kind::GamepadAttached;
        // On arrival SDL gives a device index, which is only good for opening the device. Later
        // events carry the instance id, which is why the notice has a field for each.
        notice.index = event.cdevice.which;
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        // Only a pad that was added gives a notice. The entry stays until the caller passes the
        // instance to RemoveController.
        if (IsGamepad(event.cdevice.which)) {
            notice.kind = Kind::ControllerDetached;
            notice.instance = event.cdevice.which;
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (auto it = gamepads_.find(event.cbutton.which); sink_ && it != gamepads_.end())
            if (auto button = ToGamepadButton(event.cbutton.button))
                sink_->OnGamepadButton(it->second, *button, event.cbutton.state == SDL_PRESSED, time);
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (auto it = gamepads_.find(event.caxis.which); sink_ && it != gamepads_.end()) {
            // SDL's stick y is positive downwards, so both y axes are negated below: a stick
            // pushed fully up reads -32768, becomes -1 and is sent as 1. Triggers rest at 0 and
            // have no negative side, so they are held at 0 or above.
            float v = StickValue(event.caxis.value);
            switch (event.caxis.axis) {
            case SDL_CONTROLLER_AXIS_LEFTX: sink_->OnGamepadAxis(it->second, GamepadAxis::LeftStickX, v, time); break;
            case SDL_CONTROLLER_AXIS_LEFTY: sink_->OnGamepadAxis(it->second, GamepadAxis::LeftStickY, -v, time); break;
            case SDL_CONTROLLER_AXIS_RIGHTX: sink_->OnGamepadAxis(it->second, GamepadAxis::RightStickX, v, time); break;
            case SDL_CONTROLLER_AXIS_RIGHTY: sink_->OnGamepadAxis(it->second, GamepadAxis::RightStickY, -v, time); break;
            case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                sink_->OnGamepadAxis(it->second, GamepadAxis::LeftTrigger, std::max(v, 0.0f), time);
                break;
            case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                sink_->OnGamepadAxis(it->second, GamepadAxis::RightTrigger, std::max(v, 0.0f), time);
                break;
            default: break;
            }
        }
        break;
    case SDL_JOYDEVICEADDED:
        // Gamepads also arrive as joysticks; the caller opens only the others.
        notice.kind = Kind::JoystickAttached;
        notice.index = event.jdevice.which;
        break;
    case SDL_JOYDEVICEREMOVED:
        // SDL reports the loss of a gamepad as a joystick removal too. This check ignores that
        // one, so each loss gives a single notice.
        if (IsJoystick(event.jdevice.which)) {
            notice.kind = Kind::ControllerDetached;
            notice.instance = event.jdevice.which;
        }
        break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        if (auto it = joysticks_.find(event.jbutton.which); sink_ && it != joysticks_.end())
            sink_->OnJoystickButton(it->second, event.jbutton.button, event.jbutton.state == SDL_PRESSED, time);
        break;
    case SDL_JOYAXISMOTION:
        // The axis keeps SDL's number and sign, unlike a gamepad's, because a plain joystick does
        // not say which of its axes is vertical.
        if (auto it = joysticks_.find(event.jaxis.which); sink_ && it != joysticks_.end())
            sink_->OnJoystickAxis(it->second, event.jaxis.axis, StickValue(event.jaxis.value), time);
        break;
    case SDL_JOYHATMOTION:
        // The hat's direction does have y up, since HatDirection sets the sign from the named
        // bits.
        if (auto it = joysticks_.find(event.jhat.which); sink_ && it != joysticks_.end())
            sink_->OnJoystickHat(it->second, event.jhat.hat, HatDirection(event.jhat.value), time);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        Touch(event.tfinger, time);
        break;
    default:
        break;
    }
    return notice;
}

} // namespace engine::platform
