#pragma once
// UTF-8 strings measured and cut in UTF-16 code units, which is how text positions
// (caret, visible characters, lengths) are counted. Invalid UTF-8 bytes count as one
// unit each and convert to U+FFFD.
#include <string>
#include <string_view>

namespace engine::ui {

size_t Utf16Length(std::string_view text);
std::u16string ToUtf16(std::string_view text);
std::string ToUtf8(std::u16string_view text);
// The first `units` UTF-16 units of `text`; a surrogate pair cut in half is left out.
std::string Utf16Prefix(std::string_view text, size_t units);

} // namespace engine::ui
