/*
 * Turns changes in touchscreen slots into one touch record per finger and into down, move and up
 * events. Adding a screen creates a Finger for each of its touch slots; each later change reads
 * the touched slots, compares them with the finger's stored touch and decides which events follow.
 * The records are kept up to date even while tracking is switched off, as only the events depend
 * on the enable count. The static functions of Touch and EnhancedTouchSupport forward to the
 * tracker of the current input system.
 */
#include "engine/input/EnhancedTouch.h"

#include "engine/log/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Touchscreen.h"

namespace engine::input {

namespace {

// Logs an exception from a callback, so that the loop calling it still gets to the remaining
// fingers.
template <class Fn>
void Guarded(Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Debug::LogException(e);
    }
}

TouchTracking& Tracking() { return InputSystem::Current().touchTracking(); }

} // namespace

std::vector<Touch> Touch::activeTouches() { return Tracking().activeTouches(); }
std::vector<Finger*> Touch::fingers() { return Tracking().fingers(); }
std::vector<Finger*> Touch::activeFingers() {
    std::vector<Finger*> out;
    for (auto* f : Tracking().fingers())
        if (f->isActive()) out.push_back(f);
    return out;
}
Event<Finger*>& Touch::onFingerDown() { return Tracking().onFingerDown; }
Event<Finger*>& Touch::onFingerMove() { return Tracking().onFingerMove; }
Event<Finger*>& Touch::onFingerUp() { return Tracking().onFingerUp; }

Touchscreen* Finger::screen() const {
    // The lifetime check must come before screen_ is dereferenced, because the pointer dangles
    // once the screen is destroyed. A screen that still exists but was removed is caught by
    // added().
    if (alive_.expired()) return nullptr;
    auto* s = const_cast<Touchscreen*>(screen_);
    return s->added() ? s : nullptr;
}

void EnhancedTouchSupport::Enable() { Tracking().Enable(); }
void EnhancedTouchSupport::Disable() { Tracking().Disable(); }
bool EnhancedTouchSupport::enabled() {
    auto* s = InputSystem::Find();
    return s && s->touchTracking().enabled();
}

void TouchTracking::Disable() {
    // Keeps the count from going below zero; at -1 the next Enable would only bring it back to 0
    // and tracking would stay off.
    if (enableCount_ <= 0) {
        Debug::LogError("Finger tracking was switched off more often than on; the call is ignored");
        return;
    }
    --enableCount_;
}

std::vector<Finger*> TouchTracking::fingers() const {
    std::vector<Finger*> out;
    for (auto& f : fingers_)
        if (f->screen()) out.push_back(f.get());
    return out;
}

std::vector<Touch> TouchTracking::activeTouches() const {
    std::vector<Touch> out;
    for (auto& f : fingers_) {
        if (!f->screen()) continue;
        // A finished touch stays listed for as long as the update counter equals the one it ended
        // in.
        if (f->current_.isInProgress() || f->endedUpdate_ == system_.updateCount()) out.push_back(f->current_);
    }
    return out;
}

Finger* TouchTracking::FingerOf(const Touchscreen& screen, int index) {
    // Comparing addresses alone is not enough: a new screen may be allocated where a destroyed one
    // was, and the expired check rules out the old screen's fingers.
    for (auto& f : fingers_)
        if (f->screen_ == &screen && !f->alive_.expired() && f->index_ == index) return f.get();
    return nullptr;
}

void TouchTracking::OnTouchscreenAdded(const Touchscreen& screen) {
    std::shared_ptr<const void> alive = screen.shared_from_this();
    for (int i = 0; i < Touchscreen::kMaxTouches; ++i) {
        // Adding a living screen again reuses its fingers, so pointers that callers hold keep
        // their meaning.
        if (FingerOf(screen, i)) continue;
        auto f = std::make_unique<Finger>();
        f->screen_ = &screen;
        f->alive_ = alive;
        f->index_ = i;
        // Each finger has its own allocation, so its address survives growth of the vector.
        fingers_.push_back(std::move(f));
    }
}

void TouchTracking::OnTouchscreenRemoved(const Touchscreen& screen, double time) {
    // Fingers still down lift with their screen.
    for (int i = 0; i < Touchscreen::kMaxTouches; ++i) {
        Finger* f = FingerOf(screen, i);
        if (!f || !f->current_.isInProgress()) continue;
        // The record is changed before the event, so in the callback currentTouch() is invalid and
        // lastTouch() shows the canceled touch.
        f->current_.phase = TouchPhase::Canceled;
        f->current_.time = time;
        f->endedUpdate_ = system_.updateCount();
        if (enabled()) Guarded([&] { onFingerUp.Invoke(f); });
    }
}

void TouchTracking::OnTouchscreenChanged(const Touchscreen& screen, const std::vector<int>& changedSlots,
                                         double time) {
    const auto& touches = screen.touches();
    for (int i = 0; i < int(touches.size()); ++i) {
        const TouchControl& slot = *touches[size_t(i)];
        bool hit = false;
        // A touch covers a half-open range of state slots: one that starts at 20 with 10 slots is
        // hit by 20 to 29.
        for (int s : changedSlots)
            if (s >= slot.stateSlot() && s < slot.stateSlot() + slot.slotCount()) hit = true;
        if (!hit) continue;
        Finger* f = FingerOf(screen, i);
        if (!f) continue;
        TouchState state = slot.ReadTouch();
        Touch before = f->current_;
        Touch now;
        now.finger = f;
        now.touchId = state.touchId;
        now.phase = state.phase;
        now.screenPosition = state.position;
        now.delta = state.delta;
        now.startScreenPosition = state.startPosition;
        now.startTime = state.startTime;
        now.time = time;
        // A delta reset at the start of an update is no movement of the finger.
        if (before.isInProgress() && now.phase == before.phase && now.screenPosition == before.screenPosition &&
            now.touchId == before.touchId) {
            f->current_.delta = now.delta;
            continue;
        }
        bool wasDown = before.isInProgress();
        bool isDown = now.isInProgress();
        // Began alone is not enough, since a finger can stay in that phase while its position
        // changes. Example: touch 7 is down and the slot now says Began with id 8, so touch 7 goes
        // up as Ended and touch 8 then goes down, both in this call.
        bool newTouch = now.phase == TouchPhase::Began && (!wasDown || before.touchId != now.touchId);
        if (wasDown && (newTouch || !isDown)) {
            // Ends the earlier touch first when a new one took over the slot at once.
            f->current_ = newTouch ? before : now;
            if (newTouch) f->current_.phase = TouchPhase::Ended;
            f->endedUpdate_ = system_.updateCount();
            if (enabled()) Guarded([&] { onFingerUp.Invoke(f); });
            if (!newTouch) continue;
        }
        // A finger that was up and is still up only gets its record replaced, without an event.
        f->current_ = now;
        if (newTouch) {
            if (enabled()) Guarded([&] { onFingerDown.Invoke(f); });
        } else if (isDown) {
            if (enabled()) Guarded([&] { onFingerMove.Invoke(f); });
        }
    }
}

} // namespace engine::input
