/*
 * Builds one control per key and turns key and text input into queued events for the input system.
 * Key events go through operator[], so they share its range check, while text is queued for the
 * device as a whole and comes back through OnText.
 */
#include "engine/input/Keyboard.h"

#include "engine/input/InputSystem.h"

namespace engine::input {

Keyboard::Keyboard() {
    PrependLayout("Keyboard");
    // Starting at 1 leaves keys_[0] null, which is why operator[] must reject None before
    // dereferencing.
    for (size_t k = 1; k < size_t(Key::Count); ++k) {
        Key key = Key(k);
        std::vector<std::string> usages;
        if (key == Key::Enter || key == Key::NumpadEnter) usages = {"Submit"};
        else if (key == Key::Escape) usages = {"Cancel", "Back"};
        keys_[k] = &AddKey(this, key, std::move(usages));
    }
}

KeyControl& Keyboard::operator[](Key key) const {
    if (key == Key::None || key >= Key::Count) throw ArgumentOutOfRangeException("Not a key", "key");
    return *keys_[size_t(key)];
}

Keyboard* Keyboard::current() {
    auto* s = InputSystem::Find();
    return s ? s->GetDevice<Keyboard>() : nullptr;
}

void Keyboard::QueueKeyEvent(Key key, bool pressed, double time) {
    RequireSystem().QueueDeltaStateEvent((*this)[key], pressed ? 1.0f : 0.0f, time);
}

void Keyboard::QueueTextEvent(char32_t character, double time) {
    RequireSystem().QueueTextEvent(*this, character, time);
}

void Keyboard::OnText(char32_t character) { onTextInput.Invoke(character); }

} // namespace engine::input
