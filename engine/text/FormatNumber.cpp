/*
 * Turns integers and floating-point values into text by standard specifiers such as "N2" or custom
 * patterns such as "#,##0.0", using the symbols of a NumberFormatInfo. The entry points wrap a
 * value in a Number, and FormatNumber picks the standard or the custom route. Apart from
 * hexadecimal output, both routes work on decimal Digits and finish rounding before they choose a
 * sign, so a value that rounds to zero can drop its minus. Infinities and NaN are answered before
 * this path. The current culture is shared state, read and replaced under a mutex.
 */
#include "engine/text/FormatNumber.h"

#include "engine/base/Exceptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iterator>
#include <mutex>

namespace engine {

const NumberFormatInfo& NumberFormatInfo::InvariantInfo() {
    static const NumberFormatInfo invariant;
    return invariant;
}

namespace {
std::mutex g_currentMutex;
// A function-local static is built on first use, so code that runs during static initialisation in
// another source file still finds a valid culture. Callers hold g_currentMutex while they use the
// returned reference.
std::shared_ptr<const NumberFormatInfo>& CurrentSlot() {
    static std::shared_ptr<const NumberFormatInfo> current = std::make_shared<NumberFormatInfo>();
    return current;
}
} // namespace

// Returns a shared_ptr copy taken under the lock. A caller in the middle of formatting keeps its
// culture alive and unchanged even if SetCurrentInfo installs another one meanwhile.
std::shared_ptr<const NumberFormatInfo> NumberFormatInfo::CurrentInfo() {
    std::lock_guard lock(g_currentMutex);
    return CurrentSlot();
}

void NumberFormatInfo::SetCurrentInfo(NumberFormatInfo info) {
    // Built before the lock is taken, so the mutex is not held during the allocation. The object
    // is const from here on, which lets readers use it without locking.
    auto next = std::make_shared<const NumberFormatInfo>(std::move(info));
    std::lock_guard lock(g_currentMutex);
    CurrentSlot() = std::move(next);
}

namespace {

[[noreturn]] void BadSpecifier() { throw FormatException("Format specifier was invalid."); }

// A decimal number: value = 0.digits x 10^scale, digits without leading or trailing zeros
// (empty for zero).
struct Digits {
    bool negative = false;
    std::string digits;
    int scale = 0;

    bool IsZero() const { return digits.empty(); }
    // Restores the no-outer-zeros rule without changing the value. Each leading zero removed
    // lowers scale by one, while trailing zeros carry no weight: "00120" with scale 3 becomes "12"
    // with scale 1, both 1.2. The negative flag is kept even for zero, so callers test IsZero
    // before writing a sign.
    void Trim() {
        size_t lead = digits.find_first_not_of('0');
        if (lead == std::string::npos) {
            digits.clear();
            scale = 0;
            return;
        }
        digits.erase(0, lead);
        scale -= int(lead);
        digits.erase(digits.find_last_not_of('0') + 1);
    }
    // Keeps the digits up to `fraction` places after the decimal point (negative: left of it),
    // rounding the exact value half to even.
    void RoundAt(int fraction) {
        // The number of leading digits that survive. For 2.25 ("225", scale 1) and one decimal it
        // is 2; the next digit is a lone 5 after an even 2, so the result is 2.2.
        long keep = long(scale) + fraction;
        if (keep >= long(digits.size())) return;
        // The first digit lies at least one place below the rounding position, so the value is
        // under a tenth of the unit and rounds to zero. When keep is exactly 0 the first digit
        // still decides: 0.6 rounds to 1, while 0.5 is a tie and goes to 0.
        if (keep < 0) {
            digits.clear();
            scale = 0;
            return;
        }
        size_t k = size_t(keep);
        char next = digits[k];
        bool up;
        if (next != '5') up = next > '5';
        else if (digits.size() > k + 1) up = true; // trimmed, so the tail is non-zero
        else up = k > 0 && ((digits[k - 1] - '0') % 2 == 1);
        digits.resize(k);
        if (up) {
            size_t i = k;
            while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
            // The carry ran through every kept digit, so the number gains a place: 9.96 at one
            // decimal goes from "99" to "00", then "100" with scale 2. Trim leaves "1" with scale
            // 2, which is 10.
            if (i == 0) {
                digits.insert(digits.begin(), '1');
                ++scale;
            } else {
                ++digits[i - 1];
            }
        }
        Trim();
    }
    // Passing count - scale makes keep in RoundAt equal to count.
    void RoundSignificant(int count) { RoundAt(count - scale); }
};

// Reads what std::to_chars wrote ("-1.2345e+05", "0.0012", "42").
Digits ParseChars(const char* first, const char* last) {
    // Digits before the point plus the exponent give the scale. "-1.2345e+05" yields "12345" with
    // scale 1 + 5 = 6. "0.0012" first yields "00012" with scale 1, which Trim turns into "12" with
    // scale -2.
    Digits d;
    const char* p = first;
    if (p < last && *p == '-') {
        d.negative = true;
        ++p;
    }
    int intDigits = 0;
    bool point = false;
    for (; p < last && *p != 'e'; ++p) {
        if (*p == '.') {
            point = true;
            continue;
        }
        d.digits.push_back(*p);
        if (!point) ++intDigits;
    }
    int exponent = 0;
    // std::from_chars accepts a minus but not a plus, so a "+" has to be stepped over or the
    // exponent would stay 0.
    if (p < last && *p == 'e') std::from_chars(p + (p[1] == '+' ? 2 : 1), last, exponent);
    d.scale = intDigits + exponent;
    d.Trim();
    return d;
}

Digits ScientificDigits(double v, int precision) {
    // Beyond the requested decimals, the spare 32 bytes hold the sign, the leading digit, the
    // point and the exponent.
    std::string buf(size_t(precision) + 32, '\0');
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific, precision);
    return ParseChars(buf.data(), r.ptr);
}

// A double's decimal expansion is exact within 767 significant digits.
Digits ExactDigits(double v) { return ScientificDigits(v, 770); }

// Without a precision, std::to_chars writes the fewest digits that read back as the same value.
// The result depends on the type, hence the separate float overload: 0.1f gives "1" here, while
// the same value widened to double would need many more digits.
Digits ShortestDigits(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    return ParseChars(buf, r.ptr);
}
Digits ShortestDigits(float v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    return ParseChars(buf, r.ptr);
}

// Scale is set from the full length before Trim drops trailing zeros, so 1200 becomes "12" with
// scale 4 and keeps its size.
Digits IntegerDigits(bool negative, std::uint64_t magnitude) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
    Digits d;
    d.negative = negative;
    d.digits.assign(buf, r.ptr);
    d.scale = int(d.digits.size());
    d.Trim();
    return d;
}

// The value being formatted: an exact integer or a binary floating-point number.
struct Number {
    enum class Kind { Integer, Double, Single } kind = Kind::Integer;
    Digits integer;
    std::uint64_t magnitude = 0;
    bool negative = false;
    int bits = 64;
    double value = 0;

    // -0.0 counts as zero, not as a negative number.
    bool IsNegative() const { return kind == Kind::Integer ? negative : value < 0; }

    // Rounded to `fraction` decimals (negative: to tens, hundreds...).
    Digits Fixed(int fraction) const {
        if (kind == Kind::Integer) {
            Digits d = integer;
            d.RoundAt(fraction);
            return d;
        }
        // std::to_chars cannot round left of the decimal point, so the full expansion is taken and
        // rounded as decimal text.
        if (fraction < 0) {
            Digits d = ExactDigits(value);
            d.RoundAt(fraction);
            return d;
        }
        // The largest double has 309 digits before the point; 330 extra bytes cover these, the
        // sign and the point.
        std::string buf(size_t(fraction) + 330, '\0');
        auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, fraction);
        return ParseChars(buf.data(), r.ptr);
    }
    Digits Significant(int count) const {
        if (kind == Kind::Integer) {
            Digits d = integer;
            d.RoundSignificant(count);
            return d;
        }
        // Scientific precision counts the digits after the first one, hence count - 1. Callers
        // pass a count of at least 1.
        return ScientificDigits(value, count - 1);
    }
    Digits Shortest() const {
        if (kind == Kind::Integer) return integer;
        if (kind == Kind::Single) return ShortestDigits(float(value));
        return ShortestDigits(value);
    }
};

// Zero and negative counts add nothing, so callers can pass "wanted minus present" directly, even
// when the precision is -1 for "not given".
void AppendZeros(std::string& out, int count) {
    if (count > 0) out.append(size_t(count), '0');
}

// Integer part of |d|, at least "0", with group separators when asked.
std::string IntegerPart(const Digits& d, bool group, const NumberFormatInfo& info) {
    std::string plain;
    // Digits carries no trailing zeros, so those left of the point are put back here: "12" with
    // scale 4 becomes "1200". A scale of 0 or less means the value is below 1 and the text falls
    // back to "0".
    if (d.scale > 0) {
        plain = d.digits.substr(0, std::min(size_t(d.scale), d.digits.size()));
        AppendZeros(plain, d.scale - int(plain.size()));
    }
    if (plain.empty()) plain = "0";
    if (!group || info.NumberGroupSizes.empty()) return plain;

    // Group boundaries counted from the right.
    std::vector<size_t> cuts; // digits right of each separator
    // Sizes apply from the right and the last one repeats; a size of 0 or less ends grouping for
    // the remaining digits. For 1234567 with sizes 3 and 2 the cuts are 3 and 5, giving 12,34,567.
    // A cut at the full length is dropped, so no separator is written in front of the number.
    size_t count = 0;
    size_t gi = 0;
    while (true) {
        int size = info.NumberGroupSizes[gi];
        if (size <= 0) break;
        count += size_t(size);
        if (count >= plain.size()) break;
        cuts.push_back(count);
        if (gi + 1 < info.NumberGroupSizes.size()) ++gi;
    }
    std::string out;
    // cuts rises from right to left while the output runs from left to right, so the cuts are
    // consumed from the back.
    size_t next = cuts.size();
    for (size_t i = 0; i < plain.size(); ++i) {
        out.push_back(plain[i]);
        size_t right = plain.size() - 1 - i;
        if (next > 0 && right == cuts[next - 1]) {
            out += info.NumberGroupSeparator;
            --next;
        }
    }
    return out;
}

std::string FractionPart(const Digits& d, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        // Index of the digit i places after the point. A negative index is a zero between the
        // point and the first digit, and one past the end is padding: "12" with scale -2 and count
        // 5 gives "00120". Nothing is rounded here, so d must already be rounded to count places.
        long idx = long(d.scale) + i;
        out.push_back(idx >= 0 && idx < long(d.digits.size()) ? d.digits[size_t(idx)] : '0');
    }
    return out;
}

std::string FixedText(const Digits& d, int fraction, bool group, const NumberFormatInfo& info) {
    std::string out = IntegerPart(d, group, info);
    if (fraction > 0) out += info.NumberDecimalSeparator + FractionPart(d, fraction);
    return out;
}

void AppendExponent(std::string& out, int exponent, char letter, int minDigits, bool plusSign,
                    const NumberFormatInfo& info) {
    out.push_back(letter);
    if (exponent < 0) out += info.NegativeSign;
    else if (plusSign) out += info.PositiveSign;
    // The sign has already been written from the culture, so the magnitude alone is padded.
    // Exponent 5 with minDigits 3 becomes "005".
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    AppendZeros(out, minDigits - int(digits.size()));
    out += digits;
}

std::string GeneralText(const Digits& d, int maxDigits, char expLetter, const NumberFormatInfo& info) {
    if (d.IsZero()) return "0";
    std::string out;
    // Exponent form is chosen when the integer part needs more than maxDigits digits or the value
    // is below 0.0001. 0.0001 has scale -3 and stays positional; 0.00001 has scale -4 and becomes
    // "1E-05". The exponent is scale - 1 because one digit is moved in front of the point.
    if (d.scale > maxDigits || d.scale < -3) {
        out.push_back(d.digits[0]);
        if (d.digits.size() > 1) out += info.NumberDecimalSeparator + d.digits.substr(1);
        AppendExponent(out, d.scale - 1, expLetter, 2, true, info);
        return out;
    }
    out = IntegerPart(d, false, info);
    // The count is negative for integers with trailing zeros, such as 1200 ("12", scale 4).
    // FractionPart then returns an empty string and no separator is written.
    std::string frac = FractionPart(d, int(d.digits.size()) - d.scale);
    if (!frac.empty()) out += info.NumberDecimalSeparator + frac;
    return out;
}

std::string ApplyPattern(std::string_view pattern, const std::string& number, const std::string& symbol,
                         const NumberFormatInfo& info) {
    std::string out;
    // In these internal patterns "n" is the number, "$" or "%" the symbol and "-" the culture's
    // negative sign. Number and symbol are inserted whole, so characters inside them are not read
    // as pattern letters: "($n)" with "5.00" gives the symbol and number in parentheses.
    for (char c : pattern) {
        if (c == 'n') out += number;
        else if (c == '$' || c == '%') out += symbol;
        else if (c == '-') out += info.NegativeSign;
        else out.push_back(c);
    }
    return out;
}

std::string_view PickPattern(const std::string_view* table, size_t size, int index) {
    // An index outside the table falls back to the first pattern instead of reading past the
    // array.
    return table[index >= 0 && size_t(index) < size ? size_t(index) : 0];
}

std::string WithSign(bool negative, std::string text, const NumberFormatInfo& info) {
    return negative ? info.NegativeSign + text : text;
}

std::string HexText(std::uint64_t bitsValue, int bits, bool upper, int minDigits) {
    // Cuts the two's complement value to the argument's own width, so -1 from an 8-bit type prints
    // as FF and not as sixteen digits. 64 bits are left out because shifting a 64-bit value by 64
    // is undefined.
    if (bits < 64) bitsValue &= (std::uint64_t(1) << bits) - 1;
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, bitsValue, 16);
    std::string digits(buf, r.ptr);
    if (upper)
        for (char& c : digits) c = char(std::toupper(static_cast<unsigned char>(c)));
    std::string out;
    AppendZeros(out, minDigits - int(digits.size()));
    return out + digits;
}

// --- custom patterns ---------------------------------------------------------------

std::vector<std::string_view> SplitSections(std::string_view format) {
    // Splits at semicolons into at most three sections. Escaped and quoted semicolons do not
    // split, and an unclosed quote runs to the end of the format. The result has at least one
    // entry, which FormatCustom relies on when it reads sections[0].
    std::vector<std::string_view> sections;
    size_t start = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '\\') {
            ++i;
        } else if (c == '\'' || c == '"') {
            size_t close = format.find(c, i + 1);
            i = close == std::string_view::npos ? format.size() : close;
        } else if (c == ';' && sections.size() < 2) {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(format.substr(start));
    return sections;
}

constexpr std::string_view kPerMille = "\u2030";

// What the first pass over a section finds, needed before the first character can be written.
// firstIntZero and lastFracZero are placeholder positions, -1 when there is no "0"; from them come
// the minimum digit counts on either side of the point.
struct CustomPattern {
    int intCount = 0;     // digit placeholders before the decimal point
    int firstIntZero = -1;
    int fracCount = 0;    // digit placeholders after it
    int lastFracZero = -1;
    bool grouping = false;
    // Commas that each divide the value by 1000, as opposed to those that switch grouping on.
    int scaleCommas = 0;
    int percent = 0;
    int permille = 0;
    bool scientific = false;
};

bool IsExponentAt(std::string_view s, size_t i, size_t& zerosStart) {
    // "E" or "e" starts an exponent only when at least one "0" follows, with an optional sign
    // between; otherwise the letter is literal text. zerosStart is written only on success.
    if (s[i] != 'E' && s[i] != 'e') return false;
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && s[j] == '0') {
        zerosStart = j;
        return true;
    }
    return false;
}

CustomPattern Analyse(std::string_view s) {
    // A comma's meaning depends on what follows, so it waits in pendingCommas. A later integer
    // placeholder turns it into grouping ("#,##0"); the point, an exponent or the end of the
    // section turns it into scaling ("0,," divides by a million). Commas before the first
    // placeholder or after the point have no effect. Escapes and quotes are skipped exactly as
    // FormatSection skips them, so both passes see the same placeholders.
    CustomPattern p;
    bool decimal = false;
    int pendingCommas = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        size_t zeros = 0;
        if (c == '0' || c == '#') {
            if (p.scientific) continue;
            if (!decimal) {
                if (pendingCommas > 0) p.grouping = true;
                pendingCommas = 0;
                if (c == '0' && p.firstIntZero < 0) p.firstIntZero = p.intCount;
                ++p.intCount;
            } else {
                if (c == '0') p.lastFracZero = p.fracCount;
                ++p.fracCount;
            }
        } else if (c == '.') {
            if (!decimal && !p.scientific) {
                decimal = true;
                p.scaleCommas += pendingCommas;
                pendingCommas = 0;
            }
        } else if (c == ',') {
            if (!decimal && p.intCount > 0) ++pendingCommas;
        } else if (c == '%') {
            ++p.percent;
        } else if (s.substr(i, kPerMille.size()) == kPerMille) {
            ++p.permille;
            i += kPerMille.size() - 1;
        } else if (c == '\\') {
            ++i;
        } else if (c == '\'' || c == '"') {
            size_t close = s.find(c, i + 1);
            i = close == std::string_view::npos ? s.size() : close;
        } else if (!p.scientific && IsExponentAt(s, i, zeros)) {
            p.scientific = true;
            p.scaleCommas += pendingCommas;
            pendingCommas = 0;
            while (zeros < s.size() && s[zeros] == '0') ++zeros;
            // Leaves i on the last zero of the exponent, so the loop's increment continues behind
            // it and these zeros are not counted as placeholders.
            i = zeros - 1;
        }
    }
    p.scaleCommas += pendingCommas;
    return p;
}

struct CustomResult {
    std::string text;
    bool zero = false;
};

CustomResult FormatSection(const Number& n, std::string_view s, bool withSign, const NumberFormatInfo& info) {
    CustomPattern p = Analyse(s);
    // The power of ten the pattern applies: +2 for each percent sign, +3 for each per mille sign
    // and -3 for each scaling comma. It is added to scale, so no floating-point multiplication can
    // disturb the digits.
    int shift = 2 * p.percent + 3 * p.permille - 3 * p.scaleCommas;
    Digits d;
    int exponent = 0;
    if (p.scientific) {
        // As many significant digits are kept as there are placeholders. 12345 with "0.00E+00"
        // keeps "123" with scale 5; the exponent becomes 5 - 1 = 4 and the scale 1, which prints
        // 1.23E+04. A zero value keeps exponent 0.
        int significant = std::max(1, p.intCount + p.fracCount);
        d = n.Significant(significant);
        if (!d.IsZero()) {
            d.scale += shift;
            exponent = d.scale - p.intCount;
            d.scale = p.intCount;
        }
    } else {
        // Rounding happens on the unshifted value, so the place is moved by shift to match the
        // printed decimals. 0.1234 with "0.0%" rounds at 1 + 2 = 3 places to 0.123, and the shift
        // then makes it 12.3.
        long fraction = long(p.fracCount) + shift;
        // The limits lie beyond any double's digits, which end within 309 places before the point
        // and 1074 after it, so clamping does not change a floating-point result and keeps the
        // buffer in Fixed bounded.
        d = n.Fixed(int(std::clamp(fraction, -2000L, 2000L)));
        if (!d.IsZero()) d.scale += shift;
    }

    std::string integer;
    if (d.scale > 0) {
        integer = d.digits.substr(0, std::min(size_t(d.scale), d.digits.size()));
        AppendZeros(integer, d.scale - int(integer.size()));
    }
    // Digits are forced from the first "0" up to the point, "#" placeholders after it included:
    // "#0#" requires two. With no "0" the integer part may stay empty, so "#.##" prints 0.5 as
    // ".5".
    int minInt = p.firstIntZero < 0 ? 0 : p.intCount - p.firstIntZero;
    if (int(integer.size()) < minInt) integer.insert(0, size_t(minInt - int(integer.size())), '0');
    std::string fraction = FractionPart(d, p.fracCount);
    // Trailing zeros are dropped back to the last "0" placeholder: "0.0##" turns "500" into "5",
    // but would keep a single "0".
    size_t minFrac = size_t(p.lastFracZero + 1);
    while (fraction.size() > minFrac && fraction.back() == '0') fraction.pop_back();

    CustomResult result;
    result.zero = d.IsZero();
    std::string& out = result.text;
    // Written before any literal text of the section, and left out when rounding gave zero.
    if (withSign && !result.zero) out += info.NegativeSign;

    // Group separators go after the integer digit at index i when the count of digits to
    // its right is a group boundary.
    std::vector<bool> separatorAfter(integer.size(), false);
    if (p.grouping && !info.NumberGroupSizes.empty()) {
        size_t count = 0, gi = 0;
        while (true) {
            int size = info.NumberGroupSizes[gi];
            if (size <= 0) break;
            count += size_t(size);
            if (count >= integer.size()) break;
            separatorAfter[integer.size() - 1 - count] = true;
            if (gi + 1 < info.NumberGroupSizes.size()) ++gi;
        }
    }
    auto emitInt = [&](size_t i) {
        out.push_back(integer[i]);
        if (separatorAfter[i]) out += info.NumberGroupSeparator;
    };

    int intSeen = 0, fracSeen = 0;
    bool decimal = false, exponentDone = false;
    const int len = int(integer.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        size_t zeros = 0;
        if ((c == '0' || c == '#') && !exponentDone) {
            if (!decimal) {
                int k = intSeen++;
                // When the number has more digits than placeholders, the first placeholder also
                // prints the surplus. 1234 with "0-0" writes "12" and then "3" at the first "0",
                // and "4" at the second: "123-4".
                if (k == 0 && len > p.intCount)
                    for (int j = 0; j < len - p.intCount; ++j) emitInt(size_t(j));
                int pos = k - (p.intCount - len);
                // With fewer digits than placeholders, pos is negative for the leading ones, which
                // print nothing.
                if (pos >= 0) emitInt(size_t(pos));
            } else {
                if (fracSeen < int(fraction.size())) out.push_back(fraction[size_t(fracSeen)]);
                ++fracSeen;
            }
        } else if (c == '.' && !decimal && !exponentDone) {
            decimal = true;
            // The separator depends on the trimmed fraction, so "0.##" prints 5 as "5" without a
            // dangling point.
            if (!fraction.empty()) out += info.NumberDecimalSeparator;
        } else if (c == ',') {
            // grouping or scaling, never printed
        } else if (c == '%') {
            out += info.PercentSymbol;
        } else if (s.substr(i, kPerMille.size()) == kPerMille) {
            out += info.PerMilleSymbol;
            i += kPerMille.size() - 1;
        } else if (c == '\\') {
            // Advancing i here copies the next character unread. A backslash at the very end
            // prints nothing.
            if (i + 1 < s.size()) out.push_back(s[++i]);
        } else if (c == '\'' || c == '"') {
            size_t close = s.find(c, i + 1);
            size_t end = close == std::string_view::npos ? s.size() : close;
            out.append(s.substr(i + 1, end - i - 1));
            i = end;
        } else if (!exponentDone && p.scientific && IsExponentAt(s, i, zeros)) {
            bool plus = s[i + 1] == '+';
            size_t end = zeros;
            while (end < s.size() && s[end] == '0') ++end;
            // The number of zeros is the exponent's minimum length. A positive exponent gets a
            // sign only for "E+"; a negative one gets it in every form.
            AppendExponent(out, exponent, c, int(end - zeros), plus, info);
            exponentDone = true;
            i = end - 1;
        } else {
            out.push_back(c);
        }
    }
    return result;
}

std::string FormatCustom(const Number& n, std::string_view format, const NumberFormatInfo& info) {
    std::vector<std::string_view> sections = SplitSections(format);
    bool negative = n.IsNegative();
    CustomResult r;
    // A non-empty second section brings its own marking for negatives, so no sign is added: -5
    // with "0;(0)" gives "(5)". Otherwise the first section is used with a minus in front.
    if (negative && sections.size() >= 2 && !sections[1].empty())
        r = FormatSection(n, sections[1], false, info);
    else
        r = FormatSection(n, sections[0], negative, info);
    // Tested on the rounded result, so 0.001 with "0.0;-0.0;none" also reaches the third section
    // and prints "none". That section formats a real zero, so its own placeholders still work.
    if (r.zero && sections.size() == 3 && !sections[2].empty()) {
        Number zero;
        zero.integer = IntegerDigits(false, 0);
        r = FormatSection(zero, sections[2], false, info);
    }
    return r.text;
}

// --- standard specifiers -------------------------------------------------------------

bool ParseStandard(std::string_view format, char& letter, int& precision) {
    // Accepts one letter followed by digits alone; false sends the format to the custom route. The
    // length limit allows nine digits, which keeps value within int. A missing precision is
    // reported as -1 to tell it from an explicit 0, and the outputs are set only on success.
    if (format.empty()) return false;
    char c = format[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    if (format.size() > 10) return false;
    int value = 0;
    for (size_t i = 1; i < format.size(); ++i) {
        if (format[i] < '0' || format[i] > '9') return false;
        value = value * 10 + (format[i] - '0');
    }
    letter = c;
    precision = format.size() > 1 ? value : -1;
    return true;
}

constexpr int kMaxPrecision = 999;

std::string FormatNumber(const Number& n, std::string_view format, const NumberFormatInfo& info) {
    char letter = 0;
    int precision = -1;
    if (format.empty()) {
        letter = 'G';
    } else if (!ParseStandard(format, letter, precision)) {
        return FormatCustom(n, format, info);
    }
    // Bounds the buffers and zero padding that are sized from the precision.
    if (precision > kMaxPrecision) BadSpecifier();
    const bool isInteger = n.kind == Number::Kind::Integer;
    const bool negative = n.IsNegative();
    char upper = char(std::toupper(static_cast<unsigned char>(letter)));

    switch (upper) {
    case 'D': {
        if (!isInteger) BadSpecifier();
        std::string digits = IntegerPart(n.integer, false, info);
        std::string out;
        // Zeros are counted without the sign, so -5 with "D3" becomes "-005".
        AppendZeros(out, precision - int(digits.size()));
        return WithSign(negative && !n.integer.IsZero(), out + digits, info);
    }
    case 'X': {
        if (!isInteger) BadSpecifier();
        // Rebuilds the two's complement bits from sign and magnitude; unsigned subtraction wraps
        // by definition. HexText then cuts them to the type's width.
        std::uint64_t raw = n.negative ? std::uint64_t(0) - n.magnitude : n.magnitude;
        return HexText(raw, n.bits, letter == 'X', precision);
    }
    case 'F':
    case 'N': {
        int fraction = precision < 0 ? info.NumberDecimalDigits : precision;
        Digits d = n.Fixed(fraction);
        // The sign is decided after rounding: -0.001 with "F2" prints "0.00".
        return WithSign(negative && !d.IsZero(), FixedText(d, fraction, upper == 'N', info), info);
    }
    case 'P': {
        int fraction = precision < 0 ? info.PercentDecimalDigits : precision;
        // Two more places are kept because the shift below moves the point two to the right.
        // 0.1234 with "P1" rounds to 0.123 and becomes 12.3. Zero keeps its scale of 0.
        Digits d = n.Fixed(fraction + 2);
        if (!d.IsZero()) d.scale += 2;
        std::string number = FixedText(d, fraction, true, info);
        // The order of these entries is the meaning of the culture's pattern numbers, so entries
        // must not be moved.
        static constexpr std::string_view pos[] = {"n %", "n%", "%n", "% n"};
        static constexpr std::string_view neg[] = {"-n %", "-n%", "-%n", "%-n", "%n-", "n-%",
                                                   "n%-", "-% n", "n %-", "% n-", "% -n", "n- %"};
        if (negative && !d.IsZero())
            return ApplyPattern(PickPattern(neg, std::size(neg), info.PercentNegativePattern), number,
                                info.PercentSymbol, info);
        return ApplyPattern(PickPattern(pos, std::size(pos), info.PercentPositivePattern), number,
                            info.PercentSymbol, info);
    }
    case 'C': {
        int fraction = precision < 0 ? info.CurrencyDecimalDigits : precision;
        Digits d = n.Fixed(fraction);
        std::string number = FixedText(d, fraction, true, info);
        // Indexed by the culture's currency pattern numbers, so here too the order is fixed.
        static constexpr std::string_view pos[] = {"$n", "n$", "$ n", "n $"};
        static constexpr std::string_view neg[] = {"($n)", "-$n", "$-n", "$n-", "(n$)", "-n$",
                                                   "n-$", "n$-", "-n $", "-$ n", "n $-", "$ n-",
                                                   "$ -n", "n- $", "($ n)", "(n $)"};
        if (negative && !d.IsZero())
            return ApplyPattern(PickPattern(neg, std::size(neg), info.CurrencyNegativePattern), number,
                                info.CurrencySymbol, info);
        return ApplyPattern(PickPattern(pos, std::size(pos), info.CurrencyPositivePattern), number,
                            info.CurrencySymbol, info);
    }
    case 'E': {
        int fraction = precision < 0 ? 6 : precision;
        Digits d = n.Significant(fraction + 1);
        std::string out(1, d.IsZero() ? '0' : d.digits[0]);
        if (fraction > 0) {
            // A scale of 1 puts the first digit before the point, so FractionPart yields the ones
            // after it, padded with zeros: 1500 with "E2" has digits "15" and gives "1.50E+003".
            Digits tail = d;
            tail.scale = 1;
            out += info.NumberDecimalSeparator + FractionPart(tail, fraction);
        }
        AppendExponent(out, d.IsZero() ? 0 : d.scale - 1, letter, 3, true, info);
        return WithSign(negative && !d.IsZero(), out, info);
    }
    case 'G':
    case 'R': {
        if (upper == 'R' && isInteger) BadSpecifier();
        char expLetter = letter == 'g' || letter == 'r' ? 'e' : 'E';
        Digits d;
        int maxDigits;
        if (upper == 'R' || precision <= 0) {
            d = n.Shortest();
            // Floating-point values stay positional up to these digit counts even if their
            // shortest form is brief. The double 1e14 has scale 15 and prints in full, while 1e15
            // has scale 16 and becomes "1E+15".
            int typical = n.kind == Number::Kind::Single ? 7 : n.kind == Number::Kind::Double ? 15 : 0;
            maxDigits = std::max(int(d.digits.size()), typical);
            // Raising the limit to the scale keeps integers without a precision out of exponent
            // form. With one they can get it: 12345 with "G2" gives "1.2E+04".
            if (isInteger) maxDigits = std::max(maxDigits, d.scale);
        } else {
            d = n.Significant(precision);
            maxDigits = precision;
        }
        return WithSign(negative && !d.IsZero(), GeneralText(d, maxDigits, expLetter, info), info);
    }
    default:
        BadSpecifier();
    }
}

std::string NonFinite(double value, const NumberFormatInfo& info) {
    // The format is not looked at, so even an invalid specifier raises nothing for these values.
    if (std::isnan(value)) return info.NaNSymbol;
    return value > 0 ? info.PositiveInfinitySymbol : info.NegativeInfinitySymbol;
}

Number FromDouble(double value, Number::Kind kind) {
    Number n;
    n.kind = kind;
    n.value = value;
    // negative stays false here, since IsNegative reads the sign from value for floating kinds.
    return n;
}

Number FromInteger(bool negative, std::uint64_t magnitude, int bits) {
    Number n;
    n.kind = Number::Kind::Integer;
    n.negative = negative;
    n.magnitude = magnitude;
    n.bits = bits;
    n.integer = IntegerDigits(negative, magnitude);
    return n;
}

} // namespace

namespace detail {

std::string FormatSigned(std::int64_t value, int bits, std::string_view format, const NumberFormatInfo& info) {
    // Negating in unsigned arithmetic also covers INT64_MIN, whose magnitude 2^63 does not fit in
    // a signed 64-bit integer.
    std::uint64_t magnitude = value < 0 ? std::uint64_t(0) - std::uint64_t(value) : std::uint64_t(value);
    return FormatNumber(FromInteger(value < 0, magnitude, bits), format, info);
}

std::string FormatUnsigned(std::uint64_t value, int bits, std::string_view format, const NumberFormatInfo& info) {
    return FormatNumber(FromInteger(false, value, bits), format, info);
}

std::string FormatDouble(double value, std::string_view format, const NumberFormatInfo& info) {
    // Must come first: std::to_chars writes letters for infinities and NaN, which ParseChars would
    // store as digits.
    if (!std::isfinite(value)) return NonFinite(value, info);
    return FormatNumber(FromDouble(value, Number::Kind::Double), format, info);
}

std::string FormatSingle(float value, std::string_view format, const NumberFormatInfo& info) {
    if (!std::isfinite(value)) return NonFinite(value, info);
    return FormatNumber(FromDouble(value, Number::Kind::Single), format, info);
}

} // namespace detail

// Without a format the invariant culture is used, so the text does not change with SetCurrentInfo;
// the overloads taking just a format follow the current culture.
std::string ToString(double value) { return detail::FormatDouble(value, {}, NumberFormatInfo::InvariantInfo()); }
std::string ToString(float value) { return detail::FormatSingle(value, {}, NumberFormatInfo::InvariantInfo()); }
std::string ToString(double value, std::string_view format, const NumberFormatInfo& info) {
    return detail::FormatDouble(value, format, info);
}
std::string ToString(float value, std::string_view format, const NumberFormatInfo& info) {
    return detail::FormatSingle(value, format, info);
}
std::string ToString(double value, std::string_view format) {
    // The temporary shared_ptr lives until the end of the full expression, which keeps the culture
    // alive during the call.
    return detail::FormatDouble(value, format, *NumberFormatInfo::CurrentInfo());
}
std::string ToString(float value, std::string_view format) {
    return detail::FormatSingle(value, format, *NumberFormatInfo::CurrentInfo());
}

} // namespace engine
