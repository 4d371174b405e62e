/*
 * Rewrites the text of an input field to room-code form on each change notification. Awake finds
 * the field and subscribes FormatInput, which replaces the text with the result of Clean;
 * OnDestroy unsubscribes. Clean and LettersAndDigits share one walk over the code points.
 */
#include "framework/textfilter/DashFormatter.h"
#include "engine/core/FieldCodecs.h"

#include "engine/core/FieldCodecs.h"
#include "engine/ui/Utf16.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace KestrumGames::UI::Common {

namespace {

icu::UnicodeString FromUtf8(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

template <class F>
void ForEachLetterOrDigit(std::string_view input, F&& f) {
    const icu::UnicodeString text = FromUtf8(input);
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        i += U16_LENGTH(c);
        if (u_isalpha(c) || u_isdigit(c)) f(c);
    }
}

engine::Routine MoveCaretToEndNextFrame(engine::Ref<engine::ui::InputField> field) {
    co_yield nullptr;
    // The field is looked up again after the wait, since it may have been destroyed in that frame.
    if (auto* f = field.Get()) f->MoveTextEnd(false);
}

} // namespace

void DashFormatter::Reflect(engine::FieldVisitor& v) { v("MaxLength", MaxLength); }

std::string DashFormatter::LettersAndDigits(std::string_view input) {
    icu::UnicodeString kept;
    ForEachLetterOrDigit(input, [&](UChar32 c) { kept.append(c); });
    std::string out;
    kept.toUTF8String(out);
    return out;
}

std::string DashFormatter::Clean(std::string_view input) {
    std::string out;
    ForEachLetterOrDigit(input, [&](UChar32 c) {
        // Only ASCII is appended, so the byte count equals the number of characters. "ab-c1o2"
        // gives "ABC12": the dash is no letter or digit, and O is not in the alphabet.
        if (out.size() >= kCodeLength) return;
        const UChar32 upper = u_toupper(c);
        if (upper < 0x80 && kValidChars.find(static_cast<char>(upper)) != std::string_view::npos)
            out += static_cast<char>(upper);
    });
    return out;
}

void DashFormatter::Awake() {
    inputField = GetComponent<engine::ui::InputField>();
    if (auto* field = inputField.Get()) field->onValueChanged.AddListener({this, &DashFormatter::FormatInput});
}

void DashFormatter::OnDestroy() {
    if (auto* field = inputField.Get()) field->onValueChanged.RemoveListener({this, &DashFormatter::FormatInput});
}

void DashFormatter::FormatInput(const std::string& input) {
    auto* field = inputField.Get();
    // Setting the text can raise the change event again; the flag stops that nested call.
    if (isFormatting || !field) return;
    isFormatting = true;
    // Read before SetText, which may move the caret. The length is taken in UTF-16 units to
    // compare with it.
    const int caret = field->caretPosition();
    const int length = static_cast<int>(engine::ui::Utf16Length(input));
    field->SetText(Clean(input));
    if (caret == length && isActiveAndEnabled()) StartCoroutine(MoveCaretToEndNextFrame(inputField));
    isFormatting = false;
}

std::string DashFormatter::GetRawValue() const {
    auto* field = inputField.Get();
    return field ? LettersAndDigits(field->text()) : std::string();
}

} // namespace KestrumGames::UI::Common
