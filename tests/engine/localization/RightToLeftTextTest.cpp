#include "engine/localization/RightToLeftText.h"

#include <gtest/gtest.h>

namespace {

using engine::localization::FixRightToLeftForDisplay;

TEST(RightToLeftText, VisualOrderPerLine) {
    const std::pair<const char*, const char*> cases[] = {
        // Hebrew letters reverse; a number and a Latin word keep their reading order.
        {"\u05d0\u05d1\u05d2", "\u05d2\u05d1\u05d0"},
        {"\u05d0 123 \u05d1", "\u05d1 123 \u05d0"},
        {"\u05d0 3.5% ok", "ok 3.5% \u05d0"},
        // Brackets are mirrored, so they still open towards the text.
        {"(\u05d0)", "(\u05d0)"},
        // Lines stay in order, each one reordered by itself.
        {"\u05d0 \u05d1\n\u05d2 \u05d3", "\u05d1 \u05d0\n\u05d3 \u05d2"},
        {"", ""},
        {"plain", "plain"},
    };
    for (auto [logical, visual] : cases) EXPECT_EQ(FixRightToLeftForDisplay(logical), visual) << logical;
}

TEST(RightToLeftText, ArabicLettersTakeTheirJoinedForms) {
    // kaf teh beh: initial, medial, final; then the word in visual order.
    EXPECT_EQ(FixRightToLeftForDisplay("\u0643\u062a\u0628"), "\ufe90\ufe98\ufedb");
    // Lam followed by alef becomes one ligature: alone, and joined to a seen before it
    // (alef joins only backwards, so the meem after it stands alone).
    EXPECT_EQ(FixRightToLeftForDisplay("\u0644\u0627"), "\ufefb");
    EXPECT_EQ(FixRightToLeftForDisplay("\u0633\u0644\u0627\u0645"), "\ufee1\ufefc\ufeb3");
}

TEST(RightToLeftText, InvalidUtf8BecomesReplacementCharacters) {
    EXPECT_EQ(FixRightToLeftForDisplay("\xff\xfe"), "\ufffd\ufffd");
}

} // namespace
