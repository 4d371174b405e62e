/*
 * Converts between UTF-8 text and code points, one array element per character, replacing
 * malformed input instead of failing.
 */
#include "engine/net/NetworkString.h"

#include "engine/text/Utf8.h"

namespace engine::net::detail {

std::vector<char32_t> DecodeUtf8(std::string_view text, size_t max) {
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < text.size() && out.size() < max) {
        auto b0 = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        if (b0 < 0x80) {
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            extra = 1;
            cp = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2;
            cp = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3;
            cp = b0 & 0x07;
        } else {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // Checks that the last continuation byte exists before any is read; a cut-off sequence
        // leaves j at 1, so only its lead byte is skipped.
        bool ok = i + static_cast<size_t>(extra) < text.size();
        size_t j = 1;
        for (; ok && j <= static_cast<size_t>(extra); ++j) {
            auto b = static_cast<unsigned char>(text[i + j]);
            if ((b & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        // The smallest code point each length may encode: C0 80 decodes to 0, below 0x80, so this
        // overlong form becomes one U+FFFD.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[extra]) {
            out.push_back(U'\uFFFD');
            // After a bad continuation byte, decoding resumes at that byte: E2 82 41 gives U+FFFD,
            // then A.
            i += ok ? static_cast<size_t>(extra) + 1 : j;
            continue;
        }
        out.push_back(SanitizeCodePoint(cp));
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::string EncodeUtf8(const char32_t* points, size_t count) {
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        AppendUtf8(out, points[i]);
    }
    return out;
}

} // namespace engine::net::detail
