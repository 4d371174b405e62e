/*
 * Turns text into numbers in two stages: a culture-aware scan reduces the input to a sign, a digit
 * string and a decimal exponent, then a converter builds the floating or integer value and checks
 * its range. Hexadecimal integers skip the scan and have their own reader. The stages hand back an
 * outcome instead of throwing for bad input; the Parse functions turn it into an exception and the
 * TryParse functions into false with a zero result. Invalid style flags throw ArgumentException
 * from both families.
 */
#include "engine/text/Parse.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace engine {

namespace {

enum class Outcome { Ok, Malformed, Overflow };

// digits x 10^exponent, digits without leading zeros (empty for zero).
struct Scanned {
    bool negative = false;
    std::string digits;
    // Moves down by one for each digit after the decimal separator, so "12.50" is digits "1250"
    // with exponent -2.
    long exponent = 0;
};

bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Advances i only on a match. An empty token must not match: with an empty group separator the
// digit loop in Scan would otherwise continue forever without consuming anything.
bool Match(std::string_view s, size_t& i, std::string_view token) {
    if (token.empty() || s.substr(i, token.size()) != token) return false;
    i += token.size();
    return true;
}

// Runs before any text is read, so a bad style combination throws whatever the input is. Hex is
// refused for floating types and, for integers, may be combined only with the flags inside
// HexNumber.
void CheckStyles(NumberStyles styles, bool floating) {
    unsigned v = unsigned(styles);
    if (v & ~1023u) throw ArgumentException("An undefined NumberStyles value is being used.", "style");
    if (HasStyle(styles, NumberStyles::AllowHexSpecifier)) {
        if (floating)
            throw ArgumentException("The number style AllowHexSpecifier is not supported on floating point data types.",
                                    "style");
        if (v & ~unsigned(NumberStyles::HexNumber))
            throw ArgumentException("With the AllowHexSpecifier bit set in the enum bit field, the only other valid "
                                    "bits that can be combined into the enum value must be a subset of those in "
                                    "HexNumber.",
                                    "style");
    }
}

// Works in four steps: prefix (blanks, sign, parenthesis, currency), digits, optional exponent,
// suffix. The sign, parens and currency flags carry over from prefix to suffix, so a sign or
// currency symbol is accepted once in the whole text. False means malformed, and out may then be
// partly filled.
bool Scan(std::string_view s, NumberStyles st, const NumberFormatInfo& info, Scanned& out) {
    auto has = [st](NumberStyles f) { return HasStyle(st, f); };
    const size_t n = s.size();
    size_t i = 0;
    bool sign = false, parens = false, currency = false;

    while (i < n) {
        char c = s[i];
        // Blanks may not follow a sign, except after a currency symbol ("-¤ 5").
        if (IsWhite(c) && has(NumberStyles::AllowLeadingWhite) && (!sign || currency)) {
            ++i;
            continue;
        }
        if (has(NumberStyles::AllowLeadingSign) && !sign) {
            if (Match(s, i, info.PositiveSign)) {
                sign = true;
                continue;
            }
            if (Match(s, i, info.NegativeSign)) {
                sign = out.negative = true;
                continue;
            }
        }
        if (c == '(' && has(NumberStyles::AllowParentheses) && !sign) {
            ++i;
            // An opening parenthesis counts as the sign, which rules out a further one: "(-5)" and
            // "(5)-" both fail.
            sign = parens = out.negative = true;
            continue;
        }
        if (has(NumberStyles::AllowCurrencySymbol) && !currency && Match(s, i, info.CurrencySymbol)) {
            currency = true;
            continue;
        }
        break;
    }

    bool anyDigit = false, decimal = false;
    while (i < n) {
        char c = s[i];
        if (IsDigit(c)) {
            anyDigit = true;
            // Leading zeros are dropped but still set anyDigit and still lower the exponent after
            // the separator. "0.05" gives digits "5" with exponent -2, and "0" is valid with no
            // digits stored.
            if (!(out.digits.empty() && c == '0')) out.digits.push_back(c);
            if (decimal) --out.exponent;
            ++i;
            continue;
        }
        if (has(NumberStyles::AllowDecimalPoint) && !decimal && Match(s, i, info.NumberDecimalSeparator)) {
            decimal = true;
            continue;
        }
        // Separators are accepted anywhere after the first digit and before the decimal separator;
        // group lengths are not checked, so "1,2,3" reads as 123.
        if (has(NumberStyles::AllowThousands) && anyDigit && !decimal && Match(s, i, info.NumberGroupSeparator))
            continue;
        break;
    }
    if (!anyDigit) return false;

    if (has(NumberStyles::AllowExponent) && i < n && (s[i] == 'e' || s[i] == 'E')) {
        size_t save = i++;
        bool negativeExponent = false;
        if (!Match(s, i, info.PositiveSign) && Match(s, i, info.NegativeSign)) negativeExponent = true;
        if (i < n && IsDigit(s[i])) {
            long e = 0;
            // The value stops growing once it reaches 100000000, which keeps it below 1000000000
            // and within a 32-bit long. Further digits are still consumed so they don't count as
            // trailing text.
            for (; i < n && IsDigit(s[i]); ++i)
                if (e < 100000000) e = e * 10 + (s[i] - '0');
            out.exponent += negativeExponent ? -e : e;
        } else {
            i = save; // not an exponent; whatever follows must pass as trailing text
        }
    }

    while (i < n) {
        char c = s[i];
        if (IsWhite(c) && has(NumberStyles::AllowTrailingWhite)) {
            ++i;
            continue;
        }
        if (has(NumberStyles::AllowTrailingSign) && !sign) {
            if (Match(s, i, info.PositiveSign)) {
                sign = true;
                continue;
            }
            if (Match(s, i, info.NegativeSign)) {
                sign = out.negative = true;
                continue;
            }
        }
        if (c == ')' && parens) {
            parens = false;
            ++i;
            continue;
        }
        if (has(NumberStyles::AllowCurrencySymbol) && !currency && Match(s, i, info.CurrencySymbol)) {
            currency = true;
            continue;
        }
        break;
    }
    // Fails on an unclosed parenthesis or on leftover characters the styles don't allow.
    return !parens && i == n;
}

// Settles zero and far out-of-range values from the decimal magnitude alone and leaves correct
// rounding to from_chars. The sign is applied last, so "-0" gives negative zero.
template <class T>
Outcome ToFloating(const Scanned& sc, T& result) {
    if (sc.digits.empty()) {
        result = sc.negative ? -T(0) : T(0);
        return Outcome::Ok;
    }
    // Decimal magnitude: the value lies in [10^(m-1), 10^m).
    long magnitude = long(sc.digits.size()) + sc.exponent;
    // For double this is 309, since the largest finite value, about 1.8e308, has magnitude 309.
    // Anything above is at least 1e309.
    const long limit = std::numeric_limits<T>::max_exponent10 + 1;
    if (magnitude > limit) return Outcome::Overflow;
    // For double the bound is -307 - 17 - 2 = -326, well below the smallest subnormal (about
    // 4.9e-324), so the result is zero and not an error.
    if (magnitude < std::numeric_limits<T>::min_exponent10 - std::numeric_limits<T>::max_digits10 - 2) {
        result = sc.negative ? -T(0) : T(0);
        return Outcome::Ok;
    }
    std::string text = sc.digits + "e" + std::to_string(sc.exponent);
    T value{};
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports too large and too small with the same code. The magnitude tells them
    // apart: a positive one overflows, otherwise the value becomes zero.
    if (r.ec == std::errc::result_out_of_range) {
        if (magnitude > 0) return Outcome::Overflow;
        value = T(0);
    } else if (r.ec != std::errc() || !std::isfinite(value)) {
        return Outcome::Overflow;
    }
    result = sc.negative ? -value : value;
    return Outcome::Ok;
}

// Integer value of a scan, within [min, max].
Outcome ToInteger(const Scanned& sc, std::int64_t min, std::int64_t max, std::int64_t& result) {
    std::string digits = sc.digits;
    long exponent = sc.exponent;
    // "12.00" arrives as "1200" with exponent -2 and is cut to "12". A nonzero fraction such as
    // "1.5" is reported as Overflow, not Malformed.
    if (!digits.empty() && exponent < 0) {
        // Fraction digits must all be zero.
        if (long(digits.size()) < -exponent) return Outcome::Overflow;
        size_t keep = digits.size() - size_t(-exponent);
        if (digits.find_first_not_of('0', keep) != std::string::npos) return Outcome::Overflow;
        digits.resize(keep);
        exponent = 0;
    }
    if (digits.empty()) {
        result = 0;
        return Outcome::Ok;
    }
    // The largest 64-bit unsigned value has 20 digits. Checking first also keeps a huge exponent
    // from appending that many zeros below.
    if (long(digits.size()) + exponent > 20) return Outcome::Overflow;
    digits.append(size_t(exponent), '0');
    std::uint64_t magnitude = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (r.ec != std::errc()) return Outcome::Overflow;
    if (sc.negative) {
        // Unsigned subtraction gives the size of min without signed overflow: for 32 bits
        // 2147483648, one more than max, so "-2147483648" passes and "2147483648" does not.
        if (magnitude > std::uint64_t(0) - std::uint64_t(min)) return Outcome::Overflow;
        result = std::int64_t(std::uint64_t(0) - magnitude);
    } else {
        if (magnitude > std::uint64_t(max)) return Outcome::Overflow;
        result = std::int64_t(magnitude);
    }
    return Outcome::Ok;
}

// Reads bare digits with no sign or "0x" prefix. The digits are the bit pattern of the given
// width, so for 32 bits "FFFFFFFF" is -1.
Outcome ParseHex(std::string_view s, NumberStyles st, int bits, std::int64_t& result) {
    size_t i = 0, n = s.size();
    if (HasStyle(st, NumberStyles::AllowLeadingWhite))
        while (i < n && IsWhite(s[i])) ++i;
    size_t start = i;
    std::uint64_t value = 0;
    bool overflow = false;
    for (; i < n; ++i) {
        char c = s[i];
        int d = IsDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (d < 0) break;
        // A nonzero top nibble would be shifted out by the next digit; leading zeros are harmless.
        // The loop goes on after overflow so that a bad character later still yields Malformed.
        if (value >> (bits - 4)) overflow = true;
        value = (value << 4) | std::uint64_t(d);
        if (bits < 64) value &= (std::uint64_t(1) << bits) - 1;
    }
    if (i == start) return Outcome::Malformed;
    if (HasStyle(st, NumberStyles::AllowTrailingWhite))
        while (i < n && IsWhite(s[i])) ++i;
    if (i != n) return Outcome::Malformed;
    if (overflow) return Outcome::Overflow;
    // Two's complement of the type's width.
    if (bits < 64 && (value >> (bits - 1)) & 1) result = std::int64_t(value) - (std::int64_t(1) << bits);
    else result = std::int64_t(value);
    return Outcome::Ok;
}

template <class T>
Outcome ParseFloating(std::string_view s, NumberStyles st, const NumberFormatInfo& info, T& result) {
    CheckStyles(st, true);
    Scanned sc;
    if (!Scan(s, st, info, sc)) return Outcome::Malformed;
    return ToFloating(sc, result);
}

// The width picks the limits, with any value other than 32 treated as 64 bits. On success the
// result fits that width, which makes the callers' cast to int lossless.
Outcome ParseInteger(std::string_view s, NumberStyles st, const NumberFormatInfo& info, int bits,
                     std::int64_t& result) {
    CheckStyles(st, false);
    if (HasStyle(st, NumberStyles::AllowHexSpecifier)) return ParseHex(s, st, bits, result);
    Scanned sc;
    if (!Scan(s, st, info, sc)) return Outcome::Malformed;
    std::int64_t min = bits == 32 ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int64_t>::min();
    std::int64_t max = bits == 32 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int64_t>::max();
    return ToInteger(sc, min, max, result);
}

// Returns normally for Ok, so callers can use their value straight afterwards. typeText completes
// the overflow message, article included, as in "an Int32".
void Raise(Outcome o, const char* typeText) {
    if (o == Outcome::Malformed) throw FormatException("Input string was not in a correct format.");
    if (o == Outcome::Overflow)
        throw OverflowException(std::string("Value was either too large or too small for ") + typeText + ".");
}

} // namespace

// Malformed and out-of-range text both give false and a result of 0, so the caller's previous
// value is not kept.
bool TryParseFloat(std::string_view text, float& result, NumberStyles styles, const NumberFormatInfo& info) {
    float v = 0;
    if (ParseFloating(text, styles, info, v) != Outcome::Ok) {
        result = 0;
        return false;
    }
    result = v;
    return true;
}

bool TryParseDouble(std::string_view text, double& result, NumberStyles styles, const NumberFormatInfo& info) {
    double v = 0;
    if (ParseFloating(text, styles, info, v) != Outcome::Ok) {
        result = 0;
        return false;
    }
    result = v;
    return true;
}

bool TryParseInt(std::string_view text, int& result, NumberStyles styles, const NumberFormatInfo& info) {
    std::int64_t v = 0;
    if (ParseInteger(text, styles, info, 32, v) != Outcome::Ok) {
        result = 0;
        return false;
    }
    result = int(v);
    return true;
}

bool TryParseLong(std::string_view text, std::int64_t& result, NumberStyles styles, const NumberFormatInfo& info) {
    std::int64_t v = 0;
    if (ParseInteger(text, styles, info, 64, v) != Outcome::Ok) {
        result = 0;
        return false;
    }
    result = v;
    return true;
}

float ParseFloat(std::string_view text, NumberStyles styles, const NumberFormatInfo& info) {
    float v = 0;
    Raise(ParseFloating(text, styles, info, v), "a Single");
    return v;
}

double ParseDouble(std::string_view text, NumberStyles styles, const NumberFormatInfo& info) {
    double v = 0;
    Raise(ParseFloating(text, styles, info, v), "a Double");
    return v;
}

int ParseInt(std::string_view text, NumberStyles styles, const NumberFormatInfo& info) {
    std::int64_t v = 0;
    Raise(ParseInteger(text, styles, info, 32, v), "an Int32");
    return int(v);
}

std::int64_t ParseLong(std::string_view text, NumberStyles styles, const NumberFormatInfo& info) {
    std::int64_t v = 0;
    Raise(ParseInteger(text, styles, info, 64, v), "an Int64");
    return v;
}

} // namespace engine
