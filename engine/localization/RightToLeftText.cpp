/*
 * Converts UTF-8 to UTF-16, splits it at line feeds, then shapes and reorders each line and joins
 * the results again. Shaping must come first, because the form of an Arabic letter depends on its
 * neighbours in reading order. When ICU reports a failure, either step passes its line on
 * unchanged, so the caller still gets text.
 */
#include "engine/localization/RightToLeftText.h"

#include <unicode/ubidi.h>
#include <unicode/unistr.h>
#include <unicode/ushape.h>

#include <memory>
#include <vector>

namespace engine::localization {

namespace {

struct BidiCloser {
    void operator()(UBiDi* bidi) const { ubidi_close(bidi); }
};

icu::UnicodeString Shape(const icu::UnicodeString& line) {
    if (line.isEmpty()) return line;
    // Joined forms never need more room than the input; lam-alef ligatures shrink it.
    std::vector<UChar> out(static_cast<size_t>(line.length()) + 1);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = u_shapeArabic(line.getBuffer(), line.length(), out.data(), static_cast<int32_t>(out.size()),
                                   U_SHAPE_LETTERS_SHAPE | U_SHAPE_TEXT_DIRECTION_LOGICAL |
                                       U_SHAPE_LENGTH_GROW_SHRINK,
                                   &status);
    if (U_FAILURE(status)) return line;
    return icu::UnicodeString(out.data(), length);
}

icu::UnicodeString Reorder(const icu::UnicodeString& line) {
    if (line.isEmpty()) return line;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBiDi, BidiCloser> bidi(ubidi_openSized(line.length(), 0, &status));
    if (U_FAILURE(status)) return line;
    // The base direction is fixed rather than taken from the first letter, so a line opening with
    // a Latin word is still laid out from the right. ICU refers to the buffer without copying it,
    // so `line` must outlive the writing below.
    ubidi_setPara(bidi.get(), line.getBuffer(), line.length(), UBIDI_RTL, nullptr, &status);
    if (U_FAILURE(status)) return line;
    std::vector<UChar> out(static_cast<size_t>(line.length()) + 1);
    int32_t length = ubidi_writeReordered(bidi.get(), out.data(), static_cast<int32_t>(out.size()),
                                          UBIDI_DO_MIRRORING | UBIDI_REMOVE_BIDI_CONTROLS, &status);
    if (U_FAILURE(status)) return line;
    return icu::UnicodeString(out.data(), length);
}

} // namespace

std::string FixRightToLeftForDisplay(std::string_view text) {
    icu::UnicodeString source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString result;
    int32_t start = 0;
    // Each round handles one line, and the last has no line feed after it. "a\n" gives "a", the
    // line feed and an empty line, so a trailing line feed is kept.
    for (;;) {
        int32_t end = source.indexOf(u'\n', start);
        icu::UnicodeString line = source.tempSubStringBetween(start, end < 0 ? source.length() : end);
        result += Reorder(Shape(line));
        if (end < 0) break;
        result += u'\n';
        start = end + 1;
    }
    std::string out;
    result.toUTF8String(out);
    return out;
}

} // namespace engine::localization
