#pragma once
// A touchscreen with ten touch slots (touch0..touch9) and a primary touch that follows
// the first finger to go down while no other is down. The window reports touches by id;
// the screen places each on a free slot, and the slot's delta adds up within one update.
#include "engine/input/Pointer.h"

#include <optional>
#include <vector>

namespace engine::input {

class Touchscreen : public Pointer {
public:
    static constexpr int kMaxTouches = 10;

    Touchscreen();

    TouchControl& primaryTouch() const { return *primary_; }
    const std::vector<TouchControl*>& touches() const { return touches_; }
    ButtonControl& press() const { return *press_; }

    static Touchscreen* current();

    // Feeding: a touch began, moved or ended at a screen position. Touches beyond the ten
    // slots, and moves or ends of unknown touch ids, are dropped.
    void QueueTouchEvent(int touchId, TouchPhase phase, Vector2 position, double time = -1);

protected:
    void PreprocessEvent(InputEvent& event) override;

private:
    void WriteTouch(const TouchControl& slot, const TouchState& t, std::vector<InputEvent::SlotValue>& out) const;
    int FindSlot(int touchId) const;

    TouchControl* primary_ = nullptr;
    std::vector<TouchControl*> touches_;
    ButtonControl* press_ = nullptr;
    std::optional<int> primaryTouchId_; // the touch the primary touch follows, while it is down
};

} // namespace engine::input
