#pragma once
// The rich-text markup of text components: "<b>", "<color=#RRGGBB>", "<size=..>",
// "<alpha=#00>", "<indent=10%>", "<sprite ...>" and the other known tags are markup;
// unknown tags are plain text. "<noparse>" keeps its contents literal, "<br>" breaks
// the line, a sprite counts as one character, and the case tags change the case of
// what they enclose (ASCII letters).
#include <string>
#include <string_view>

namespace engine::ui {

// The text with the markup taken out.
std::string StripRichText(std::string_view text);
// Whether `name` (without "<", "/" and "=...") is a known tag.
bool IsRichTextTag(std::string_view name);

} // namespace engine::ui
