#pragma once
// A keyboard: one key control per Key. Enter has the "Submit" usage, escape "Cancel" and
// "Back". Typed text arrives as text events and is passed to onTextInput.
#include "engine/core/Event.h"
#include "engine/input/InputDevice.h"

#include <array>

namespace engine::input {

class Keyboard : public InputDevice {
public:
    Keyboard();

    // ArgumentOutOfRangeException for Key::None and Key::Count.
    KeyControl& operator[](Key key) const;
    KeyControl& spaceKey() const { return (*this)[Key::Space]; }
    KeyControl& enterKey() const { return (*this)[Key::Enter]; }
    KeyControl& escapeKey() const { return (*this)[Key::Escape]; }

    // The most recently used keyboard of the current world, or null.
    static Keyboard* current();

    // Feeding: a key went down or up; a character was typed.
    void QueueKeyEvent(Key key, bool pressed, double time = -1);
    void QueueTextEvent(char32_t character, double time = -1);

    Event<char32_t> onTextInput;

protected:
    void OnText(char32_t character) override;

private:
    std::array<KeyControl*, size_t(Key::Count)> keys_{};
};

} // namespace engine::input
