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
    value = std::max(0, value);
    if (value == maxVisibleCharacters_) return;
    maxVisibleCharacters_ = value;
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

std::string TextComponent::Displayed(const std::string& source) const {
    std::string out = richText_ ? StripRichText(source) : source;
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

int TextComponent::textLength() const { return static_cast<int>(Utf16Length(text_)); }

float TextComponent::Advance() const { return fontSize_ * (0.5f + characterSpacing_ / 100.0f); }
float TextComponent::LineHeight() const { return fontSize_ * (1.2f + lineSpacing_ / 100.0f); }

// Greedy wrapping at spaces; a word wider than the line breaks where it overflows.
std::vector<std::u16string> TextComponent::Lines(const std::u16string& text, float width) const {
    std::vector<std::u16string> lines;
    float advance = Advance();
    size_t perLine = std::numeric_limits<size_t>::max();
    if (wordWrapping_ && std::isfinite(width) && advance > 0)
        perLine = std::max<size_t>(1, static_cast<size_t>(std::floor(width / advance + 1e-4f)));
    size_t start = 0;
    while (true) {
        size_t newline = text.find(u'\n', start);
        std::u16string paragraph = text.substr(start, newline == std::u16string::npos ? std::u16string::npos : newline - start);
        while (paragraph.size() > perLine) {
            size_t cut = paragraph.rfind(u' ', perLine);
            if (cut == std::u16string::npos || cut == 0) {
                lines.push_back(paragraph.substr(0, perLine));
                paragraph.erase(0, perLine);
            } else {
                lines.push_back(paragraph.substr(0, cut));
                paragraph.erase(0, cut + 1);
            }
        }
        lines.push_back(paragraph);
        if (newline == std::u16string::npos) break;
        start = newline + 1;
    }
    return lines;
}

Vector2 TextComponent::GetPreferredValues(const std::string& text, float width, float /*height*/) const {
    std::u16string shown = ToUtf16(Displayed(text));
    if (shown.empty()) return Vector2::zero;
    auto lines = Lines(shown, width);
    size_t widest = 0;
    for (auto& l : lines) widest = std::max(widest, l.size());
    return {static_cast<float>(widest) * Advance(), static_cast<float>(lines.size()) * LineHeight()};
}

Vector2 TextComponent::GetPreferredValues(float width, float height) const {
    return GetPreferredValues(text_, width, height);
}

Vector2 TextComponent::GetPreferredValues() const {
    constexpr float inf = std::numeric_limits<float>::infinity();
    return GetPreferredValues(text_, inf, inf);
}

int TextComponent::lineCount() const {
    std::u16string shown = ToUtf16(GetParsedText());
    if (shown.empty()) return 0;
    auto* rt = RectTransform::Of(gameObject());
    float width = rt ? rt->rect().width : std::numeric_limits<float>::infinity();
    return static_cast<int>(Lines(shown, width).size());
}

float TextComponent::preferredWidth() const { return GetPreferredValues().x; }

float TextComponent::preferredHeight() const {
    auto* rt = RectTransform::Of(gameObject());
    float width = rt ? rt->rect().width : std::numeric_limits<float>::infinity();
    return GetPreferredValues(text_, width, std::numeric_limits<float>::infinity()).y;
}

} // namespace engine::ui
