/*
 * Turns source text into the text shown, measures it and breaks it into lines. Queries that need
 * lines run the same chain: Displayed strips tags and applies case, the result becomes UTF-16,
 * Widths gives one advance per unit, and Lines cuts it into index ranges. Text and widths share
 * their indices, so both must come from the same string. Nothing is cached, so each query measures
 * afresh, while setters only mark vertices or layout dirty.
 */
#include "engine/ui/TextComponent.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Utf16.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace engine::ui {

void TextComponent::Changed() {
    SetVerticesDirty();
    SetLayoutDirty();
}

void TextComponent::SetText(std::string value) {
    if (value == text_) return;
    text_ = std::move(value);
    Changed();
}

void TextComponent::SetRichText(bool value) {
    if (value == richText_) return;
    richText_ = value;
    Changed();
}

void TextComponent::SetMaxVisibleCharacters(int value) {
    // Negative counts become 0, which shows nothing.
    value = std::max(0, value);
    if (value == maxVisibleCharacters_) return;
    maxVisibleCharacters_ = value;
    // Layout stays untouched because measuring uses the whole text, not the visible part.
    SetVerticesDirty();
}

void TextComponent::SetFontSize(float value) {
    if (value == fontSize_) return;
    fontSize_ = value;
    Changed();
}

void TextComponent::SetFontStyle(FontStyles value) {
    if (value == fontStyle_) return;
    fontStyle_ = value;
    Changed();
}

void TextComponent::SetEnableWordWrapping(bool value) {
    if (value == wordWrapping_) return;
    wordWrapping_ = value;
    Changed();
}

void TextComponent::SetCharacterSpacing(float value) {
    if (value == characterSpacing_) return;
    characterSpacing_ = value;
    Changed();
}

void TextComponent::SetLineSpacing(float value) {
    if (value == lineSpacing_) return;
    lineSpacing_ = value;
    Changed();
}

std::string TextComponent::Displayed(const std::string& source, std::vector<std::string>* spriteTags) const {
    // Tags are stripped before the case change, so their names and values reach the parser as
    // written. The tag list is filled only with rich text on.
    std::string out = richText_ ? StripRichText(source, spriteTags) : source;
    // Small caps are shown as plain capitals, and upper case wins when lower case is set as well.
    bool upper = HasStyle(fontStyle_, FontStyles::UpperCase) || HasStyle(fontStyle_, FontStyles::SmallCaps);
    bool lower = HasStyle(fontStyle_, FontStyles::LowerCase);
    if (upper || lower)
        for (auto& c : out)
            c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                        : std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string TextComponent::GetParsedText() const { return Displayed(text_); }

int TextComponent::characterCount() const { return static_cast<int>(Utf16Length(GetParsedText())); }

std::string TextComponent::visibleText() const {
    return Utf16Prefix(GetParsedText(), static_cast<size_t>(maxVisibleCharacters_));
}

// Counts the raw source with its tags, unlike characterCount, which counts what is left after
// stripping.
int TextComponent::textLength() const { return static_cast<int>(Utf16Length(text_)); }

float TextComponent::Advance() const { return fontSize_ * (0.5f + characterSpacing_ / 100.0f); }

float TextComponent::LineHeight() const {
    // Without a font a line is 1.2 times the font size; size 20 with line spacing 10 then gives
    // 26.
    float face = font ? font->lineHeight() : 1.2f;
    return fontSize_ * (face + lineSpacing_ / 100.0f);
}

namespace {

const render::SpriteGlyph* Resolve(const render::SpriteSheet* sheet, const std::string& body) {
    if (!sheet) return nullptr;
    SpriteTag tag = ParseSpriteTag(body);
    // A tag that names another sheet resolves to nothing rather than to a glyph of this one.
    if (!tag.sheet.empty() && tag.sheet != sheet->name) return nullptr;
    // A name takes precedence over the index.
    if (!tag.name.empty()) return sheet->Find(tag.name);
    return sheet->At(tag.index);
}

} // namespace

std::vector<const render::SpriteGlyph*> TextComponent::ResolvedSprites() const {
    std::vector<std::string> tags;
    Displayed(text_, &tags);
    std::vector<const render::SpriteGlyph*> out;
    // Unresolved tags stay as null entries, so positions still match the order of the tags.
    for (auto& body : tags) out.push_back(Resolve(spriteAsset.get(), body));
    return out;
}

// The advance of each UTF-16 unit (the second unit of a surrogate pair adds nothing).
std::vector<float> TextComponent::Widths(const std::u16string& text, const std::vector<std::string>& spriteTags) const {
    std::vector<float> out(text.size(), 0.0f);
    const float spacing = fontSize_ * characterSpacing_ / 100.0f;
    // Pairs the nth placeholder character in the text with the nth sprite tag.
    size_t sprite = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        if (unit == u'\n') continue;
        if (unit == 0xFFFC && richText_) {
            const render::SpriteGlyph* glyph =
                sprite < spriteTags.size() ? Resolve(spriteAsset.get(), spriteTags[sprite]) : nullptr;
            // Advances even when the sprite did not resolve, or later placeholders would take the
            // wrong tag.
            ++sprite;
            if (glyph && glyph->rect.height > 0) {
                // Scales the sprite to the font's ascender and keeps its proportions: at size 20,
                // ascender 1 and scale 1, a 32 by 16 glyph is 40 wide.
                float height = (font ? font->ascender() : 1.0f) * fontSize_ * glyph->scale;
                out[i] = height * glyph->rect.width / glyph->rect.height + spacing;
            }
            continue;
        }
        if (!font) {
            out[i] = Advance();
            continue;
        }
        char32_t cp = unit;
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // Joins the two surrogates into one code point: D83D and DE00 give 1F600. The whole
            // advance goes to the first unit.
            cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            out[i] = font->Advance(cp) * fontSize_ + spacing;
            ++i;
            continue;
        }
        out[i] = font->Advance(cp) * fontSize_ + spacing;
        if (i + 1 < text.size()) out[i] += font->Kerning(cp, text[i + 1]) * fontSize_;
    }
    return out;
}

// Greedy wrapping at spaces; a word wider than the line breaks where it overflows.
std::vector<TextComponent::Line> TextComponent::Lines(const std::u16string& text, const std::vector<float>& widths,
                                                      float width) const {
    std::vector<Line> lines;
    // An infinite width turns wrapping off, leaving only the explicit line breaks.
    const bool wrap = wordWrapping_ && std::isfinite(width);
    // The slack keeps rounding errors from wrapping text laid out at exactly its own preferred
    // width.
    const float limit = width + 1e-3f;
    auto measure = [&](size_t b, size_t e) {
        float w = 0;
        for (size_t i = b; i < e; ++i) w += widths[i];
        return w;
    };
    size_t begin = 0;
    while (true) {
        size_t newline = text.find(u'\n', begin);
        size_t end = newline == std::u16string::npos ? text.size() : newline;
        size_t lineBegin = begin;
        while (wrap && measure(lineBegin, end) > limit) {
            float w = 0;
            size_t fit = lineBegin;
            while (fit < end && w + widths[fit] <= limit) w += widths[fit++];
            // Forces at least one unit onto the line; otherwise the loop would never end.
            if (fit == lineBegin) fit = lineBegin + 1; // one character wider than the line
            // Looks backwards for a space to break at. With advances of 10 and width 30, "ab cd"
            // fits three units, breaks at index 2 and yields "ab" and "cd".
            size_t cut = text.rfind(u' ', fit);
            if (fit < end && text[fit] == u' ') cut = fit;
            // A space at or before the line's start would make no progress, so the word itself is
            // broken at fit.
            if (cut == std::u16string::npos || cut <= lineBegin) {
                lines.push_back({lineBegin, fit, measure(lineBegin, fit)});
                lineBegin = fit;
            } else {
                lines.push_back({lineBegin, cut, measure(lineBegin, cut)});
                // Skips the space at the break, which belongs to neither line.
                lineBegin = cut + 1;
            }
        }
        // Pushed even when empty, so blank lines count and a trailing newline adds one more line.
        lines.push_back({lineBegin, end, measure(lineBegin, end)});
        if (newline == std::u16string::npos) break;
        begin = newline + 1;
    }
    return lines;
}

// The height is ignored; the result is the widest line by the number of lines times the line
// height.
Vector2 TextComponent::GetPreferredValues(const std::string& text, float width, float /*height*/) const {
    std::vector<std::string> tags;
    std::u16string shown = ToUtf16(Displayed(text, &tags));
    if (shown.empty()) return Vector2::zero;
    auto lines = Lines(shown, Widths(shown, tags), width);
    float widest = 0;
    for (auto& l : lines) widest = std::max(widest, l.width);
    return {widest, static_cast<float>(lines.size()) * LineHeight()};
}

Vector2 TextComponent::GetPreferredValues(float width, float height) const {
    return GetPreferredValues(text_, width, height);
}

Vector2 TextComponent::GetPreferredValues() const {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Infinite width means no wrapping, so this is the size of the text with its own line breaks
    // only.
    return GetPreferredValues(text_, inf, inf);
}

int TextComponent::lineCount() const {
    std::vector<std::string> tags;
    std::u16string shown = ToUtf16(Displayed(text_, &tags));
    if (shown.empty()) return 0;
    auto* rt = RectTransform::Of(gameObject());
    // An object without a rect is measured unwrapped.
    float width = rt ? rt->rect().width : std::numeric_limits<float>::infinity();
    return static_cast<int>(Lines(shown, Widths(shown, tags), width).size());
}

std::vector<std::string> TextComponent::GetDisplayedLines(float width, float height) const {
    std::vector<std::string> tags;
    std::u16string shown = ToUtf16(Displayed(text_, &tags));
    std::vector<std::string> out;
    if (shown.empty()) return out;
    auto widths = Widths(shown, tags);
    auto lines = Lines(shown, widths, width);
    size_t keep = lines.size();
    const bool cuts = overflowMode == TextOverflowModes::Truncate || overflowMode == TextOverflowModes::Ellipsis;
    if (cuts && std::isfinite(height)) {
        const float line = LineHeight();
        // Keeps only whole lines: height 60 with lines of 24 keeps 2. The small term stops
        // rounding from losing a line that fits exactly.
        keep = line > 0 ? std::min(lines.size(), static_cast<size_t>(std::floor(height / line + 1e-4f))) : lines.size();
    }
    for (size_t i = 0; i < keep; ++i) {
        auto& l = lines[i];
        std::u16string piece = shown.substr(l.begin, l.end - l.begin);
        // Only the last kept line gets the ellipsis, and only when lines after it were dropped.
        if (overflowMode == TextOverflowModes::Ellipsis && i + 1 == keep && keep < lines.size()) {
            float dots = font ? font->Advance(U'\u2026') * fontSize_ : Advance();
            size_t end = l.end;
            // Drops units from the end until the dots fit, then trailing spaces so the dots follow
            // the last word. With advances of 10 and width 50, "hello" becomes "hell" plus the
            // dots.
            float w = l.width;
            while (end > l.begin && w + dots > width + 1e-3f) w -= widths[--end];
            while (end > l.begin && shown[end - 1] == u' ') --end;
            piece = shown.substr(l.begin, end - l.begin) + u"\u2026";
        }
        out.push_back(ToUtf8(piece));
    }
    return out;
}

bool TextComponent::isTextOverflowing() const {
    auto* rt = RectTransform::Of(gameObject());
    if (!rt) return false;
    Rect r = rt->rect();
    // Tests height only, with the text wrapped to the rect's current width.
    return GetPreferredValues(text_, r.width, r.height).y > r.height + 1e-3f;
}

float TextComponent::preferredWidth() const { return GetPreferredValues().x; }

// Depends on the rect's current width, so the width has to be settled before this is read.
float TextComponent::preferredHeight() const {
    auto* rt = RectTransform::Of(gameObject());
    float width = rt ? rt->rect().width : std::numeric_limits<float>::infinity();
    return GetPreferredValues(text_, width, std::numeric_limits<float>::infinity()).y;
}

} // namespace engine::ui
