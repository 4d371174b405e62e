/*
 * Feeds short markup strings to StyleText and checks the per-character records it returns, by text
 * and by index. Characters flattens those records so that consumed tags show up as missing text. A
 * StyleCursor then walks the same records against displayed characters that differ from the
 * source, and DecodeUtf8 is checked separately on good and broken bytes.
 */
#include "engine/gl/TextStyle.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using namespace engine::gl;

std::u32string Characters(const std::vector<StyledChar>& styled) {
    std::u32string out;
    for (const auto& s : styled) out += s.character;
    return out;
}

TEST(TextStyleTest, MarkupBecomesStylesAndUnknownTagsStayText) {
    const auto styled = StyleText("a<b>b<i>c</i></b><color=#FF000080>d</color><size=50%>e</size><x>", 20, true);
    EXPECT_EQ(Characters(styled), U"abcde<x>");
    EXPECT_FALSE(styled[0].bold);
    EXPECT_TRUE(styled[1].bold);
    EXPECT_TRUE(styled[2].bold && styled[2].italic);
    // Indexes count surviving characters, not source bytes: "abcde" fills 0 to 4, so 3 is 'd' and
    // 5 is the '<' of the unknown tag.
    ASSERT_TRUE(styled[3].hasColour);
    EXPECT_FLOAT_EQ(styled[3].colour.r, 1.0f);
    // Alpha 0x80 is 128/255, about 0.502, hence the tolerance.
    EXPECT_NEAR(styled[3].colour.a, 0.5f, 0.01f);
    EXPECT_FALSE(styled[4].hasColour);
    // A percentage scales the base size: 50% of 20 is 10.
    EXPECT_FLOAT_EQ(styled[4].size, 10.0f);
    EXPECT_FLOAT_EQ(styled[5].size, 20.0f);
}

TEST(TextStyleTest, SpritesBreaksAndNoparseReadAsTheTextLayerReadsThem) {
    EXPECT_EQ(Characters(StyleText("go<sprite name=\"jump\">now<br>!", 10, true)), U"go\uFFFCnow\n!");
    EXPECT_EQ(Characters(StyleText("<noparse><b></noparse>", 10, true)), U"<b>");
    // Without rich text every character is literal, and an unclosed '<' is text.
    EXPECT_EQ(Characters(StyleText("<b>x", 10, false)), U"<b>x");
    EXPECT_EQ(Characters(StyleText("1 < 2", 10, true)), U"1 < 2");
    EXPECT_EQ(Characters(StyleText("<size=+4>a", 10, true)), U"a");
    // A signed size is added to the base: 10 + 4 = 14.
    EXPECT_FLOAT_EQ(StyleText("<size=+4>a", 10, true)[0].size, 14.0f);
    EXPECT_TRUE(StyleText("<color=red>a", 10, true)[0].hasColour);
    EXPECT_FALSE(StyleText("<color=nosuch>a", 10, true)[0].hasColour);
}

TEST(TextStyleTest, DisplayedLinesFindTheirStylesPastDroppedSpacesAndAddedEllipses) {
    const auto styled = StyleText("ab <b>cd</b>", 12, true);
    StyleCursor cursor(styled);
    // Wrapped into "ab" and "cd…" (the space at the wrap is gone, an ellipsis is added).
    EXPECT_FALSE(cursor.Next(U'a', 12).bold);
    EXPECT_FALSE(cursor.Next(U'b', 12).bold);
    // The cursor must pass over the styled space after 'b' to reach the bold 'c'.
    EXPECT_TRUE(cursor.Next(U'c', 12).bold);
    EXPECT_TRUE(cursor.Next(U'D', 12).bold); // upper-case style
    const StyledChar ellipsis = cursor.Next(U'\u2026', 12);
    EXPECT_EQ(ellipsis.character, U'\u2026');
    EXPECT_TRUE(ellipsis.bold);
}

TEST(TextStyleTest, Utf8DecodesAndMarksBadBytes) {
    EXPECT_EQ(DecodeUtf8("h\xC3\xA9\xE2\x80\xA6"), U"h\u00E9\u2026");
    EXPECT_EQ(DecodeUtf8("a\xC3"), U"a\uFFFD");
    // The literal is split because a hex escape takes every hex digit after it, and 'b' is one.
    EXPECT_EQ(DecodeUtf8("\xFF" "b"), U"\uFFFDb");
}

} // namespace
