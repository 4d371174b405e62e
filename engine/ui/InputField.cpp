/*
 * Edits a line or block of text from queued key events and mirrors it into a label.
 * OnUpdateSelected feeds each event to KeyPressed, which moves the caret, deletes, or sends typed
 * and pasted text through Append to Insert, where every character is validated. The text is stored
 * as UTF-8 but edited as UTF-16, because anchor_ and focus_ count UTF-16 units; they are equal
 * when nothing is selected. Editing runs from ActivateInputField to DeactivateInputField, with
 * allowInput_ as the switch, and a cancel restores the text saved at activation.
 */
#include "engine/ui/InputField.h"

#include "engine/ui/BaseInputModule.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextComponent.h"
#include "engine/ui/Utf16.h"

#include <algorithm>
#include <cctype>
#include <cwctype>

namespace engine::ui {

namespace {

// Halves of a surrogate pair: a high unit followed by a low one encodes a single character above
// U+FFFF.
bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Encodes one code point as one or two units. U+1F600 less 0x10000 is 0xF600; its top bits 0x3D
// give 0xD83D and its low ten bits 0x200 give 0xDE00.
std::u16string FromCodePoint(char32_t c) {
    std::u16string out;
    if (c >= 0x10000) {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
    return out;
}

// Joins surrogate pairs into single code points, the reverse of FromCodePoint. An unpaired half is
// passed on as it is.
std::vector<char32_t> CodePoints(const std::string& s) {
    std::u16string u = ToUtf16(s);
    std::vector<char32_t> out;
    for (size_t i = 0; i < u.size(); ++i) {
        if (IsHigh(u[i]) && i + 1 < u.size() && IsLow(u[i + 1])) {
            out.push_back(0x10000 + ((static_cast<char32_t>(u[i]) - 0xD800) << 10) + (u[i + 1] - 0xDC00));
            ++i;
        } else {
            out.push_back(u[i]);
        }
    }
    return out;
}

bool IsAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
// Beyond ASCII the answer comes from iswalpha and so depends on the current C locale; 0x80 to 0xBF
// never count as letters.
bool IsLetter(char32_t c) { return IsAsciiLetter(c) || (c >= 0xC0 && std::iswalpha(static_cast<wint_t>(c))); }

} // namespace

int InputField::length() const { return static_cast<int>(Utf16Length(text_)); }

// Keeps both ends of the selection within 0..length; length itself is the place after the last
// character. Needed whenever the text may have become shorter or a position comes from a caller.
void InputField::ClampPositions() {
    int len = length();
    anchor_ = std::clamp(anchor_, 0, len);
    focus_ = std::clamp(focus_, 0, len);
}

void InputField::SetCaretPosition(int value) {
    anchor_ = focus_ = value;
    ClampPositions();
}

void InputField::SetSelectionAnchorPosition(int value) {
    anchor_ = value;
    ClampPositions();
}

void InputField::SetSelectionFocusPosition(int value) {
    focus_ = value;
    ClampPositions();
}

void InputField::MoveTextEnd(bool shift) {
    focus_ = length();
    if (!shift) anchor_ = focus_;
}

void InputField::MoveTextStart(bool shift) {
    focus_ = 0;
    if (!shift) anchor_ = focus_;
}

void InputField::SetCharacterLimit(int value) {
    characterLimit_ = std::max(0, value);
    // Existing text over the new limit is cut through SetText, so listeners hear of the change.
    if (characterLimit_ > 0 && length() > characterLimit_) SetText(Utf16Prefix(text_, static_cast<size_t>(characterLimit_)));
}

// Overwrites the public settings with a preset. Standard and Autocorrected leave the line type
// alone, and Custom leaves all three settings as they are. Text already in the field is not
// validated again, but the label is refreshed because masking may have changed.
void InputField::SetContentType(ContentType value) {
    contentType_ = value;
    switch (value) {
    case ContentType::Standard:
        inputType = InputType::Standard;
        characterValidation = CharacterValidation::None;
        break;
    case ContentType::Autocorrected:
        inputType = InputType::AutoCorrect;
        characterValidation = CharacterValidation::None;
        break;
    case ContentType::IntegerNumber:
        lineType = LineType::SingleLine;
        inputType = InputType::Standard;
        characterValidation = CharacterValidation::Integer;
        break;
    case ContentType::DecimalNumber:
        lineType = LineType::SingleLine;
        inputType = InputType::Standard;
        characterValidation = CharacterValidation::Decimal;
        break;
    case ContentType::Alphanumeric:
        lineType = LineType::SingleLine;
        inputType = InputType::Standard;
        characterValidation = CharacterValidation::Alphanumeric;
        break;
    case ContentType::Name:
        lineType = LineType::SingleLine;
        inputType = InputType::Standard;
        characterValidation = CharacterValidation::Name;
        break;
    case ContentType::EmailAddress:
        lineType = LineType::SingleLine;
        inputType = InputType::Standard;
        characterValidation = CharacterValidation::EmailAddress;
        break;
    case ContentType::Password:
        lineType = LineType::SingleLine;
        inputType = InputType::Password;
        characterValidation = CharacterValidation::None;
        break;
    case ContentType::Pin:
        lineType = LineType::SingleLine;
        inputType = InputType::Password;
        characterValidation = CharacterValidation::Integer;
        break;
    case ContentType::Custom: break;
    }
    UpdateLabel();
}

// Replaces the whole text without running Validate or onValidateInput; only line breaks and the
// length limit are enforced.
void InputField::SetText(const std::string& value, bool notify) {
    std::string next = value;
    // Breaks are removed before the limit is applied, so they don't use up any of it.
    if (!multiLine()) std::erase_if(next, [](char c) { return c == '\n' || c == '\r'; });
    if (characterLimit_ > 0) next = Utf16Prefix(next, static_cast<size_t>(characterLimit_));
    // Compared after the clean-up, so a value that differs only in removed characters raises no
    // event.
    if (next == text_) return;
    text_ = std::move(next);
    // Positions are made valid before listeners run, since a listener may read the caret. The
    // label comes last and shows whatever text the listeners left.
    ClampPositions();
    if (notify) SendOnValueChanged();
    UpdateLabel();
}

void InputField::SendOnValueChanged() { onValueChanged.Invoke(text_); }

void InputField::UpdateLabel() {
    if (auto* p = placeholder.Get()) p->SetEnabled(text_.empty());
    auto* label = textComponent.Get();
    if (!label) return;
    std::string shown;
    if (inputType == InputType::Password) {
        std::u16string mask;
        // One mask character per code point rather than per unit, so an emoji that takes two units
        // shows as a single asterisk.
        for (size_t i = 0, n = CodePoints(text_).size(); i < n; ++i) mask += FromCodePoint(asteriskChar);
        shown = ToUtf8(mask);
    } else {
        shown = text_;
    }
    label->SetRichText(richText);
    label->SetText(shown);
}

// Returns the character to insert, possibly changed, or 0 to refuse it. The text is passed with
// the selection already removed, and pos is the insertion index in it.
char32_t InputField::Validate(const std::u16string& text, int pos, char32_t ch) const {
    switch (characterValidation) {
    case CharacterValidation::None: return ch;
    case CharacterValidation::Integer:
    case CharacterValidation::Decimal: {
        // Nothing goes in front of a minus sign.
        if (pos == 0 && !text.empty() && text[0] == u'-') return 0;
        if (IsDigit(ch)) return ch;
        // A minus is accepted only at the very start and only once.
        if (ch == U'-' && pos == 0 && text.find(u'-') == std::u16string::npos) return ch;
        if (characterValidation == CharacterValidation::Decimal && ch == U'.' && text.find(u'.') == std::u16string::npos)
            return ch;
        return 0;
    }
    case CharacterValidation::Alphanumeric: return IsAsciiLetter(ch) || IsDigit(ch) ? ch : 0;
    case CharacterValidation::Name: {
        // The start of the text counts as following a space, so the first letter is capitalised.
        char16_t before = pos > 0 ? text[static_cast<size_t>(pos - 1)] : u' ';
        if (IsLetter(ch)) {
            // Words start upper case and go on lower case.
            bool wordStart = before == u' ';
            // Only ASCII letters change case. An apostrophe does not start a word, so typing
            // o'BRIEN gives O'brien.
            if (ch < 0x80)
                return static_cast<char32_t>(wordStart ? std::toupper(static_cast<int>(ch)) : std::tolower(static_cast<int>(ch)));
            return ch;
        }
        // Separators need something before them and can't follow each other.
        if ((ch == U' ' || ch == U'\'') && pos > 0 && before != u' ' && before != u'\'') return ch;
        return 0;
    }
    case CharacterValidation::EmailAddress: {
        if (IsAsciiLetter(ch) || IsDigit(ch)) return ch;
        if (ch == U'@') return text.find(u'@') == std::u16string::npos ? ch : 0;
        static const std::u16string allowed = u"!#$%&'*+-/=?^_`{|}~";
        if (allowed.find(static_cast<char16_t>(ch)) != std::u16string::npos) return ch;
        if (ch == U'.') {
            char16_t before = pos > 0 ? text[static_cast<size_t>(pos - 1)] : u'.';
            char16_t after = pos < static_cast<int>(text.size()) ? text[static_cast<size_t>(pos)] : u'\n';
            return before != u'.' && after != u'.' ? ch : 0;
        }
        return 0;
    }
    }
    return ch;
}

// Removes the selected range and puts the caret where it began. Raising the event and refreshing
// the label are left to the caller.
void InputField::DeleteSelection() {
    if (!hasSelection()) return;
    std::u16string u = ToUtf16(text_);
    int from = std::min(anchor_, focus_), to = std::max(anchor_, focus_);
    u.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
    text_ = ToUtf8(u);
    anchor_ = focus_ = from;
}

void InputField::Insert(char32_t c) {
    if (readOnly) return;
    if (!multiLine() && (c == U'\n' || c == U'\r')) return;
    std::u16string u = ToUtf16(text_);
    int from = std::min(anchor_, focus_);
    // Works on a copy with the selection removed, so a refused character leaves both text and
    // selection untouched.
    std::u16string without = u;
    if (hasSelection()) without.erase(static_cast<size_t>(from), static_cast<size_t>(std::abs(anchor_ - focus_)));
    char32_t accepted = Validate(without, from, c);
    // The callback runs only for characters the built-in validation let through, and its answer is
    // not validated again. The index it gets counts UTF-16 units although the text is UTF-8.
    if (accepted != 0 && onValidateInput) accepted = onValidateInput(ToUtf8(without), from, accepted);
    if (accepted == 0) return;
    std::u16string piece = FromCodePoint(accepted);
    // The limit is checked after the selection is gone: with a limit of 3, typing x over the b of
    // "abc" still fits and gives "axc". A surrogate pair needs room for two units.
    if (characterLimit_ > 0 && static_cast<int>(without.size() + piece.size()) > characterLimit_) return;
    without.insert(static_cast<size_t>(from), piece);
    text_ = ToUtf8(without);
    anchor_ = focus_ = from + static_cast<int>(piece.size());
    SendOnValueChanged();
    UpdateLabel();
}

void InputField::Append(const std::string& input) {
    for (char32_t c : CodePoints(input)) {
        // Checked on every round because a listener run by Insert may end the editing.
        if (!allowInput_) break;
        Insert(c);
    }
}

// Applies one event and tells the caller whether editing should end. Finish only reports it; the
// caller does the deactivating.
InputField::EditState InputField::KeyPressed(const UITextEvent& e) {
    using Kind = UITextEvent::Kind;
    std::u16string u = ToUtf16(text_);
    int len = static_cast<int>(u.size());
    // Steps move over a surrogate pair as a whole, so the caret never splits one. With "a" and an
    // emoji the length is 3, and stepping back from 3 lands on 1.
    auto stepBack = [&](int pos) { return pos >= 2 && IsLow(u[static_cast<size_t>(pos - 1)]) && IsHigh(u[static_cast<size_t>(pos - 2)]) ? pos - 2 : std::max(0, pos - 1); };
    auto stepForward = [&](int pos) { return pos + 1 < len && IsHigh(u[static_cast<size_t>(pos)]) && IsLow(u[static_cast<size_t>(pos + 1)]) ? pos + 2 : std::min(len, pos + 1); };
    switch (e.kind) {
    case Kind::Backspace:
    case Kind::Delete:
        if (readOnly) break;
        if (hasSelection()) {
            DeleteSelection();
        } else {
            int from = e.kind == Kind::Backspace ? stepBack(focus_) : focus_;
            int to = e.kind == Kind::Backspace ? focus_ : stepForward(focus_);
            // Backspace at the start or Delete at the end has nothing to remove and raises no
            // event.
            if (from == to) break;
            u.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
            text_ = ToUtf8(u);
            anchor_ = focus_ = from;
        }
        SendOnValueChanged();
        UpdateLabel();
        break;
    case Kind::Left:
        // Without shift an arrow collapses the selection to its edge instead of moving on: from
        // 1..4, Left goes to 1 and Right to 4.
        if (hasSelection() && !e.shift) focus_ = std::min(anchor_, focus_);
        else focus_ = stepBack(focus_);
        if (!e.shift) anchor_ = focus_;
        break;
    case Kind::Right:
        if (hasSelection() && !e.shift) focus_ = std::max(anchor_, focus_);
        else focus_ = stepForward(focus_);
        if (!e.shift) anchor_ = focus_;
        break;
    case Kind::Home: MoveTextStart(e.shift); break;
    case Kind::End: MoveTextEnd(e.shift); break;
    case Kind::SelectAll:
        anchor_ = 0;
        focus_ = len;
        break;
    case Kind::Paste: Append(e.text); break;
    case Kind::Submit:
        if (lineType == LineType::MultiLineNewline) {
            // The line break goes through Insert, so validation and the character limit apply to
            // it too.
            Append("\n");
            break;
        }
        onSubmit.Invoke(text_);
        return EditState::Finish;
    case Kind::Cancel:
        // Only marks the cancel; DeactivateInputField puts the old text back.
        wasCanceled_ = true;
        return EditState::Finish;
    case Kind::Character: Append(e.text); break;
    }
    return EditState::Continue;
}

void InputField::ActivateInputField() {
    // The allowInput_ test keeps a click during editing from overwriting originalText_ and
    // resetting the selection.
    if (!textComponent || !IsActive() || !IsInteractable() || allowInput_) return;
    allowInput_ = true;
    originalText_ = text_;
    wasCanceled_ = false;
    if (onFocusSelectAll) {
        anchor_ = 0;
        focus_ = length();
    } else {
        MoveTextEnd(false);
    }
    UpdateLabel();
}

void InputField::DeactivateInputField() {
    if (!allowInput_) return;
    // Cleared before any event is raised, so a listener that deactivates the field again returns
    // at once.
    allowInput_ = false;
    // Restoring raises onValueChanged if the text differs. The flag stays set until the next
    // activation, so onEndEdit listeners can still read wasCanceled().
    if (wasCanceled_) SetText(originalText_);
    UpdateLabel();
    onEndEdit.Invoke(text_);
}

void InputField::OnSelect(BaseEventData& eventData) {
    Selectable::OnSelect(eventData);
    onSelect.Invoke(text_);
    if (shouldActivateOnSelect) ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& eventData) {
    // Ends editing first, so onEndEdit comes before onDeselect.
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
    onDeselect.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    // Lets a click resume editing in a field that is still selected after a submit.
    ActivateInputField();
}

void InputField::OnSubmit(BaseEventData&) {
    if (!IsActive() || !IsInteractable()) return;
    if (!allowInput_) ActivateInputField();
}

void InputField::OnUpdateSelected(BaseEventData& eventData) {
    if (!allowInput_) return;
    if (auto* module = eventData.currentInputModule()) {
        auto events = module->textEvents();
        for (const auto& e : events) {
            if (KeyPressed(e) == EditState::Finish) {
                // Events queued after a submit or cancel are dropped.
                DeactivateInputField();
                break;
            }
        }
    }
    // Marked used whenever the field was editing, even if no text event arrived.
    eventData.Use();
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    UpdateLabel();
}

void InputField::OnDisable() {
    // Ends editing before the base class shuts down, so onEndEdit is still raised.
    DeactivateInputField();
    Selectable::OnDisable();
}

} // namespace engine::ui
