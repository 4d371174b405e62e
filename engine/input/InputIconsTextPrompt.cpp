/*
 * Holds the prompt's text, storing a new one before listeners are told, and exposes it to field
 * visitors as "text".
 */
#include "engine/input/InputIconsTextPrompt.h"

#include "engine/core/FieldCodecs.h"

namespace engine::input {

void InputIconsTextPrompt::SetText(std::string text, bool raiseChangeEvent) {
    text_ = std::move(text);
    if (raiseChangeEvent) onTextChanged.Invoke(this);
}

} // namespace engine::input

void engine::input::InputIconsTextPrompt::Reflect(engine::FieldVisitor& v) {
    v("text", text_);
}
