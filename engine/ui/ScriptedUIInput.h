#pragma once
// A UI input source driven by calls: tests (and tools) move and press pointers,
// navigate, submit, cancel and type. Presses and releases are kept until the module
// has read a frame, so a press and a release before one frame make a click.
#include "engine/ui/UIInputSource.h"

#include <map>

namespace engine::ui {

class ScriptedUIInput : public IUIInputSource {
public:
    using Button = int; // 0 left, 1 right, 2 middle

    void SetMousePresent(bool present) { mousePresent_ = present; }
    void MoveMouse(Vector2 position) { mouse_.position = position; }
    void PressMouse(Button button = 0);
    void ReleaseMouse(Button button = 0);
    // Press and release in the same frame.
    void ClickMouse(Button button = 0) {
        PressMouse(button);
        ReleaseMouse(button);
    }
    void Scroll(Vector2 delta) { mouse_.scrollDelta += delta; }

    void TouchDown(int fingerId, Vector2 position);
    void TouchMove(int fingerId, Vector2 position);
    void TouchUp(int fingerId);

    // Held until changed; zero lets go.
    void SetNavigate(Vector2 vector) { navigate_ = vector; }
    void Submit() { submit_ = true; }
    void Cancel() { cancel_ = true; }
    void Type(const std::string& text);
    void Key(UITextEvent::Kind kind, bool shift = false, bool control = false);
    void Paste(const std::string& text);

    void GetPointers(std::vector<UIPointerState>& out) override;
    Vector2 GetNavigateVector() override { return navigate_; }
    bool SubmitPressedThisFrame() override { return submit_; }
    bool CancelPressedThisFrame() override { return cancel_; }
    void GetTextEvents(std::vector<UITextEvent>& out) override;
    void EndFrame() override;

private:
    UIButtonState& ButtonOf(Button button);
    bool mousePresent_ = true;
    UIPointerState mouse_;
    std::map<int, UIPointerState> touches_;
    std::map<int, bool> lifted_;
    Vector2 navigate_;
    bool submit_ = false;
    bool cancel_ = false;
    std::vector<UITextEvent> text_;
};

} // namespace engine::ui
