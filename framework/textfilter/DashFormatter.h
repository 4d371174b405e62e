#pragma once
// Cleans a room-code text field while the player types: letters and digits of any
// script whose upper-case form is a room-code character, at most six, in upper case.
// Typing at the end keeps the caret at the end (moved one frame later, after the field
// has placed it).
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/InputField.h"

#include <string>
#include <string_view>

namespace KestrumGames::UI::Common {

class DashFormatter : public engine::Behaviour {
    ENGINE_COMPONENT(DashFormatter)
public:
    // The room-code alphabet: no letter O, which reads as a zero.
    static constexpr std::string_view kValidChars = "ABCDEFGHIJKLMNPQRSTUVWXYZ0123456789";
    static constexpr size_t kCodeLength = 6;

    int MaxLength = 8;
    void Reflect(engine::FieldVisitor& v) override;

    void FormatInput(const std::string& input);
    // The letters and digits of the field's text, in order.
    std::string GetRawValue() const;

    // The cleaned form of `input`.
    static std::string Clean(std::string_view input);
    static std::string LettersAndDigits(std::string_view input);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::ui::InputField> inputField;
    bool isFormatting = false;
};

} // namespace KestrumGames::UI::Common
