#pragma once
// A player's devices made of SDL events: keys, the mouse (moved as a locked pointer moves,
// by relative motion), its buttons and wheel, and a gamepad through SDL's virtual joystick,
// which SDL reports like a plugged-in controller. Every event goes the way a device's would:
// onto SDL's queue for the window to drain, or (for a peer without a window of its own)
// straight into that peer's SDL event translator.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace window_test {

class SdlInput {
public:
    // `frames(n)` lets n frames pass; `windowId` stamps the keyboard and mouse events.
    SdlInput(Uint32 windowId, std::function<void(int)> frames) : window_(windowId), frames_(std::move(frames)) {}
    // Events for a peer without a window go to `deliver` (its translator) instead.
    SdlInput(std::function<void(const SDL_Event&)> deliver, std::function<void(int)> frames)
        : frames_(std::move(frames)), deliver_(std::move(deliver)) {}
    ~SdlInput() {
        if (pad_) SDL_JoystickClose(pad_);
        if (padIndex_ >= 0) SDL_JoystickDetachVirtual(padIndex_);
    }
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    void Frames(int n) { frames_(n); }
    // Told of every event the devices make, the gamepad's included.
    void OnEvent(std::function<void()> seen) { seen_ = std::move(seen); }

    void Key(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = window_;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        Push(e);
    }
    // Down for `frames`, then up, with two frames after the release.
    void Tap(SDL_Scancode code, int frames = 3) {
        Key(code, true);
        Frames(frames);
        Key(code, false);
        Frames(2);
    }

    // Relative motion of a locked pointer, in window points.
    void MouseMove(int dx, int dy) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window_;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        x_ += dx;
        y_ += dy;
        e.motion.x = x_;
        e.motion.y = y_;
        Push(e);
    }
    // The pointer to a place in the window (an unlocked cursor), in window points.
    void MouseTo(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window_;
        e.motion.xrel = x - x_;
        e.motion.yrel = y - y_;
        e.motion.x = x_ = x;
        e.motion.y = y_ = y;
        Push(e);
    }
    void MouseButton(Uint8 button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = window_;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x_;
        e.button.y = y_;
        Push(e);
    }
    void Click(Uint8 button = SDL_BUTTON_LEFT, int frames = 3) {
        MouseButton(button, true);
        Frames(frames);
        MouseButton(button, false);
        Frames(2);
    }
    void Wheel(float dy) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = window_;
        e.wheel.y = int(dy);
        e.wheel.preciseY = dy;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        Push(e);
    }

    // A virtual gamepad, attached once; false (with SDL's error) where SDL cannot make one.
    // Only the window's own queue sees it.
    bool AttachPad() {
        if (pad_) return true;
        padIndex_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
        if (padIndex_ < 0) return false;
        // Held open here so that its state can be set; the window opens it as a controller.
        pad_ = SDL_JoystickOpen(padIndex_);
        if (!pad_) return false;
        Frames(5);
        return true;
    }
    void PadButton(SDL_GameControllerButton button, bool down) {
        ASSERT_NE(pad_, nullptr) << "no virtual gamepad";
        Seen();
        ASSERT_EQ(SDL_JoystickSetVirtualButton(pad_, button, down ? 1 : 0), 0) << SDL_GetError();
    }
    void PadTap(SDL_GameControllerButton button, int frames = 3) {
        PadButton(button, true);
        Frames(frames);
        PadButton(button, false);
        Frames(2);
    }
    // -1..1; a stick's y is positive downwards, as SDL reports it.
    void PadAxis(SDL_GameControllerAxis axis, float value) {
        ASSERT_NE(pad_, nullptr) << "no virtual gamepad";
        const float v = value < -1 ? -1 : value > 1 ? 1 : value;
        Seen();
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad_, axis, Sint16(v * 32767)), 0) << SDL_GetError();
    }

    // The left stick pushed fully towards `angle` (radians, counter-clockwise from the right;
    // SDL's stick y grows downwards), and let go.
    void PadStickAt(float angle) {
        PadAxis(SDL_CONTROLLER_AXIS_LEFTX, std::cos(angle));
        PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -std::sin(angle));
    }
    void PadStickRest() {
        PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
        PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    }

private:
    void Seen() {
        if (seen_) seen_();
    }
    void Push(SDL_Event e) {
        Seen();
        e.common.timestamp = SDL_GetTicks();
        if (deliver_) {
            deliver_(e);
            return;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    Uint32 window_ = 0;
    std::function<void(int)> frames_;
    std::function<void(const SDL_Event&)> deliver_;
    std::function<void()> seen_;
    int x_ = 0, y_ = 0;
    int padIndex_ = -1;
    SDL_Joystick* pad_ = nullptr;
};

} // namespace window_test
