#pragma once
// Text on a canvas (`Text`) or in the world (`WorldText`), and their common base.
// `text` is kept exactly as set; with richText the markup is parsed out for display
// (turn it off for text that players typed). maxVisibleCharacters counts UTF-16
// units of the displayed text.
//
// Sizes come from the font asset's metrics: each character advances by its glyph's
// advance at fontSize (plus characterSpacing hundredths of the font size), a line is the
// face's line height (plus lineSpacing hundredths), a <sprite> is as wide as the sprite
// sheet's glyph drawn at the ascender's height. Without a font a fixed model stands in:
// each UTF-16 unit advances fontSize × 0.5 and a line is fontSize × 1.2 tall. Markup
// that changes sizes does not enter either.
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/render/Texture.h"
#include "engine/ui/FontAsset.h"
#include "engine/ui/TextAnchor.h"

#include <memory>

#include <string>
#include <vector>

namespace engine::ui {

enum class FontStyles : int {
    Normal = 0,
    Bold = 1,
    Italic = 2,
    Underline = 4,
    LowerCase = 8,
    UpperCase = 16,
    SmallCaps = 32,
    Strikethrough = 64,
};
constexpr FontStyles operator|(FontStyles a, FontStyles b) {
    return static_cast<FontStyles>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasStyle(FontStyles set, FontStyles style) {
    return (static_cast<int>(set) & static_cast<int>(style)) != 0;
}

enum class TextOverflowModes { Overflow, Ellipsis, Masking, Truncate };

class TextComponent : public Graphic, public ILayoutElement {
public:
    static constexpr int kAllCharactersVisible = 99999;
    void Reflect(FieldVisitor& v) override;

    const std::string& text() const { return text_; }
    virtual void SetText(std::string value);
    bool richText() const { return richText_; }
    void SetRichText(bool value);
    // Text a player or a server provided (nicknames, messages): shown as it is, with
    // rich-text parsing turned off so markup in it changes nothing.
    void SetPlainText(std::string value) {
        SetRichText(false);
        SetText(std::move(value));
    }
    int maxVisibleCharacters() const { return maxVisibleCharacters_; }
    // Negative values count as 0.
    void SetMaxVisibleCharacters(int value);

    float fontSize() const { return fontSize_; }
    void SetFontSize(float value);
    FontStyles fontStyle() const { return fontStyle_; }
    void SetFontStyle(FontStyles value);
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool enableWordWrapping() const { return wordWrapping_; }
    void SetEnableWordWrapping(bool value);
    TextOverflowModes overflowMode = TextOverflowModes::Overflow;
    float characterSpacing() const { return characterSpacing_; }
    void SetCharacterSpacing(float value);
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float value);
    std::shared_ptr<FontAsset> font;
    // Where <sprite> tags find their glyphs.
    std::shared_ptr<render::SpriteSheet> spriteAsset;

    // The text as displayed: markup removed (with richText) and the case styles applied.
    std::string GetParsedText() const;
    // UTF-16 units of the displayed text.
    int characterCount() const;
    // The displayed text cut to maxVisibleCharacters.
    std::string visibleText() const;
    // UTF-16 units of `text` as set, markup included.
    int textLength() const;

    // The size the text wants with no bounds, or within `width` (wrapping when enabled).
    Vector2 GetPreferredValues() const;
    Vector2 GetPreferredValues(float width, float height) const;
    Vector2 GetPreferredValues(const std::string& text, float width, float height) const;
    // Lines at the rect's current width.
    int lineCount() const;
    // The lines shown in a width x height box: wrapped when enabled, then cut to the box
    // by the overflow mode (Truncate drops lines that do not fit whole; Ellipsis also ends
    // the last shown line with "…" when text was cut). Overflow and Masking keep all.
    std::vector<std::string> GetDisplayedLines(float width, float height) const;
    // Whether the text needs more height than the rect has.
    bool isTextOverflowing() const;
    // The sprite sheet glyph of each <sprite> of the displayed text, in order (null where
    // the tag names none of the sheet's glyphs or rich text is off).
    std::vector<const render::SpriteGlyph*> ResolvedSprites() const;
    // Re-measures now (a rebuild of the text's geometry in the window build).
    void ForceMeshUpdate() { SetVerticesDirty(); }

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() const override { return 0; }
    float preferredWidth() const override;
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return 0; }
    float preferredHeight() const override;
    float flexibleHeight() const override { return -1; }
    int layoutPriority() const override { return 0; }

protected:
    TextComponent() = default;

private:
    std::string Displayed(const std::string& source, std::vector<std::string>* spriteTags = nullptr) const;
    struct Line {
        size_t begin, end; // UTF-16 units of the displayed text
        float width;
    };
    std::vector<float> Widths(const std::u16string& text, const std::vector<std::string>& spriteTags) const;
    std::vector<Line> Lines(const std::u16string& text, const std::vector<float>& widths, float width) const;
    float Advance() const;
    float LineHeight() const;
    void Changed();

    std::string text_;
    bool richText_ = true;
    int maxVisibleCharacters_ = kAllCharactersVisible;
    float fontSize_ = 36.0f;
    FontStyles fontStyle_ = FontStyles::Normal;
    bool wordWrapping_ = true;
    float characterSpacing_ = 0;
    float lineSpacing_ = 0;
};

// Text on a canvas.
class Text : public TextComponent {
    ENGINE_COMPONENT(Text)
};

// The older canvas text; measured like the others.
class LegacyText : public TextComponent {
    ENGINE_COMPONENT(LegacyText)
};

// Text placed in the world; it takes no pointer hits.
class WorldText : public TextComponent {
    ENGINE_COMPONENT(WorldText)
public:
    WorldText() { SetRaycastTarget(false); }
};

} // namespace engine::ui
