#pragma once
// A text field: selecting it (or clicking it) starts editing, typed text goes in at
// the caret, Enter submits (or breaks the line in a multi-line field), Escape puts
// back the text editing started with. Positions (caret, selection, character limit)
// count UTF-16 units. The text shows in `textComponent` with rich text off unless
// `richText` is set, so typed markup stays plain text; `placeholder` shows while the
// field is empty.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIInputSource.h"

#include <functional>
#include <string>

namespace engine::ui {

class TextComponent;

class InputField : public Selectable,
                   public IUpdateSelectedHandler,
                   public IPointerClickHandler,
                   public ISubmitHandler {
    ENGINE_COMPONENT(InputField)
public:
    void Reflect(FieldVisitor& v) override;
    enum class ContentType { Standard, Autocorrected, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress, Password, Pin, Custom };
    enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };
    enum class CharacterValidation { None, Integer, Decimal, Alphanumeric, Name, EmailAddress };
    enum class InputType { Standard, AutoCorrect, Password };

    Ref<TextComponent> textComponent;
    Ref<Graphic> placeholder;

    const std::string& text() const { return text_; }
    // Raises onValueChanged when the text changes.
    void SetText(const std::string& value) { SetText(value, true); }
    void SetTextWithoutNotify(const std::string& value) { SetText(value, false); }

    // 0 is no limit.
    int characterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int value);
    ContentType contentType() const { return contentType_; }
    // Sets the line type, validation and input type that go with the content type.
    void SetContentType(ContentType value);
    LineType lineType = LineType::SingleLine;
    CharacterValidation characterValidation = CharacterValidation::None;
    InputType inputType = InputType::Standard;
    bool readOnly = false;
    bool richText = false;
    char32_t asteriskChar = U'*';
    bool shouldActivateOnSelect = true;
    // Editing starts with all text selected (else with the caret at the end).
    bool onFocusSelectAll = true;
    // Last say on each typed character: answer it (changed or not), or 0 to drop it.
    std::function<char32_t(const std::string& text, int charIndex, char32_t addedChar)> onValidateInput;

    EventList<std::string> onValueChanged;
    // Editing ended (submit, cancel, deselection).
    EventList<std::string> onEndEdit;
    // Enter in a field that submits.
    EventList<std::string> onSubmit;
    EventList<std::string> onSelect;
    EventList<std::string> onDeselect;

    // Accepting input.
    bool isFocused() const { return allowInput_; }
    bool wasCanceled() const { return wasCanceled_; }
    void ActivateInputField();
    void DeactivateInputField();

    int caretPosition() const { return focus_; }
    void SetCaretPosition(int value);
    int selectionAnchorPosition() const { return anchor_; }
    void SetSelectionAnchorPosition(int value);
    int selectionFocusPosition() const { return focus_; }
    void SetSelectionFocusPosition(int value);
    // The caret to the end (or start); with shift the selection stretches there.
    void MoveTextEnd(bool shift);
    void MoveTextStart(bool shift);
    // Refreshes the shown text and placeholder.
    void ForceLabelUpdate() { UpdateLabel(); }

    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;
    void OnUpdateSelected(BaseEventData& eventData) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    enum class EditState { Continue, Finish };
    EditState KeyPressed(const UITextEvent& e);
    void SetText(const std::string& value, bool notify);
    void Append(const std::string& input);
    void Insert(char32_t c);
    void DeleteSelection();
    void SendOnValueChanged();
    void UpdateLabel();
    void ClampPositions();
    char32_t Validate(const std::u16string& text, int pos, char32_t ch) const;
    bool multiLine() const { return lineType != LineType::SingleLine; }
    bool hasSelection() const { return anchor_ != focus_; }
    int length() const;

    std::string text_;
    std::string originalText_;
    int characterLimit_ = 0;
    ContentType contentType_ = ContentType::Standard;
    bool allowInput_ = false;
    bool wasCanceled_ = false;
    int anchor_ = 0;
    int focus_ = 0;
};

} // namespace engine::ui
