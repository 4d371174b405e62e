/*
 * Gathers scripted pointer, navigation and text input and presents it as the state of a frame. The
 * input calls set flags or queue events, and the getters copy these out without clearing them.
 * EndFrame then drops what belongs to that frame, while positions, held buttons and the navigation
 * vector persist, so it has to run after the frame's reads.
 */
#include "engine/ui/ScriptedUIInput.h"

#include "engine/ui/Utf16.h"

namespace engine::ui {

UIButtonState& ScriptedUIInput::ButtonOf(Button button) {
    // Any number other than 1 or 2 means the left button.
    return button == 1 ? mouse_.right : button == 2 ? mouse_.middle : mouse_.left;
}

void ScriptedUIInput::PressMouse(Button button) {
    auto& b = ButtonOf(button);
    b.isPressed = true;
    b.pressedThisFrame = true;
}

void ScriptedUIInput::ReleaseMouse(Button button) {
    auto& b = ButtonOf(button);
    b.isPressed = false;
    b.releasedThisFrame = true;
}

void ScriptedUIInput::TouchDown(int fingerId, Vector2 position) {
    UIPointerState& t = touches_[fingerId];
    t.pointerId = fingerId;
    t.type = UIPointerType::Touch;
    t.position = position;
    t.left.isPressed = true;
    t.left.pressedThisFrame = true;
    // A finger that lifts and lands again within a frame must leave this list, or EndFrame would
    // erase the new touch.
    lifted_.erase(fingerId);
}

void ScriptedUIInput::TouchMove(int fingerId, Vector2 position) {
    auto it = touches_.find(fingerId);
    if (it != touches_.end()) it->second.position = position;
}

void ScriptedUIInput::TouchUp(int fingerId) {
    auto it = touches_.find(fingerId);
    if (it == touches_.end()) return;
    it->second.left.isPressed = false;
    it->second.left.releasedThisFrame = true;
    // The touch stays in the map until EndFrame, so that its release can still be read.
    lifted_[fingerId] = true;
}

void ScriptedUIInput::Type(const std::string& text) {
    // One event per code point, like a keyboard delivers them.
    std::u16string units = ToUtf16(text);
    for (size_t i = 0; i < units.size(); ++i) {
        // A high surrogate takes the next unit with it: U+1F600 is stored as D83D DE00 and makes
        // one event, not two.
        size_t n = (units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size()) ? 2 : 1;
        text_.push_back({UITextEvent::Kind::Character, ToUtf8(units.substr(i, n)), false, false});
        i += n - 1;
    }
}

void ScriptedUIInput::Key(UITextEvent::Kind kind, bool shift, bool control) { text_.push_back({kind, {}, shift, control}); }

// One event for the whole text, marked as typed with control held.
void ScriptedUIInput::Paste(const std::string& text) { text_.push_back({UITextEvent::Kind::Paste, text, false, true}); }

void ScriptedUIInput::GetPointers(std::vector<UIPointerState>& out) {
    if (mousePresent_) out.push_back(mouse_);
    // Touches follow the mouse in ascending finger id, the order of the map.
    for (auto& [id, t] : touches_) out.push_back(t);
}

void ScriptedUIInput::GetTextEvents(std::vector<UITextEvent>& out) { out.insert(out.end(), text_.begin(), text_.end()); }

void ScriptedUIInput::EndFrame() {
    for (auto* b : {&mouse_.left, &mouse_.right, &mouse_.middle}) b->pressedThisFrame = b->releasedThisFrame = false;
    mouse_.scrollDelta = Vector2::zero;
    for (auto& [id, lifted] : lifted_) touches_.erase(id);
    lifted_.clear();
    // Runs for the fingers still down; the lifted ones are already gone.
    for (auto& [id, t] : touches_) t.left.pressedThisFrame = t.left.releasedThisFrame = false;
    submit_ = cancel_ = false;
    text_.clear();
}

} // namespace engine::ui
