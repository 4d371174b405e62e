/*
 * Checks text measurement, wrapping, overflow handling and sprite tags against a real font file.
 * The fixture loads the font and puts it on a label of size 20, and the tests work out the
 * expected sizes from the font's own advances and line height instead of fixed pixel numbers.
 * Sizes are read through GetPreferredValues and line breaks through GetDisplayedLines, both of
 * which take the box as arguments. Only the overflow flag depends on the label's actual rectangle.
 */
#include "engine/core/GameObject.h"
#include "engine/ui/FontAsset.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace engine;
using namespace engine::ui;

class FontText : public testkit::WorldFixture {
protected:
    void SetUp() override {
        std::string error;
        font = FontAsset::Load("fonts/DejaVuSans.ttf", error);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the font
        // without checking it again.
        ASSERT_TRUE(font) << error;
        text = RectTransform::Create("label")->gameObject()->AddComponent<Text>();
        text->font = font;
        // The size must stay equal to the factor 20 in Width and in the line heights of the tests,
        // or the expected values no longer match.
        text->SetFontSize(20);
    }
    // Adds up the advances, which are fractions of the font size, and scales them to 20. Each char
    // is taken as one code point, so this works for ASCII only; the ellipsis is therefore added by
    // hand where it is needed.
    float Width(const std::string& s) {
        float w = 0;
        for (char c : s) w += font->Advance(static_cast<char32_t>(c)) * 20;
        return w;
    }
    std::shared_ptr<FontAsset> font;
    Text* text = nullptr;
};

TEST_F(FontText, TheFaceGivesRealMetricsInFontUnits) {
    EXPECT_EQ(font->familyName(), "DejaVu Sans");
    EXPECT_GT(font->ascender(), 0.5f);
    EXPECT_LT(font->descender(), 0.0f);
    // The descender is negative, so subtracting it adds the depth below the baseline to the
    // ascender.
    EXPECT_GT(font->lineHeight(), font->ascender() - font->descender() - 0.01f);
    // Proportional: a wide letter is wider than a narrow one; advances are whole font units.
    EXPECT_GT(font->Advance(U'M'), 2 * font->Advance(U'i') - 0.01f);
    // Multiplying by the units per em turns the fraction back into font units, where a value that
    // was not whole would show that the advance had been rounded or altered.
    float units = font->Advance(U'M') * static_cast<float>(font->unitsPerEm());
    EXPECT_FLOAT_EQ(units, std::round(units));
    EXPECT_TRUE(font->HasCharacter(U'\u00e9'));
    EXPECT_FALSE(font->HasCharacter(U'\u0378')); // unassigned

    std::string error;
    // Loading reports failure through an empty result and a message in error, and the two causes
    // can be told apart by that message.
    EXPECT_FALSE(FontAsset::FromBytes("not a font at all", "junk", error));
    EXPECT_NE(error.find("not a scalable font"), std::string::npos);
    EXPECT_FALSE(FontAsset::Load("fonts/Missing.ttf", error));
    EXPECT_NE(error.find("cannot be opened"), std::string::npos);
}

TEST_F(FontText, PreferredSizesAndWrappingFollowTheGlyphAdvances) {
    const float line = font->lineHeight() * 20;
    const float hello = Width("hello"), world = Width("world"), both = Width("hello world");
    struct Case {
        const char* what;
        std::string text;
        float width;
        Vector2 size;
        int lines;
    };
    // A width equal to the text still counts as fitting, while one unit less forces a break. After
    // a break at the space, the space adds nothing to the width, so the result is the wider of the
    // two words. "hello" at one unit too narrow splits into "hell" and "o", and eight i's in room
    // for four and a half make two lines of four.
    const Case cases[] = {
        {"unbounded", "hello world", INFINITY, {both, line}, 1},
        {"exactly wide enough", "hello world", both, {both, line}, 1},
        {"breaks at the space", "hello world", both - 1, {std::max(hello, world), 2 * line}, 2},
        {"a word wider than the line breaks inside", "hello", hello - 1, {Width("hell"), 2 * line}, 2},
        {"newlines always break", "hello\nworld", INFINITY, {std::max(hello, world), 2 * line}, 2},
        {"narrow letters fit more", "iiiiiiii", Width("iiii") + 0.5f, {Width("iiii"), 2 * line}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        text->SetText(c.text);
        Vector2 size = text->GetPreferredValues(c.width, INFINITY);
        EXPECT_NEAR(size.x, c.size.x, 0.01f);
        EXPECT_NEAR(size.y, c.size.y, 0.01f);
        EXPECT_EQ(static_cast<int>(text->GetDisplayedLines(c.width, INFINITY).size()), c.lines);
    }
    // Without wrapping, even a width of 10 leaves the text on a single line.
    text->SetEnableWordWrapping(false);
    text->SetText("hello world");
    EXPECT_NEAR(text->GetPreferredValues(10, INFINITY).y, line, 0.01f);
}

TEST_F(FontText, OverflowModesCutToTheBox) {
    const float line = font->lineHeight() * 20;
    text->SetText("one two six");
    // Leaves room for "two" with an ellipsis after it, but not for two words side by side. The
    // extra 0.5 keeps rounding from causing a break.
    const float width = Width("two") + font->Advance(U'\u2026') * 20 + 0.5f; // one word a line
    struct Case {
        TextOverflowModes mode;
        float height;
        std::vector<std::string> lines;
    };
    // Overflow and Masking keep the lines that do not fit. Truncate keeps whole lines only: 2.5
    // lines of height show two, and half a line shows none. Ellipsis at two lines marks the last
    // visible line, and at three lines it changes nothing because the text fits.
    const Case cases[] = {
        {TextOverflowModes::Overflow, line * 1.5f, {"one", "two", "six"}},
        {TextOverflowModes::Masking, line * 1.5f, {"one", "two", "six"}},
        {TextOverflowModes::Truncate, line * 2.5f, {"one", "two"}},
        {TextOverflowModes::Truncate, line * 0.5f, {}},
        {TextOverflowModes::Ellipsis, line * 2.0f, {"one", "two\u2026"}},
        {TextOverflowModes::Ellipsis, line * 3.0f, {"one", "two", "six"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        text->overflowMode = c.mode;
        EXPECT_EQ(text->GetDisplayedLines(width, c.height), c.lines);
    }
    auto* rt = RectTransform::Of(text->gameObject());
    ASSERT_TRUE(rt);
    // The flag takes the box from the label's own rectangle, so the size is set here instead of
    // being passed in. Three lines overflow a height of two and fit exactly in three.
    rt->SetSizeDelta({width, line * 2});
    EXPECT_TRUE(text->isTextOverflowing());
    rt->SetSizeDelta({width, line * 3});
    EXPECT_FALSE(text->isTextOverflowing());
}

TEST_F(FontText, SpriteTagsResolveAgainstTheSheetAndPlayerTextKeepsThemLiteral) {
    auto sheet = std::make_shared<render::SpriteSheet>();
    sheet->name = "Buttons";
    // The order matters, since tags can address a glyph by its zero-based position: index 1 is
    // "use".
    sheet->glyphs = {{"jump", 0, Rect(0, 0, 64, 32), 1.0f}, {"use", 0, Rect(64, 0, 32, 32), 1.0f}};
    text->spriteAsset = sheet;
    const float ascent = font->ascender() * 20;
    struct Case {
        const char* markup;
        float spriteWidth;
        bool resolved;
    };
    // A sprite is scaled so that its height equals the ascent and keeps its proportions: 64 by 32
    // becomes twice the ascent wide, 32 by 32 once. A wrong sheet name or an unknown glyph name
    // leaves the tag unresolved with no width.
    const Case cases[] = {
        {"<sprite name=\"jump\">", ascent * 2, true},  {"<sprite index=1>", ascent, true},
        {"<sprite=1>", ascent, true},                  {"<sprite=\"Buttons\" name=\"use\">", ascent, true},
        {"<sprite=\"Other\" name=\"use\">", 0, false}, {"<sprite name=\"fly\">", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        text->SetText(std::string("a") + c.markup);
        auto sprites = text->ResolvedSprites();
        // An unresolved tag still has its entry, a null one, so the list always matches the single
        // tag in the text.
        ASSERT_EQ(sprites.size(), 1u);
        EXPECT_EQ(sprites[0] != nullptr, c.resolved);
        EXPECT_NEAR(text->GetPreferredValues().x, Width("a") + c.spriteWidth, 0.01f);
    }
    // A nickname is shown as typed: no markup, no sprites.
    text->SetPlainText("<sprite=0>");
    EXPECT_FALSE(text->richText());
    EXPECT_EQ(text->GetParsedText(), "<sprite=0>");
    EXPECT_TRUE(text->ResolvedSprites().empty());
    EXPECT_NEAR(text->GetPreferredValues().x, Width("<sprite=0>"), 0.01f);
}

} // namespace
