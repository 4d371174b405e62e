/*
 * Turns touches reported by id into writes to numbered touch slots. QueueTouchEvent attaches the
 * raw touch to an event, and PreprocessEvent later replaces it with slot values, choosing a slot
 * from the controls' state at that time. The first finger down is mirrored into the primary touch,
 * which position, delta and press alias. Only primaryTouchId_ is kept outside the controls, to
 * remember which finger is mirrored.
 */
#include "engine/input/Touchscreen.h"

#include "engine/input/InputSystem.h"

namespace engine::input {

Touchscreen::Touchscreen() {
    PrependLayout("Touchscreen");
    // The primary touch must exist before the aliases below. It stays out of touches_, so the slot
    // search cannot hand it to a finger.
    primary_ = &AddTouch(this, "primaryTouch");
    for (int i = 0; i < kMaxTouches; ++i) touches_.push_back(&AddTouch(this, "touch" + std::to_string(i)));
    auto& pos = AddVector2Alias(this, "position", primary_->position());
    auto& del = AddVector2Alias(this, "delta", primary_->delta());
    SetPointerControls(pos, del);
    press_ = &AddButtonAlias(this, "press", primary_->press());
}

Touchscreen* Touchscreen::current() {
    auto* s = InputSystem::Find();
    return s ? s->GetDevice<Touchscreen>() : nullptr;
}

void Touchscreen::QueueTouchEvent(int touchId, TouchPhase phase, Vector2 position, double time) {
    InputEvent e;
    e.type = InputEventType::DeltaState;
    e.deviceId = deviceId();
    e.time = time;
    e.touch = TouchInput{touchId, phase, position};
    RequireSystem().QueueEvent(std::move(e));
}

int Touchscreen::FindSlot(int touchId) const {
    // Only touches in progress count, since a finished slot may still hold an old id.
    for (size_t i = 0; i < touches_.size(); ++i)
        if (touches_[i]->isInProgress() && touches_[i]->touchId().ReadValue() == touchId) return int(i);
    return -1;
}

void Touchscreen::WriteTouch(const TouchControl& slot, const TouchState& t,
                             std::vector<InputEvent::SlotValue>& out) const {
    slot.touchId().Write(InputValue::FromInt(t.touchId), out);
    slot.phase().Write(InputValue::FromInt(int(t.phase)), out);
    slot.press().Write(InputValue::FromFloat(t.pressed ? 1.0f : 0.0f), out);
    slot.position().Write(InputValue::FromVector2(t.position), out);
    slot.delta().Write(InputValue::FromVector2(t.delta), out);
    slot.startPosition().Write(InputValue::FromVector2(t.startPosition), out);
    slot.startTime().Write(InputValue::FromFloat(t.startTime), out);
}

void Touchscreen::PreprocessEvent(InputEvent& event) {
    if (!event.touch) return;
    TouchInput in = *event.touch;
    // Taking the touch out and clearing the deltas first means that a touch dropped below leaves
    // no slot writes in the event.
    event.touch.reset();
    event.deltas.clear();

    int slot = FindSlot(in.touchId);
    // A second Began for an id already down does not take another slot; it is handled as a move
    // further down.
    bool begins = in.phase == TouchPhase::Began && slot < 0;
    if (begins) {
        for (size_t i = 0; i < touches_.size() && slot < 0; ++i)
            if (!touches_[i]->isInProgress()) slot = int(i);
        if (slot < 0) return; // every slot is held
    }
    if (slot < 0 || in.phase == TouchPhase::None) return;

    const TouchControl& control = *touches_[size_t(slot)];
    TouchState t = control.ReadTouch();
    if (begins) {
        // Starting from an empty state discards the delta and other values of the slot's previous
        // touch.
        t = TouchState{};
        t.touchId = in.touchId;
        t.phase = TouchPhase::Began;
        t.startPosition = in.position;
        t.startTime = float(event.time);
    } else {
        // This must run before the position is replaced. From x = 10, moves to 13 and then 15 in
        // one update give a delta of 3 and then 5.
        t.delta = t.delta + (in.position - t.position);
        t.phase = in.phase == TouchPhase::Began ? TouchPhase::Moved : in.phase;
    }
    t.position = in.position;
    // Any other phase counts as released.
    t.pressed = t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary;
    WriteTouch(control, t, event.deltas);

    // The primary touch follows the first finger down while no other finger is down.
    if (begins) {
        bool othersDown = false;
        for (size_t i = 0; i < touches_.size(); ++i)
            if (int(i) != slot && touches_[i]->isInProgress()) othersDown = true;
        // The primary touch does not pass to a finger already down: if 7 and 8 are down and 7
        // lifts, neither 8 nor a later 9 becomes primary while 8 is held.
        if (!othersDown) primaryTouchId_ = t.touchId;
    }
    if (primaryTouchId_ && *primaryTouchId_ == t.touchId) {
        WriteTouch(*primary_, t, event.deltas);
        // The id is cleared after the write, so the primary touch also receives the release.
        if (!t.pressed) primaryTouchId_.reset();
    }
}

} // namespace engine::input
