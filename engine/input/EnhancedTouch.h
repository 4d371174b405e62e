#pragma once
// Finger tracking on top of the touchscreens: a Finger per touch slot, stable for the
// world's life, and finger down / move / up notifications during the input update. The
// notifications only run while finger tracking is switched on; the switch counts, so each
// user turns it on and off once.
#include "engine/core/Event.h"
#include "engine/math/Vector2.h"
#include "engine/input/InputEvent.h"

#include <memory>
#include <vector>

namespace engine::input {

class Finger;
class InputSystem;
class Touchscreen;

// One touch as a finger saw it.
struct Touch {
    Finger* finger = nullptr;
    int touchId = 0;
    TouchPhase phase = TouchPhase::None;
    Vector2 screenPosition;
    Vector2 delta;
    Vector2 startScreenPosition;
    double startTime = 0;
    double time = 0;

    bool valid() const { return finger != nullptr; }
    bool isInProgress() const {
        return phase == TouchPhase::Began || phase == TouchPhase::Moved || phase == TouchPhase::Stationary;
    }

    // Of the current world: touches in progress and those that ended in the latest update.
    static std::vector<Touch> activeTouches();
    static std::vector<Finger*> fingers();
    static std::vector<Finger*> activeFingers();
    static Event<Finger*>& onFingerDown();
    static Event<Finger*>& onFingerMove();
    static Event<Finger*>& onFingerUp();
};

class Finger {
public:
    // Null once its touchscreen is removed.
    Touchscreen* screen() const;
    // The touch slot on its screen.
    int index() const { return index_; }
    bool isActive() const { return current_.isInProgress() && screen(); }
    Vector2 screenPosition() const { return current_.screenPosition; }
    // The touch in progress (invalid when none) and the latest touch of this finger.
    Touch currentTouch() const { return isActive() ? current_ : Touch{}; }
    Touch lastTouch() const { return current_; }

private:
    friend class TouchTracking;
    const Touchscreen* screen_ = nullptr;
    std::weak_ptr<const void> alive_; // the screen's lifetime
    int index_ = 0;
    Touch current_;
    int endedUpdate_ = -1;
};

class EnhancedTouchSupport {
public:
    static void Enable();
    // InvalidOperationException-free: an unmatched Disable is logged and ignored.
    static void Disable();
    static bool enabled();
};

// The per-world finger bookkeeping behind Touch and EnhancedTouchSupport.
class TouchTracking {
public:
    explicit TouchTracking(InputSystem& system) : system_(system) {}

    void Enable() { ++enableCount_; }
    void Disable();
    bool enabled() const { return enableCount_ > 0; }
    int enableCount() const { return enableCount_; }

    std::vector<Finger*> fingers() const;
    std::vector<Touch> activeTouches() const;

    Event<Finger*> onFingerDown;
    Event<Finger*> onFingerMove;
    Event<Finger*> onFingerUp;

private:
    friend class InputSystem;
    void OnTouchscreenAdded(const Touchscreen& screen);
    void OnTouchscreenRemoved(const Touchscreen& screen, double time);
    void OnTouchscreenChanged(const Touchscreen& screen, const std::vector<int>& changedSlots, double time);
    Finger* FingerOf(const Touchscreen& screen, int index);

    InputSystem& system_;
    int enableCount_ = 0;
    std::vector<std::unique_ptr<Finger>> fingers_;
};

} // namespace engine::input
