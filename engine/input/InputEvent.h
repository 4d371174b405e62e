#pragma once
// Raw device events. A state event carries a device's whole state; a delta-state event
// carries some of its controls; a text event carries one typed character. Devices keep
// their state as float slots, so an event is a set of slot values.
#include "engine/math/Vector2.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace engine::input {

enum class InputEventType : std::uint8_t { State, DeltaState, Text };

enum class TouchPhase : std::uint8_t { None, Began, Moved, Ended, Canceled, Stationary };

// A touch as the window reports it, before the touchscreen picks its slot.
struct TouchInput {
    int touchId = 0;
    TouchPhase phase = TouchPhase::None;
    Vector2 position;
};

struct InputEvent {
    struct SlotValue {
        int slot;
        float value;
    };

    InputEventType type = InputEventType::DeltaState;
    int deviceId = 0;
    double time = 0; // seconds on the input clock; negative means "now" when queued
    std::vector<float> state;        // state events: one value per slot of the device
    std::vector<SlotValue> deltas;   // delta-state events
    char32_t character = 0;          // text events
    std::optional<TouchInput> touch; // touch input still to be placed on a slot
    bool handled = false;

    // The value the event carries for `slot`, if it carries one.
    std::optional<float> ValueAt(int slot) const;
    bool Covers(int firstSlot, int count) const;
};

// What raw-event listeners receive. Valid only while the listener runs.
class InputEventPtr {
public:
    InputEventPtr() = default;
    explicit InputEventPtr(InputEvent* event) : event_(event) {}

    bool valid() const { return event_ != nullptr; }
    InputEventType type() const { return event_->type; }
    bool IsStateEvent() const { return event_ && event_->type == InputEventType::State; }
    bool IsDeltaStateEvent() const { return event_ && event_->type == InputEventType::DeltaState; }
    bool IsStateOrDeltaStateEvent() const { return IsStateEvent() || IsDeltaStateEvent(); }
    bool IsTextEvent() const { return event_ && event_->type == InputEventType::Text; }
    int deviceId() const { return event_->deviceId; }
    double time() const { return event_->time; }
    char32_t character() const { return event_->character; }
    // A handled event is not applied to its device.
    bool handled() const { return event_->handled; }
    void SetHandled(bool value) { event_->handled = value; }

    const InputEvent* operator->() const { return event_; }
    const InputEvent& event() const { return *event_; }

private:
    InputEvent* event_ = nullptr;
};

} // namespace engine::input
