#pragma once
// How each displayed character of a text is drawn: the markup the text layer strips out,
// read again for what it changes on screen (bold, italic, colour, alpha, size), with a
// sprite standing for each U+FFFC. Tags the text layer knows but that change nothing here
// (links, margins, fonts) are skipped; unknown tags stay literal, as the text layer keeps
// them.
#include "engine/math/Color.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine::gl {

struct StyledChar {
    char32_t character = 0;
    bool bold = false;
    bool italic = false;
    bool hasColour = false;
    Color colour = Color::white; // with hasColour
    float alpha = 1;             // multiplies the drawn alpha
    float size = 0;              // font size in canvas units
};

// `fontSize` is the component's; `rich` false reads every character literally.
std::vector<StyledChar> StyleText(std::string_view text, float fontSize, bool rich);

// UTF-8 to code points (bad bytes become U+FFFD).
std::u32string DecodeUtf8(std::string_view text);

// Pairs each character of displayed lines (wrapped, cut, case-changed) with its style:
// characters are matched in order, skipping styled ones the lines dropped (spaces at a
// wrap); characters the lines added (an ellipsis) take the style before them.
class StyleCursor {
public:
    explicit StyleCursor(const std::vector<StyledChar>& styled) : styled_(styled) {}
    StyledChar Next(char32_t displayed, float fontSize);

private:
    const std::vector<StyledChar>& styled_;
    size_t at_ = 0;
    StyledChar last_;
    bool started_ = false;
};

} // namespace engine::gl
