#pragma once
// What the UI input module reads each frame: pointers (mouse, pen, touches) with
// positions, scroll and buttons; a navigation vector; submit and cancel presses; and
// text typed for the selected field. Tests drive it with ScriptedUIInput; the game
// feeds it from the input-actions system.
#include "engine/math/Vector2.h"

#include <string>
#include <vector>

namespace engine::ui {

struct UIButtonState {
    bool isPressed = false;
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
};

enum class UIPointerType { Mouse, Pen, Touch };

struct UIPointerState {
    // -1 for the mouse; touches use their finger id (0 and up).
    int pointerId = -1;
    UIPointerType type = UIPointerType::Mouse;
    Vector2 position;
    Vector2 scrollDelta;
    // A touch has only `left`: down while the finger touches.
    UIButtonState left;
    UIButtonState right;
    UIButtonState middle;
};

// Editing input for a text field. Character events carry UTF-8 text; Paste carries the
// clipboard's text.
struct UITextEvent {
    enum class Kind { Character, Backspace, Delete, Left, Right, Home, End, SelectAll, Paste, Submit, Cancel };
    Kind kind = Kind::Character;
    std::string text;
    bool shift = false;
    bool control = false;
};

class IUIInputSource {
public:
    virtual ~IUIInputSource() = default;
    // Once per frame, before the module reads anything.
    virtual void BeginFrame() {}
    // The pointers present this frame.
    virtual void GetPointers(std::vector<UIPointerState>& out) = 0;
    virtual Vector2 GetNavigateVector() = 0;
    virtual bool SubmitPressedThisFrame() = 0;
    virtual bool CancelPressedThisFrame() = 0;
    virtual void GetTextEvents(std::vector<UITextEvent>& /*out*/) {}
    // Once per frame, after the module processed everything.
    virtual void EndFrame() {}
};

} // namespace engine::ui
