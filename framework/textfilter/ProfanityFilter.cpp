/*
 * Masking works on a matching copy of the text, never on the text itself. The constructor turns
 * both term lists into case-insensitive patterns through SanitizeTerm, and Filter only reads them
 * afterwards. For each call NormalizeWithLookup cuts the input into runs, AppendRun composes each
 * run and AppendStripped reduces its code points, recording for each unit it produces the input
 * range it came from. Filter then gathers the allowed matches, drops disallowed matches lying
 * inside one of them, and follows the recorded ranges back to overwrite the input's own units.
 */
#include "framework/textfilter/ProfanityFilter.h"

#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <stdexcept>

namespace KestrumGames::TextFilter {

namespace {

// ICU owns the returned singleton, so callers hold a reference and never delete it.
const icu::Normalizer2& Nfc() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || !n) throw std::runtime_error("Unicode normalization (form C) is not available");
    return *n;
}

const icu::Normalizer2& Nfkd() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFKDInstance(status);
    if (U_FAILURE(status) || !n) throw std::runtime_error("Unicode normalization (form KD) is not available");
    return *n;
}

// The constructor used here copies the units, so the result does not depend on the lifetime of
// `s`.
icu::UnicodeString View(std::u16string_view s) {
    return icu::UnicodeString(s.data(), static_cast<int32_t>(s.size()));
}

std::u16string ToU16(const icu::UnicodeString& s) {
    return std::u16string(s.getBuffer(), static_cast<size_t>(s.length()));
}

bool IsLoneSurrogate(std::u16string_view cp) { return cp.size() == 1 && U16_IS_SURROGATE(cp[0]); }

// Valid text only (no lone surrogates): ICU then cannot fail.
icu::UnicodeString Normalize(const icu::Normalizer2& form, const icu::UnicodeString& s) {
    // On failure the text is returned as it came in, so a caller always has something to append.
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out = form.normalize(s, status);
    return U_FAILURE(status) ? s : out;
}

// Appends the matching form of one code point of form-C text: compatibility
// decomposition, non-spacing marks dropped, composed again.
void AppendStripped(const icu::UnicodeString& codepoint, std::pair<int, int> source, ProfanityFilter::Lookup& out) {
    // For example, é splits into e and U+0301, and only the e is kept. A code point that consists
    // of marks alone leaves `kept` empty and adds no unit at all.
    icu::UnicodeString decomposed = Normalize(Nfkd(), codepoint);
    icu::UnicodeString kept;
    for (int32_t i = 0; i < decomposed.length();) {
        UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) kept.append(c);
        i += U16_LENGTH(c);
    }
    // Composing again rejoins what the decomposition split without marks, such as a Hangul
    // syllable taken apart into its letters.
    icu::UnicodeString piece = Normalize(Nfc(), kept);
    out.normalized.append(piece.getBuffer(), static_cast<size_t>(piece.length()));
    // One entry per appended unit keeps `sources` as long as `normalized`; Filter indexes one with
    // positions of the other. The ligature U+FB01 at unit 4 gives "f" and "i", both with source
    // (4, 5).
    out.sources.insert(out.sources.end(), static_cast<size_t>(piece.length()), source);
}

// One run of the input that composition treats on its own.
void AppendRun(std::u16string_view text, size_t begin, size_t end, ProfanityFilter::Lookup& out) {
    std::u16string_view run = text.substr(begin, end - begin);
    icu::UnicodeString composed = Normalize(Nfc(), View(run));
    // If composition changed nothing, offsets in `composed` are also offsets in the run and each
    // code point gets its exact range. Otherwise they no longer line up and the whole run is the
    // source: e followed by U+0301 at units 3 and 4 becomes one é with source (3, 5), so both
    // units are masked together.
    const bool unchanged = ToU16(composed) == run;
    for (int32_t i = 0; i < composed.length();) {
        const int32_t width = U16_LENGTH(composed.char32At(i));
        const std::pair<int, int> source = unchanged
                                               ? std::pair<int, int>(static_cast<int>(begin) + i, static_cast<int>(begin) + i + width)
                                               : std::pair<int, int>(static_cast<int>(begin), static_cast<int>(end));
        AppendStripped(icu::UnicodeString(composed, i, width), source, out);
        i += width;
    }
}

std::unique_ptr<icu::RegexPattern> Compile(const std::string& term) {
    icu::UnicodeString utf16 = icu::UnicodeString::fromUTF8(term);
    std::u16string sanitized = ProfanityFilter::SanitizeTerm(std::u16string_view(utf16.getBuffer(), static_cast<size_t>(utf16.length())));
    if (sanitized.empty()) return nullptr; // an empty term would match everywhere with nothing to mask
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(View(sanitized), UREGEX_CASE_INSENSITIVE, parseError, status));
    // This leaves the constructor as an exception, so a single unusable term prevents the whole
    // filter from being made.
    if (U_FAILURE(status)) throw std::invalid_argument("Term cannot be matched: " + term);
    return pattern;
}

// Terms that sanitize to nothing are skipped, so the result, and the counts taken from it, can be
// smaller than the list.
std::vector<std::unique_ptr<icu::RegexPattern>> CompileAll(const std::vector<std::string>& terms) {
    std::vector<std::unique_ptr<icu::RegexPattern>> patterns;
    patterns.reserve(terms.size());
    for (const std::string& term : terms) {
        if (auto pattern = Compile(term)) patterns.push_back(std::move(pattern));
    }
    return patterns;
}

// Calls `onMatch` for every match of `pattern` in `text`, from left to right.
template <class F>
void ForEachMatch(const icu::RegexPattern& pattern, const icu::UnicodeString& text, F&& onMatch) {
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to `text` without copying it, so the string must stay alive and unchanged
    // until the loop ends.
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text, status));
    if (U_FAILURE(status)) return;
    // Each search resumes after the previous match, so matches of one pattern do not overlap: "aa"
    // in "aaa" is reported only at 0.
    while (matcher->find(status) && U_SUCCESS(status)) {
        const int32_t start = matcher->start(status);
        const int32_t end = matcher->end(status);
        if (U_FAILURE(status)) return;
        onMatch(ProfanityFilter::Match{start, end - start});
    }
}

} // namespace

size_t ProfanityFilter::Codepoints::iterator::Width() const {
    // Width 2 needs a second unit inside the text, so stepping can't jump past the end and the
    // iterator meets end() exactly.
    if (at_ + 1 < text_.size() && U16_IS_LEAD(text_[at_]) && U16_IS_TRAIL(text_[at_ + 1])) return 2;
    return 1;
}

ProfanityFilter::ProfanityFilter(const std::vector<std::string>& disallowedTerms,
                                 const std::vector<std::string>& allowedTerms)
    : disallowedRegexes(CompileAll(disallowedTerms)), allowedRegexes(CompileAll(allowedTerms)) {}

// These are defaulted here because the header only forward-declares RegexPattern, and unique_ptr
// needs the complete type to delete it.
ProfanityFilter::~ProfanityFilter() = default;
ProfanityFilter::ProfanityFilter(ProfanityFilter&&) noexcept = default;
ProfanityFilter& ProfanityFilter::operator=(ProfanityFilter&&) noexcept = default;

ProfanityFilter::Codepoints ProfanityFilter::GetUnicodeCodepoints(std::u16string_view text) { return Codepoints(text); }

bool ProfanityFilter::MatchContainsMatch(Match outer, Match inner) {
    // Equal ranges count as contained, so a term on both lists is never masked.
    return inner.index >= outer.index && inner.index + inner.length <= outer.index + outer.length;
}

std::u16string ProfanityFilter::SanitizeTerm(std::u16string_view term) {
    std::u16string composed;
    // A term with a lone surrogate is composed around it, like player text.
    size_t runStart = 0;
    auto flush = [&](size_t end) {
        if (end > runStart) composed += ToU16(Normalize(Nfc(), View(term.substr(runStart, end - runStart))));
    };
    for (auto [cp, index] : GetUnicodeCodepoints(term)) {
        if (!IsLoneSurrogate(cp)) continue;
        flush(static_cast<size_t>(index));
        composed += cp;
        runStart = static_cast<size_t>(index) + 1;
    }
    flush(term.size());

    std::u16string escaped;
    escaped.reserve(composed.size() * 2);
    for (char16_t c : composed) {
        // Every ASCII character that is not a letter or digit is quoted; no other
        // character has a meaning in a pattern, and quoting a letter could give it one.
        const bool special = c < 0x80 && !((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'));
        // "a.b" becomes "a\.b", which matches a real dot only.
        if (special) escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

ProfanityFilter::Lookup ProfanityFilter::NormalizeWithLookup(std::u16string_view text) {
    Lookup out;
    out.normalized.reserve(text.size() * 2);
    out.sources.reserve(text.size() * 2);
    const icu::Normalizer2& nfc = Nfc();
    size_t runStart = 0;
    for (auto [cp, index] : GetUnicodeCodepoints(text)) {
        const size_t at = static_cast<size_t>(index);
        if (IsLoneSurrogate(cp)) {
            // The pending run goes out first to keep the output in input order. The surrogate then
            // bypasses the normalizer, which is given valid text only.
            AppendRun(text, runStart, at, out);
            out.normalized += cp;
            out.sources.emplace_back(index, index + 1);
            runStart = at + 1;
            continue;
        }
        UChar32 c = cp.size() == 2 ? U16_GET_SUPPLEMENTARY(cp[0], cp[1]) : cp[0];
        // A run ends only where the next code point cannot combine with what precedes it. In e,
        // U+0301, x there is no boundary before the mark but one before x, giving runs [0, 2) and
        // [2, 3).
        if (at > runStart && nfc.hasBoundaryBefore(c)) {
            AppendRun(text, runStart, at, out);
            runStart = at;
        }
    }
    // The last run has no following boundary to close it; if it is empty, AppendRun adds nothing.
    AppendRun(text, runStart, text.size(), out);
    return out;
}

std::u16string ProfanityFilter::Filter(std::u16string_view text) const {
    Lookup lookup = NormalizeWithLookup(text);
    const icu::UnicodeString normalized = View(lookup.normalized);

    // All allowed matches must be known before the first disallowed one is judged, since any of
    // them may cover it.
    std::vector<Match> allowedMatches;
    for (const auto& pattern : allowedRegexes) {
        ForEachMatch(*pattern, normalized, [&](Match m) { allowedMatches.push_back(m); });
    }

    std::u16string result(text);
    for (const auto& pattern : disallowedRegexes) {
        // Matching reads `normalized`, which masking never touches, so overlapping terms are all
        // found whatever their order.
        ForEachMatch(*pattern, normalized, [&](Match m) {
            for (const Match& allowed : allowedMatches) {
                // Skips this match only. With "ham" disallowed and "hamper" allowed, "hamper"
                // gives (0, 3) inside (0, 6) and stays as typed.
                if (MatchContainsMatch(allowed, m)) return;
            }
            for (int k = 0; k < m.length; ++k) {
                const size_t unit = static_cast<size_t>(m.index + k);
                if (unit >= lookup.sources.size()) break;
                auto [begin, end] = lookup.sources[unit];
                // Neighbouring units may share a range, in which case the same '*' is simply
                // written again. One '*' per UTF-16 unit keeps the length, so a surrogate pair
                // becomes two.
                for (int i = std::max(begin, 0); i < end && static_cast<size_t>(i) < result.size(); ++i) {
                    result[static_cast<size_t>(i)] = REPLACEMENT_CHAR;
                }
            }
        });
    }
    return result;
}

// Only the UTF-16 length is preserved: a masked é shrinks from two bytes to one.
std::string ProfanityFilter::Filter(std::string_view text) const {
    icu::UnicodeString utf16 = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::u16string masked = Filter(std::u16string_view(utf16.getBuffer(), static_cast<size_t>(utf16.length())));
    std::string out;
    View(masked).toUTF8String(out);
    return out;
}

} // namespace KestrumGames::TextFilter
