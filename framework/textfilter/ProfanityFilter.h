#pragma once
// Masks disallowed terms in text typed by players. Matching ignores case, accents and
// compatibility forms (ligatures, full-width letters); the returned text keeps the
// player's own characters and only replaces the masked ones with '*'.
//
// Text is handled in UTF-16 units, since that is how positions are counted. Player text
// may hold an unpaired surrogate: it never makes a call fail, it is kept as one unit that
// is not normalized. Every write into the result is bounds-checked against the text that
// was passed in; the result always has the length of the input.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

namespace KestrumGames::TextFilter {

class ProfanityFilter {
public:
    static constexpr char16_t REPLACEMENT_CHAR = u'*';

    ProfanityFilter(const std::vector<std::string>& disallowedTerms, const std::vector<std::string>& allowedTerms);
    ~ProfanityFilter();
    ProfanityFilter(ProfanityFilter&&) noexcept;
    ProfanityFilter& operator=(ProfanityFilter&&) noexcept;

    // The masked text. Every occurrence of a disallowed term is masked unless it lies
    // inside an occurrence of an allowed term.
    std::u16string Filter(std::u16string_view text) const;
    // UTF-8 in and out; invalid bytes arrive as U+FFFD.
    std::string Filter(std::string_view text) const;

    // The matching form of `text` and, per unit of it, the range of units of `text` that
    // produced it. Where `text` is already in form C a unit points at exactly the code
    // point that produced it; inside a run that composition changes, at the whole run.
    struct Lookup {
        std::u16string normalized;
        std::vector<std::pair<int, int>> sources; // [begin, end) in the input, per unit
    };
    static Lookup NormalizeWithLookup(std::u16string_view text);

    // The term in form C, escaped so that every character matches itself.
    static std::u16string SanitizeTerm(std::u16string_view term);

    // Each code point of `text` as its one or two units with the index of its first unit;
    // an unpaired surrogate comes alone.
    class Codepoints;
    static Codepoints GetUnicodeCodepoints(std::u16string_view text);

    struct Match {
        int index = 0;
        int length = 0;
    };
    // `inner` starts at or after the start of `outer` and ends at or before its end.
    static bool MatchContainsMatch(Match outer, Match inner);

    size_t DisallowedCount() const { return disallowedRegexes.size(); }
    size_t AllowedCount() const { return allowedRegexes.size(); }

private:
    std::vector<std::unique_ptr<icu::RegexPattern>> disallowedRegexes;
    std::vector<std::unique_ptr<icu::RegexPattern>> allowedRegexes;
};

class ProfanityFilter::Codepoints {
public:
    struct Item {
        std::u16string_view codepoint;
        int index;
    };
    class iterator {
    public:
        iterator(std::u16string_view text, size_t at) : text_(text), at_(at) {}
        Item operator*() const { return {text_.substr(at_, Width()), static_cast<int>(at_)}; }
        iterator& operator++() {
            at_ += Width();
            return *this;
        }
        bool operator==(const iterator& other) const { return at_ == other.at_; }

    private:
        size_t Width() const;
        std::u16string_view text_;
        size_t at_;
    };
    explicit Codepoints(std::u16string_view text) : text_(text) {}
    iterator begin() const { return {text_, 0}; }
    iterator end() const { return {text_, text_.size()}; }

private:
    std::u16string_view text_;
};

} // namespace KestrumGames::TextFilter
