/*
 * Drives a single text field through simulated text input and checks its content, caret, events
 * and displayed label. The fixture builds the field with a label and a placeholder and collects
 * what the three events report. Type and Press queue input and then run a frame, since the field
 * handles it during the update. Most tests first give the field focus, and they clear the
 * selection before focusing it again, because selecting an object that is already selected does
 * nothing.
 */
#include "UiFixture.h"

#include "engine/ui/InputField.h"
#include "engine/ui/TextComponent.h"

#include <vector>

namespace ui_test {
namespace {

using Kind = UITextEvent::Kind;

class InputFieldTest : public UiFixture {
protected:
    InputFieldTest() {
        auto* rt = Box("Name", {0, 0}, {200, 30});
        rt->gameObject()->AddComponent<Image>();
        label = Box("Text", {0, 0}, {200, 30}, rt)->gameObject()->AddComponent<Text>();
        // With raycasts off on both texts, a pointer over the field meets the field's own object
        // and not a child.
        label->SetRaycastTarget(false);
        placeholder = Box("Placeholder", {0, 0}, {200, 30}, rt)->gameObject()->AddComponent<Text>();
        placeholder->SetRaycastTarget(false);
        field = rt->gameObject()->AddComponent<InputField>();
        field->textComponent = label;
        field->placeholder = placeholder;
        // The listeners capture the fixture and append to its lists, so each list shows how often
        // an event fired and with which text.
        field->onValueChanged.AddListener(engine::Unowned([this](const std::string& t) { changes.push_back(t); }));
        field->onEndEdit.AddListener(engine::Unowned([this](const std::string& t) { ends.push_back(t); }));
        field->onSubmit.AddListener(engine::Unowned([this](const std::string& t) { submits.push_back(t); }));
        Frame();
    }
    void Focus() {
        field->Select();
        // ASSERT needs a function returning void, and a failure here leaves this helper only.
        ASSERT_TRUE(field->isFocused());
    }
    void Type(const std::string& text) {
        input->Type(text);
        Frame();
    }
    void Press(Kind kind, bool shift = false) {
        input->Key(kind, shift);
        Frame();
    }
    InputField* field = nullptr;
    Text* label = nullptr;
    Text* placeholder = nullptr;
    std::vector<std::string> changes, ends, submits;
};

TEST_F(InputFieldTest, TypingEditsAtTheCaretAndShowsTheText) {
    EXPECT_TRUE(placeholder->enabled());
    Focus();
    Type("abc");
    EXPECT_EQ(field->text(), "abc");
    // The change event fires once for each character, even though the three arrive in one frame.
    EXPECT_EQ(changes, (std::vector<std::string>{"a", "ab", "abc"}));
    EXPECT_EQ(label->text(), "abc");
    EXPECT_FALSE(placeholder->enabled());
    Press(Kind::Home);
    Type("X");
    Press(Kind::End);
    // Shift extends the selection over the "c", so the "Y" typed next replaces it: "Xabc" becomes
    // "XabY".
    Press(Kind::Left, true);
    Type("Y");
    EXPECT_EQ(field->text(), "XabY");
    Press(Kind::SelectAll);
    Press(Kind::Delete);
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(placeholder->enabled());
    // Typed markup stays text.
    Type("<b>hi</b>");
    EXPECT_EQ(label->GetParsedText(), "<b>hi</b>");
}

TEST_F(InputFieldTest, PositionsCountUtf16Units) {
    // The literal is split because a hex escape takes in as many hex digits as follow, and "b" is
    // one. The bytes are one emoji in UTF-8, which is two units in UTF-16.
    field->SetTextWithoutNotify("a\xF0\x9F\x98\x80" "b");
    EXPECT_TRUE(changes.empty());
    // Without this, focusing would select the text, and the test needs a bare caret at the end.
    field->onFocusSelectAll = false;
    Focus();
    // One unit for "a", two for the emoji and one for "b".
    EXPECT_EQ(field->caretPosition(), 4);
    Press(Kind::Left);
    EXPECT_EQ(field->caretPosition(), 3);
    Press(Kind::Left);
    EXPECT_EQ(field->caretPosition(), 1); // a pair is stepped over whole
    Press(Kind::Right);
    // The caret has moved from 1 over the pair to 3, and Backspace removes both units, which
    // brings it back to 1.
    Press(Kind::Backspace);
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(field->caretPosition(), 1);
    // The limit counts units: the emoji takes two of the four.
    field->SetCharacterLimit(4);
    Press(Kind::End);
    Type("\xF0\x9F\x98\x80" "cd");
    // "ab" uses two units and the emoji the other two, so "c" and "d" are refused.
    EXPECT_EQ(field->text(), "ab\xF0\x9F\x98\x80");
    field->MoveTextStart(false);
    field->MoveTextEnd(true);
    // The anchor stays where the selection began, and the focus is the end that moves.
    EXPECT_EQ(field->selectionAnchorPosition(), 0);
    EXPECT_EQ(field->selectionFocusPosition(), 4);
}

TEST_F(InputFieldTest, SubmitAndCancelEndEditing) {
    field->SetText("old");
    changes.clear();
    Focus();
    // Focusing selected the old text, so typing replaces it instead of adding to it.
    Type("new");
    Press(Kind::Submit);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(submits, std::vector<std::string>{"new"});
    EXPECT_EQ(ends, std::vector<std::string>{"new"});
    // Submitting ends the editing but keeps the object selected, which lets the next submit start
    // it again.
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), field->gameObject());

    // Submit on the selected field starts editing again; Escape puts the text back.
    input->Submit();
    Frame();
    ASSERT_TRUE(field->isFocused());
    Type("gone");
    Press(Kind::Cancel);
    EXPECT_FALSE(field->isFocused());
    EXPECT_TRUE(field->wasCanceled());
    EXPECT_EQ(field->text(), "new");
    // Cancelling raises the end event as well, with the restored text, but no submit event.
    EXPECT_EQ(ends.back(), "new");
    EXPECT_EQ(submits.size(), 1u);

    // Losing the selection ends editing too. (Selecting the selection again does nothing,
    // so editing is started directly.)
    field->ActivateInputField();
    ASSERT_TRUE(field->isFocused());
    eventSystem->SetSelectedGameObject(nullptr);
    EXPECT_FALSE(field->isFocused());
    // One each for the submit, the cancel and the lost selection.
    EXPECT_EQ(ends.size(), 3u);
}

TEST_F(InputFieldTest, ContentTypesValidateAndMask) {
    // Characters that do not suit the type are dropped one at a time while the rest go in. A minus
    // counts only at the front, a second decimal point or "@" is refused, and so is a dot straight
    // after a dot. Names get a capital at the start of each word, lower case elsewhere and single
    // spaces. Masking changes the label alone and shows one star per character, so the two-byte
    // letter in the password yields one star.
    const struct {
        InputField::ContentType type;
        const char* typed;
        const char* text;
        const char* shown;
    } cases[] = {
        {InputField::ContentType::IntegerNumber, "-1a2-3", "-123", "-123"},
        {InputField::ContentType::DecimalNumber, "1.2.3", "1.23", "1.23"},
        {InputField::ContentType::Alphanumeric, "ab-12 c", "ab12c", "ab12c"},
        {InputField::ContentType::Name, "jOHN  o'neil", "John O'neil", "John O'neil"},
        {InputField::ContentType::EmailAddress, "a@b@c..d", "a@bc.d", "a@bc.d"},
        {InputField::ContentType::Pin, "12ab3", "123", "***"},
        {InputField::ContentType::Password, "p\xC3\xA4ss", "p\xC3\xA4ss", "****"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        field->SetContentType(c.type);
        field->SetText("");
        Focus();
        Type(c.typed);
        EXPECT_EQ(field->text(), c.text);
        EXPECT_EQ(label->text(), c.shown);
        // Ends the editing, so that Focus works again in the next round.
        eventSystem->SetSelectedGameObject(nullptr);
    }
    // A validation hook has the last word.
    field->SetContentType(InputField::ContentType::Standard);
    // Returning 0 rejects the character; any other value is what gets inserted.
    field->onValidateInput = [](const std::string&, int, char32_t c) -> char32_t { return c == U'x' ? 0 : c; };
    field->SetText("");
    Focus();
    Type("axbx");
    EXPECT_EQ(field->text(), "ab");
}

TEST_F(InputFieldTest, LinesAndReadOnly) {
    field->SetText("one\ntwo");
    EXPECT_EQ(field->text(), "onetwo"); // a single-line field drops line breaks
    field->lineType = InputField::LineType::MultiLineNewline;
    field->onFocusSelectAll = false;
    Focus();
    // With this line type, Submit inserts a line break and editing goes on.
    Press(Kind::Submit);
    Type("x");
    EXPECT_EQ(field->text(), "onetwo\nx");
    EXPECT_TRUE(field->isFocused());
    eventSystem->SetSelectedGameObject(nullptr);
    field->readOnly = true;
    // A read-only field can still be focused; typing, Backspace and Paste just leave its text
    // alone.
    Focus();
    Type("y");
    Press(Kind::Backspace);
    Press(Kind::Paste);
    EXPECT_EQ(field->text(), "onetwo\nx");
    field->readOnly = false;
    // The field is still focused with the caret at the end, so the pasted text is appended, and
    // its line break is kept in a multi-line field.
    input->Paste("p\nq");
    Frame();
    EXPECT_EQ(field->text(), "onetwo\nxp\nq");
}

} // namespace
} // namespace ui_test
