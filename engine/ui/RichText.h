#pragma once
// The rich-text markup of text components: "<b>", "<color=#RRGGBB>", "<size=..>",
// "<alpha=#00>", "<indent=10%>", "<sprite ...>" and the other known tags are markup;
// unknown tags are plain text. "<noparse>" keeps its contents literal, "<br>" breaks
// the line, a sprite counts as one character, and the case tags change the case of
// what they enclose (ASCII letters).
#include <string>
#include <string_view>
#include <vector>

namespace engine::ui {

// The text with the markup taken out. With `spriteTags`, the body of each sprite tag
// ("sprite name=\"A\"") in the order of their U+FFFC placeholders.
std::string StripRichText(std::string_view text, std::vector<std::string>* spriteTags = nullptr);

// What a sprite tag names: <sprite=3>, <sprite index=3>, <sprite name="jump">,
// <sprite="Sheet" name="jump"> (the sheet's name before the glyph's).
struct SpriteTag {
    std::string sheet;
    std::string name;
    int index = -1;
};
SpriteTag ParseSpriteTag(std::string_view body);
// Whether `name` (without "<", "/" and "=...") is a known tag.
bool IsRichTextTag(std::string_view name);

} // namespace engine::ui
