/*
 * Implements the mouse and pen, whose constructors create the controls and hand position and delta
 * to the Pointer base. The mouse has two ways in: the Queue methods send events, while ChangeState
 * and WarpCursorPosition write to the system directly. Writes turns a MouseState into slot values
 * for both ChangeState and QueueStateEvent, and ReadState goes the other way.
 */
#include "engine/input/Pointer.h"

#include "engine/input/Cursor.h"
#include "engine/input/InputSystem.h"

namespace engine::input {

MouseState& MouseState::WithButton(MouseButton button, bool pressed) {
    // Each button owns the bit of its enum value: pressing Right on a mask of 1 gives 1 | 2 = 3,
    // and releasing Left then leaves 2.
    auto bit = std::uint16_t(1u << int(button));
    buttons = pressed ? std::uint16_t(buttons | bit) : std::uint16_t(buttons & ~bit);
    return *this;
}

Mouse::Mouse() {
    PrependLayout("Mouse");
    auto& pos = AddVector2(this, "position");
    auto& del = AddVector2(this, "delta", kAccumulate);
    // Pointer's accessors dereference pointers that are null until this call.
    SetPointerControls(pos, del);
    scroll_ = &AddVector2(this, "scroll", kAccumulate);
    // The order must follow MouseButton, because button(), ReadState and Writes use the enum value
    // as the index.
    buttons_[0] = &AddButton(this, "leftButton", {"PrimaryAction"});
    buttons_[1] = &AddButton(this, "rightButton", {"SecondaryAction"});
    buttons_[2] = &AddButton(this, "middleButton");
    buttons_[3] = &AddButton(this, "forwardButton");
    buttons_[4] = &AddButton(this, "backButton");
}

MouseState Mouse::ReadState() const {
    MouseState s;
    s.position = position().ReadUnprocessedValue();
    s.delta = delta().ReadUnprocessedValue();
    s.scroll = scroll_->ReadUnprocessedValue();
    // Button values are reduced to a bit at one half, so 0.7 counts as pressed and 0.4 does not.
    for (int b = 0; b < 5; ++b) s.WithButton(MouseButton(b), buttons_[size_t(b)]->ReadValue() >= 0.5f);
    return s;
}

std::vector<InputEvent::SlotValue> Mouse::Writes(const MouseState& state) const {
    std::vector<InputEvent::SlotValue> w;
    position().Write(InputValue::FromVector2(state.position), w);
    delta().Write(InputValue::FromVector2(state.delta), w);
    scroll_->Write(InputValue::FromVector2(state.scroll), w);
    // Released buttons are written too, as 0, so that a state clears buttons held before it.
    for (int b = 0; b < 5; ++b)
        buttons_[size_t(b)]->Write(InputValue::FromFloat(state.IsButtonPressed(MouseButton(b)) ? 1.0f : 0.0f), w);
    return w;
}

void Mouse::ChangeState(const MouseState& state) {
    RequireSystem().ChangeState(*this, Writes(state));
}

void Mouse::WarpCursorPosition(Vector2 target) {
    std::vector<InputEvent::SlotValue> w;
    position().Write(InputValue::FromVector2(target), w);
    // Only the position slots are listed, so this write carries no values for buttons, scroll or
    // delta.
    RequireSystem().ChangeState(*this, w);
    if (native()) Cursor::RequestWarp(target);
}

Mouse* Mouse::current() {
    auto* s = InputSystem::Find();
    return s ? s->GetDevice<Mouse>() : nullptr;
}

void Mouse::QueueMoveEvent(Vector2 pos, Vector2 del, double time) {
    InputEvent e;
    e.deviceId = deviceId();
    e.time = time;
    // Position and delta travel in one event, so they are applied together.
    position().Write(InputValue::FromVector2(pos), e.deltas);
    delta().Write(InputValue::FromVector2(del), e.deltas);
    RequireSystem().QueueEvent(std::move(e));
}

void Mouse::QueueButtonEvent(MouseButton b, bool pressed, double time) {
    RequireSystem().QueueDeltaStateEvent(button(b), pressed ? 1.0f : 0.0f, time);
}

void Mouse::QueueScrollEvent(Vector2 value, double time) { RequireSystem().QueueDeltaStateEvent(*scroll_, value, time); }

void Mouse::QueueStateEvent(const MouseState& state, double time) {
    // The event carries a value for the whole device state, and slots that Writes does not cover
    // go out as 0.
    std::vector<float> full(size_t(stateSize()), 0.0f);
    for (const auto& w : Writes(state)) full[size_t(w.slot)] = w.value;
    RequireSystem().QueueStateEvent(*this, std::move(full), time);
}

Pen::Pen() {
    PrependLayout("Pen");
    auto& pos = AddVector2(this, "position");
    auto& del = AddVector2(this, "delta", kAccumulate);
    SetPointerControls(pos, del);
    // The tip has the same usage as the left mouse button, so a lookup by that usage can find
    // either.
    tip_ = &AddButton(this, "tip", {"PrimaryAction"});
    eraser_ = &AddButton(this, "eraser");
    pressure_ = &AddAxis(this, "pressure");
}

Pen* Pen::current() {
    auto* s = InputSystem::Find();
    return s ? s->GetDevice<Pen>() : nullptr;
}

} // namespace engine::input
