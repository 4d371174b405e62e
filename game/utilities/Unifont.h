#pragma once
// Icon names to the text that shows the icon: one private-use character drawn by the
// icon font, to insert into a label that uses that font.
#include <string_view>

class Unifont {
public:
    // The glyph text of `name` (exactly one UTF-16 unit), or "" when the name is not in
    // the table. The whole name must match, case-sensitive, untrimmed. The text is
    // constant and shared; nothing is allocated.
    static std::string_view FindByName(std::string_view name);
};
