/*
 * Converts between UTF-8 and UTF-16 and measures or cuts UTF-8 text by UTF-16 units. The functions
 * that read UTF-8 share one decoder, so lengths, conversions and cuts agree on what counts as a
 * unit, even for invalid bytes. Code points from 0x10000 up count as two units, the rest as one.
 */
#include "engine/ui/Utf16.h"

#include "engine/text/Utf8.h"

namespace engine::ui {

namespace {

// Decodes one code point at `i`, advancing it; an invalid sequence gives U+FFFD for one byte.
char32_t Decode(std::string_view s, size_t& i) {
    // The caller must pass `i` below the size. Every path moves `i` on by at least one byte, which
    // is what ends the callers' loops.
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    size_t extra;
    char32_t cp;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // The remaining size includes the lead byte, so it must exceed `extra`. A three-byte lead with
    // only 2 bytes left fails (2 <= 2) and is skipped alone; the byte after it is then decoded
    // afresh.
    if (s.size() - i <= extra) {
        ++i;
        return 0xFFFD;
    }
    for (size_t k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    // The smallest code point allowed for each count of extra bytes, which rejects overlong forms:
    // C0 80 decodes to 0, below 0x80. Surrogate values are refused too, since they are not
    // characters in UTF-8.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += extra + 1;
    return cp;
}

void Encode(char32_t cp, std::string& out) { AppendUtf8(out, cp); }

} // namespace

size_t Utf16Length(std::string_view text) {
    size_t units = 0;
    for (size_t i = 0; i < text.size();) units += Decode(text, i) >= 0x10000 ? 2 : 1;
    return units;
}

std::u16string ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = Decode(text, i);
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600: the upper bits, 0x3D, give D83D and the low ten, 0x200, give
            // DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t u = text[i];
        // Only a high surrogate directly followed by a low one makes a pair; either half alone
        // becomes U+FFFD.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            Encode(0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00), out);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            Encode(0xFFFD, out);
        } else {
            Encode(u, out);
        }
    }
    return out;
}

std::string Utf16Prefix(std::string_view text, size_t units) {
    size_t used = 0, i = 0;
    while (i < text.size()) {
        size_t start = i;
        size_t width = Decode(text, i) >= 0x10000 ? 2 : 1;
        // With 2 units asked of "a" and an emoji, the emoji would bring the count to 3, so the cut
        // falls at its first byte and "a" is returned.
        if (used + width > units) return std::string(text.substr(0, start));
        used += width;
    }
    return std::string(text);
}

} // namespace engine::ui
