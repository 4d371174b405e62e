#pragma once
// Pointing devices: mouse, pen and touchscreen share a screen position and a delta.
// Positions are screen pixels with the origin at the bottom-left.
#include "engine/input/InputDevice.h"

#include <array>
#include <cstdint>

namespace engine::input {

class Pointer : public InputDevice {
public:
    Vector2Control& position() const { return *position_; }
    Vector2Control& delta() const { return *delta_; }

protected:
    Pointer() { PrependLayout("Pointer"); }
    void SetPointerControls(Vector2Control& position, Vector2Control& delta) {
        position_ = &position;
        delta_ = &delta;
    }

private:
    Vector2Control* position_ = nullptr;
    Vector2Control* delta_ = nullptr;
};

enum class MouseButton { Left, Right, Middle, Forward, Back };

// A whole mouse state, as the virtual mouse writes it.
struct MouseState {
    Vector2 position;
    Vector2 delta;
    Vector2 scroll;
    std::uint16_t buttons = 0; // bit per MouseButton

    MouseState& WithButton(MouseButton button, bool pressed = true);
    bool IsButtonPressed(MouseButton button) const { return (buttons >> int(button)) & 1u; }
};

// Delta and scroll add up over the events of one input update and start from zero in the next.
class Mouse : public Pointer {
public:
    Mouse();

    Vector2Control& scroll() const { return *scroll_; }
    ButtonControl& leftButton() const { return *buttons_[0]; }
    ButtonControl& rightButton() const { return *buttons_[1]; }
    ButtonControl& middleButton() const { return *buttons_[2]; }
    ButtonControl& forwardButton() const { return *buttons_[3]; }
    ButtonControl& backButton() const { return *buttons_[4]; }
    ButtonControl& button(MouseButton b) const { return *buttons_[size_t(b)]; }

    MouseState ReadState() const;
    // Writes the whole state at once (no raw event): delta and scroll as given, not added up.
    void ChangeState(const MouseState& state);
    // Moves the pointer to `position` without a delta; a native mouse also asks the window
    // to move the OS cursor there (engine::input::Cursor).
    void WarpCursorPosition(Vector2 position);

    static Mouse* current();

    // Feeding.
    void QueueMoveEvent(Vector2 position, Vector2 delta, double time = -1);
    void QueueButtonEvent(MouseButton button, bool pressed, double time = -1);
    void QueueScrollEvent(Vector2 scroll, double time = -1);
    void QueueStateEvent(const MouseState& state, double time = -1);

private:
    std::vector<InputEvent::SlotValue> Writes(const MouseState& state) const;
    Vector2Control* scroll_ = nullptr;
    std::array<ButtonControl*, 5> buttons_{};
};

class Pen : public Pointer {
public:
    Pen();
    ButtonControl& tip() const { return *tip_; }
    ButtonControl& eraser() const { return *eraser_; }
    AxisControl& pressure() const { return *pressure_; }
    static Pen* current();

private:
    ButtonControl* tip_ = nullptr;
    ButtonControl* eraser_ = nullptr;
    AxisControl* pressure_ = nullptr;
};

} // namespace engine::input
