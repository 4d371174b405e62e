#pragma once
// A text with binding icons: holds the text a label shows and tells its listeners when
// the text changes (the label redraws its icons then).
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Reflect.h"

#include <string>

namespace engine::input {

class InputIconsTextPrompt : public Behaviour {
    ENGINE_COMPONENT(InputIconsTextPrompt)
public:
    const std::string& text() const { return text_; }
    // Raises onTextChanged when asked to, even for the same text.
    void SetText(std::string text, bool raiseChangeEvent = true);

    Event<InputIconsTextPrompt*> onTextChanged;

    void Reflect(FieldVisitor& v) override;

private:
    std::string text_;
};

} // namespace engine::input
