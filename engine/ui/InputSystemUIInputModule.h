#pragma once
// The UI input module fed by the input-actions system. The pointer (mouse or pen)
// comes from the point, click and scroll actions, navigation, submit and cancel from
// their actions; each finger on the touchscreen is a pointer of its own; text for the
// selected field comes from the keyboard. The references are authored; while enabled,
// the module switches on the referenced actions that were off, and off again after.
#include "engine/input/InputActionReference.h"
#include "engine/ui/UIInputModule.h"

#include <vector>

namespace engine::ui {

class InputSystemUIInputModule : public UIInputModule {
    ENGINE_COMPONENT(InputSystemUIInputModule)
public:
    void Reflect(FieldVisitor& v) override;

    input::InputActionReference point;
    input::InputActionReference leftClick;
    input::InputActionReference rightClick;
    input::InputActionReference middleClick;
    input::InputActionReference scrollWheel;
    input::InputActionReference move;
    input::InputActionReference submit;
    input::InputActionReference cancel;
    // Scroll action values per scroll step the UI sees.
    float scrollDeltaPerTick = 1.0f;

    // The actions as resolved now (null when a reference is missing).
    input::InputAction* cancelAction() const { return cancel.action(); }
    input::InputAction* submitAction() const { return submit.action(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<input::InputAction*> Referenced() const;
    std::vector<input::InputAction*> enabledByModule_;
};

} // namespace engine::ui
