/*
 * Feeds the UI module with pointers, navigation and text by reading input actions and devices when
 * asked. Awake installs an ActionSource that holds a reference back to the module and resolves its
 * action references at each call, so reassigned references take effect at once. Pointers,
 * navigation, submit and cancel are polled, while typed characters arrive through the input
 * system's event callback and wait in a buffer until GetTextEvents drains it. OnEnable and
 * OnDisable switch the referenced actions around the base class's own enabling, and remember which
 * ones this module turned on.
 */
#include "engine/ui/InputSystemUIInputModule.h"

#include "engine/core/FieldCodecs.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Keyboard.h"
#include "engine/input/Pointer.h"
#include "engine/input/Touchscreen.h"
#include "engine/ui/Utf16.h"

#include <algorithm>
#include <memory>

namespace engine::ui {

namespace {

using input::InputAction;

// A missing action gives the default button state, so callers can pass an unresolved reference
// straight in.
UIButtonState ButtonOf(const InputAction* action) {
    UIButtonState b;
    if (!action) return b;
    b.isPressed = action->IsPressed();
    b.pressedThisFrame = action->WasPressedThisFrame();
    b.releasedThisFrame = action->WasReleasedThisFrame();
    return b;
}

// Tests the device behind the control now driving the action. False for a null action or one with
// no active control.
bool OnTouchscreen(const InputAction* action) {
    auto* control = action ? action->activeControl() : nullptr;
    return control && dynamic_cast<input::Touchscreen*>(&control->device()) != nullptr;
}

// Turns one code point into UTF-8 by way of UTF-16 units. Values from 0x10000 up need a surrogate
// pair: 0x1F600 less 0x10000 is 0xF600, whose upper bits give 0xD83D and whose low ten bits give
// 0xDE00.
std::string Encode(char32_t c) {
    std::u16string units;
    if (c >= 0x10000) {
        c -= 0x10000;
        units += static_cast<char16_t>(0xD800 + (c >> 10));
        units += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
        units += static_cast<char16_t>(c);
    }
    return ToUtf8(units);
}

// Reads the module's actions and the devices each frame.
class ActionSource : public IUIInputSource {
public:
    explicit ActionSource(InputSystemUIInputModule& module) : module_(module) { Subscribe(); }
    ~ActionSource() override { Unsubscribe(); }
    ActionSource(const ActionSource&) = delete;
    ActionSource& operator=(const ActionSource&) = delete;

    // A world that got its input system after the module is picked up here.
    void BeginFrame() override { Subscribe(); }

    // Appends at most one mouse or pen pointer, then one pointer for each touch that is down or
    // was lifted this frame.
    void GetPointers(std::vector<UIPointerState>& out) override {
        InputAction* pointAction = module_.point.action();
        // A finger drives the point action as well; fingers are read from the touchscreen.
        if (pointAction && pointAction->activeControl() && !OnTouchscreen(pointAction)) {
            UIPointerState mouse;
            // Mouse and pen share this fixed id, while fingers carry their touch id.
            mouse.pointerId = -1;
            mouse.type = dynamic_cast<input::Pen*>(&pointAction->activeControl()->device()) ? UIPointerType::Pen
                                                                                             : UIPointerType::Mouse;
            mouse.position = pointAction->ReadValue<Vector2>();
            // The click action can be driven by a finger while the point action is still on the
            // mouse. Leaving the button at its default then keeps one tap from also counting as a
            // mouse click.
            if (!OnTouchscreen(module_.leftClick.action())) mouse.left = ButtonOf(module_.leftClick.action());
            mouse.right = ButtonOf(module_.rightClick.action());
            mouse.middle = ButtonOf(module_.middleClick.action());
            if (auto* scroll = module_.scrollWheel.action()) {
                // A zero or negative setting falls back to 1, which avoids dividing by zero or
                // flipping the direction. With 120 per tick, an action value of 240 becomes 2
                // steps.
                float perTick = module_.scrollDeltaPerTick > 0 ? module_.scrollDeltaPerTick : 1.0f;
                mouse.scrollDelta = scroll->ReadValue<Vector2>() / perTick;
            }
            out.push_back(mouse);
        }
        if (auto* screen = input::Touchscreen::current()) {
            for (auto* slot : screen->touches()) {
                UIPointerState touch;
                touch.left.isPressed = slot->press().isPressed();
                touch.left.pressedThisFrame = slot->press().wasPressedThisFrame();
                touch.left.releasedThisFrame = slot->press().wasReleasedThisFrame();
                // Idle slots are skipped, but a finger lifted this frame still goes out so the UI
                // sees the release.
                if (!touch.left.isPressed && !touch.left.releasedThisFrame) continue;
                input::TouchState state = slot->ReadTouch();
                touch.pointerId = state.touchId;
                touch.type = UIPointerType::Touch;
                touch.position = state.position;
                out.push_back(touch);
            }
        }
    }

    Vector2 GetNavigateVector() override {
        auto* action = module_.move.action();
        return action ? action->ReadValue<Vector2>() : Vector2::zero;
    }
    bool SubmitPressedThisFrame() override {
        auto* action = module_.submit.action();
        return action && action->WasPressedThisFrame();
    }
    bool CancelPressedThisFrame() override {
        auto* action = module_.cancel.action();
        return action && action->WasPressedThisFrame();
    }

    // Reports buffered characters first, then the editing keys that went down this frame; a key
    // that stays held is not repeated here.
    void GetTextEvents(std::vector<UITextEvent>& out) override {
        // Control characters are dropped because Backspace, Enter, Escape and Delete are reported
        // as key events below and would otherwise count twice.
        for (char32_t c : typed_)
            if (c >= 0x20 && c != 0x7F) out.push_back({UITextEvent::Kind::Character, Encode(c), false, false});
        // Emptied before the keyboard check, so old characters do not turn up later if the
        // keyboard is gone.
        typed_.clear();
        auto* keyboard = input::Keyboard::current();
        if (!keyboard) return;
        using input::Key;
        auto down = [&](Key k) { return (*keyboard)[k].wasPressedThisFrame(); };
        auto held = [&](Key k) { return (*keyboard)[k].isPressed(); };
        bool shift = held(Key::LeftShift) || held(Key::RightShift);
        bool control = held(Key::LeftCtrl) || held(Key::RightCtrl);
        const std::pair<Key, UITextEvent::Kind> keys[] = {
            {Key::Backspace, UITextEvent::Kind::Backspace}, {Key::Delete, UITextEvent::Kind::Delete},
            {Key::LeftArrow, UITextEvent::Kind::Left},      {Key::RightArrow, UITextEvent::Kind::Right},
            {Key::Home, UITextEvent::Kind::Home},           {Key::End, UITextEvent::Kind::End},
            {Key::Enter, UITextEvent::Kind::Submit},        {Key::NumpadEnter, UITextEvent::Kind::Submit},
            {Key::Escape, UITextEvent::Kind::Cancel},
        };
        for (auto& [key, kind] : keys)
            if (down(key)) out.push_back({kind, {}, shift, control});
        if (control && down(Key::A)) out.push_back({UITextEvent::Kind::SelectAll, {}, shift, control});
    }

private:
    // Runs from the constructor and again at each BeginFrame; once a system is found, further
    // calls do nothing, so the handler is added only once.
    void Subscribe() {
        if (system_) return;
        system_ = input::InputSystem::Find();
        if (system_) system_->onEvent.Add({&module_, this, &ActionSource::OnEvent});
    }
    void Unsubscribe() {
        // The world may already have dropped its input system when this goes.
        if (system_ && input::InputSystem::Find() == system_) system_->onEvent.Remove({&module_, this, &ActionSource::OnEvent});
        system_ = nullptr;
    }
    // Only collects; the character stays in the buffer until the next GetTextEvents call.
    void OnEvent(input::InputEventPtr event, input::InputDevice* device) {
        if (event.IsTextEvent() && dynamic_cast<input::Keyboard*>(device)) typed_.push_back(event.character());
    }

    InputSystemUIInputModule& module_;
    input::InputSystem* system_ = nullptr;
    std::vector<char32_t> typed_;
};

} // namespace

void InputSystemUIInputModule::Reflect(FieldVisitor& v) {
    UIInputModule::Reflect(v);
    v("point", point);
    v("leftClick", leftClick);
    v("rightClick", rightClick);
    v("middleClick", middleClick);
    v("scrollWheel", scrollWheel);
    v("move", move);
    v("submit", submit);
    v("cancel", cancel);
    v("scrollDeltaPerTick", scrollDeltaPerTick);
}

// Lists the resolved actions without nulls and without repeats, so an action shared by two
// references appears once.
std::vector<input::InputAction*> InputSystemUIInputModule::Referenced() const {
    std::vector<input::InputAction*> out;
    for (auto* ref : {&point, &leftClick, &rightClick, &middleClick, &scrollWheel, &move, &submit, &cancel})
        if (auto* a = ref->action(); a && std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
    return out;
}

void InputSystemUIInputModule::Awake() { SetInputSource(std::make_shared<ActionSource>(*this)); }

// Only actions that were off are recorded, which leaves those enabled by other code running after
// OnDisable.
void InputSystemUIInputModule::OnEnable() {
    for (auto* a : Referenced())
        if (!a->enabled()) {
            a->Enable();
            enabledByModule_.push_back(a);
        }
    UIInputModule::OnEnable();
}

// Undoes OnEnable in reverse order: the base class stops first, then the recorded actions go off.
// Clearing the list lets the next OnEnable start afresh.
void InputSystemUIInputModule::OnDisable() {
    UIInputModule::OnDisable();
    for (auto* a : enabledByModule_) a->Disable();
    enabledByModule_.clear();
}

} // namespace engine::ui
