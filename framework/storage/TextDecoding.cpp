/*
 * Decodes a byte buffer of unknown encoding to UTF-8. A leading byte order mark selects the
 * decoder and is dropped; without one the bytes are taken as UTF-8. Malformed input never fails,
 * it turns into U+FFFD.
 */
#include "framework/storage/TextDecoding.h"

#include "engine/text/Utf8.h"

namespace KestrumGames::Storage::detail {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void Append(std::string& out, char32_t c) { engine::AppendUtf8(out, c); }

// Copies valid UTF-8 through; each maximal invalid prefix becomes one U+FFFD.
std::string FromUtf8(const std::uint8_t* p, size_t n) {
    std::string out;
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        std::uint8_t b = p[i];
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        size_t len = 0;
        char32_t c = 0, min = 0;
        // Bytes that cannot start a sequence (0x80 to 0xC1, 0xF5 and up) leave `len` at 0. E2 82
        // AC gives 0x02, then 0x82, then 0x20AC.
        if (b >= 0xC2 && b <= 0xDF) len = 2, c = b & 0x1F, min = 0x80;
        else if (b >= 0xE0 && b <= 0xEF) len = 3, c = b & 0x0F, min = 0x800;
        else if (b >= 0xF0 && b <= 0xF4) len = 4, c = b & 0x07, min = 0x10000;
        size_t k = 1;
        if (len) {
            for (; k < len && i + k < n && (p[i + k] & 0xC0) == 0x80; ++k) c = (c << 6) | (p[i + k] & 0x3F);
        }
        // `min` refuses overlong forms, such as E0 80 80 for zero; surrogates and values past
        // U+10FFFF are refused too.
        if (len && k == len && c >= min && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) {
            out.append(reinterpret_cast<const char*>(p + i), len);
            i += len;
        } else {
            Append(out, kReplacement);
            // Skips only the bytes consumed, so the one that broke the sequence is read afresh: E2
            // 41 gives U+FFFD, then "A".
            i += len ? k : 1;
        }
    }
    return out;
}

std::string FromUtf16(const std::uint8_t* p, size_t n, bool bigEndian) {
    std::string out;
    auto unit = [&](size_t at) -> char16_t {
        return bigEndian ? char16_t(p[at] << 8 | p[at + 1]) : char16_t(p[at + 1] << 8 | p[at]);
    };
    size_t i = 0;
    for (; i + 1 < n; i += 2) {
        char16_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < n) {
            char16_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. Without a matching low unit,
                // only the high one is replaced and the next is decoded by itself.
                Append(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        Append(out, u); // a lone surrogate becomes U+FFFD
    }
    // An odd last byte is half a unit and becomes one U+FFFD.
    if (i < n) Append(out, kReplacement);
    return out;
}

std::string FromUtf32(const std::uint8_t* p, size_t n, bool bigEndian) {
    std::string out;
    size_t i = 0;
    for (; i + 3 < n; i += 4) {
        char32_t c = bigEndian ? char32_t(p[i]) << 24 | char32_t(p[i + 1]) << 16 | char32_t(p[i + 2]) << 8 | p[i + 3]
                               : char32_t(p[i + 3]) << 24 | char32_t(p[i + 2]) << 16 | char32_t(p[i + 1]) << 8 | p[i];
        Append(out, c);
    }
    if (i < n) Append(out, kReplacement);
    return out;
}

bool Starts(const std::uint8_t* p, size_t n, std::initializer_list<std::uint8_t> bom) {
    // Checked first, so an empty buffer is never read, even through a null pointer.
    if (n < bom.size()) return false;
    size_t i = 0;
    for (auto b : bom)
        if (p[i++] != b) return false;
    return true;
}

} // namespace

std::string DecodeText(const std::uint8_t* p, size_t n) {
    if (Starts(p, n, {0xEF, 0xBB, 0xBF})) return FromUtf8(p + 3, n - 3);
    // Must precede the UTF-16 test, because FF FE also begins this mark.
    if (Starts(p, n, {0xFF, 0xFE, 0x00, 0x00})) return FromUtf32(p + 4, n - 4, false);
    if (Starts(p, n, {0x00, 0x00, 0xFE, 0xFF})) return FromUtf32(p + 4, n - 4, true);
    if (Starts(p, n, {0xFF, 0xFE})) return FromUtf16(p + 2, n - 2, false);
    if (Starts(p, n, {0xFE, 0xFF})) return FromUtf16(p + 2, n - 2, true);
    return FromUtf8(p, n);
}

} // namespace KestrumGames::Storage::detail
