#include "engine/input/InputIconsTextPrompt.h"

namespace engine::input {

void InputIconsTextPrompt::SetText(std::string text, bool raiseChangeEvent) {
    text_ = std::move(text);
    if (raiseChangeEvent) onTextChanged.Invoke(this);
}

} // namespace engine::input
