/*
 * Checks what a text component keeps, parses, reveals and measures, and the UTF-16 helpers on
 * their own. Markup stays in the text as set, while parsed and visible text are derived from it.
 * Character counts are in UTF-16 units, so limits can fall inside a character. Sizes depend on
 * font size, wrapping and, for the component's own height and line count, the width of its rect.
 */
#include "UiFixture.h"

#include "engine/ui/RichText.h"
#include "engine/ui/TextComponent.h"
#include "engine/ui/Utf16.h"

namespace ui_test {
namespace {

class TextTest : public UiFixture {
protected:
    // The base constructor has already made the canvas when this initialiser runs, and Box needs
    // it as the default parent.
    Text* label = Box("Label", {0, 0}, {200, 50})->gameObject()->AddComponent<Text>();
};

TEST_F(TextTest, RichTextMarkupIsParsedOnlyWhenEnabled) {
    const struct {
        const char* text;
        const char* parsed;
    } cases[] = {
        {"<b>Bold</b> and <color=#1FA84C>green</color>", "Bold and green"},
        {"<indent=10%>. Oxygen</indent>\n<indent=6%>x</indent>", ". Oxygen\nx"},
        {"<alpha=#00>hidden<alpha=#FF>", "hidden"},
        {"a<br>b", "a\nb"},
        {"<sprite=\"tool_sprite_sheet\" name=\"research\">x", "\xEF\xBF\xBCx"},
        {"<uppercase>shout</uppercase> <#FF0000>red", "SHOUT red"},
        {"<noparse><b></noparse>", "<b>"},
        {"<unknown>tag</unknown> and 1 < 2 > 0", "<unknown>tag</unknown> and 1 < 2 > 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        label->SetRichText(true);
        label->SetText(c.text);
        EXPECT_EQ(label->text(), c.text); // kept as set
        EXPECT_EQ(label->GetParsedText(), c.parsed);
        label->SetRichText(false);
        EXPECT_EQ(label->GetParsedText(), c.text);
    }
}

TEST_F(TextTest, VisibleCharactersCountUtf16Units) {
    // "é" is one unit, the emoji two.
    label->SetText("h\xC3\xA9\xF0\x9F\x98\x80!");
    EXPECT_EQ(label->textLength(), 5);
    EXPECT_EQ(label->characterCount(), 5);
    const struct {
        int max;
        const char* visible;
    } cases[] = {{0, ""}, {2, "h\xC3\xA9"}, {3, "h\xC3\xA9"}, {4, "h\xC3\xA9\xF0\x9F\x98\x80"}, {99, "h\xC3\xA9\xF0\x9F\x98\x80!"}};
    for (const auto& c : cases) {
        label->SetMaxVisibleCharacters(c.max);
        EXPECT_EQ(label->visibleText(), c.visible) << c.max;
    }
    // Markup takes no visible characters.
    label->SetText("<b>ab</b>c");
    label->SetMaxVisibleCharacters(2);
    EXPECT_EQ(label->visibleText(), "ab");
    // textLength counts the markup too: 3 + 2 + 4 + 1 = 10 units. A negative limit is stored as 0.
    EXPECT_EQ(label->textLength(), 10);
    label->SetMaxVisibleCharacters(-3);
    EXPECT_EQ(label->maxVisibleCharacters(), 0);
}

TEST_F(TextTest, PreferredSizeFollowsTheWidthModel) {
    label->SetFontSize(20);
    label->SetText("abcd efgh");
    // 9 units of 10 wide, one line 24 high.
    ExpectNear(label->GetPreferredValues(), {90, 24});
    // Wrapped at 50: "abcd" and "efgh".
    ExpectNear(label->GetPreferredValues(50, 0), {40, 48});
    label->SetEnableWordWrapping(false);
    ExpectNear(label->GetPreferredValues(50, 0), {90, 24});
    label->SetEnableWordWrapping(true);
    label->rectTransform()->SetSizeDelta({45, 50});
    EXPECT_EQ(label->lineCount(), 2);
    // The preferred width ignores wrapping, while the preferred height follows the two lines that
    // fit a width of 45.
    EXPECT_FLOAT_EQ(label->preferredWidth(), 90);
    EXPECT_FLOAT_EQ(label->preferredHeight(), 48);
    label->SetFontStyle(FontStyles::UpperCase);
    EXPECT_EQ(label->GetParsedText(), "ABCD EFGH");
}

TEST(Utf16, ConversionsAndInvalidBytes) {
    EXPECT_EQ(Utf16Length("\xF0\x9F\x98\x80"), 2u);
    EXPECT_EQ(ToUtf8(ToUtf16("a\xC3\xA9\xF0\x9F\x98\x80")), "a\xC3\xA9\xF0\x9F\x98\x80");
    // A stray continuation byte and a cut sequence each become one replacement character.
    EXPECT_EQ(ToUtf16("\x80z\xE2\x82"), std::u16string(u"\uFFFDz\uFFFD\uFFFD"));
    // The emoji needs two units, so a prefix of one unit is empty instead of half a pair.
    EXPECT_EQ(Utf16Prefix("\xF0\x9F\x98\x80x", 1), "");
    // A high surrogate without its partner has no UTF-8 form and becomes U+FFFD.
    EXPECT_EQ(ToUtf8(std::u16string(1, static_cast<char16_t>(0xD800))), "\xEF\xBF\xBD");
}

} // namespace
} // namespace ui_test
