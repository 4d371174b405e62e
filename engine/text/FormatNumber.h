#pragma once
// Numbers to text with format specifiers: standard ones ("F2", "N0", "D3", "P1", "E", "G",
// "R", "X", "C") and custom patterns ("0.00", "#,##0", "0.#%", "0;(0)"). Rounding is done
// on the exact binary value, halves to even ("F0" of 2.5 is "2", of 3.5 is "4"); a result
// that rounds to zero carries no minus sign.
//
// The default text of a float or double is the shortest text that reads back to the same
// value, in plain digits unless the decimal exponent is below -5 or at least
// max(significant digits, 15) (7 for float); then "1E-05" / "1.5E+20" with at least two
// exponent digits. NaN and infinities print as the culture's symbols.
#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

// Culture data the formatter and parser read. The defaults are the invariant culture;
// localization can install another one with SetCurrentInfo.
struct NumberFormatInfo {
    std::string NumberDecimalSeparator = ".";
    std::string NumberGroupSeparator = ",";
    // Group lengths from the decimal point leftwards; the last repeats, a final 0 stops grouping.
    std::vector<int> NumberGroupSizes{3};
    int NumberDecimalDigits = 2;
    std::string NegativeSign = "-";
    std::string PositiveSign = "+";
    std::string PercentSymbol = "%";
    std::string PerMilleSymbol = "\u2030";
    int PercentDecimalDigits = 2;
    int PercentPositivePattern = 0; // 0 "n %", 1 "n%", 2 "%n", 3 "% n"
    int PercentNegativePattern = 0; // 0 "-n %", 1 "-n%", 2 "-%n", 3 "%-n", 4 "%n-", 5 "n-%", 6 "n%-",
                                    // 7 "-% n", 8 "n %-", 9 "% n-", 10 "% -n", 11 "n- %"
    std::string CurrencySymbol = "\u00a4";
    int CurrencyDecimalDigits = 2;
    int CurrencyPositivePattern = 0; // 0 "$n", 1 "n$", 2 "$ n", 3 "n $"
    int CurrencyNegativePattern = 0; // 0 "($n)", 1 "-$n", 2 "$-n", 3 "$n-", 4 "(n$)", 5 "-n$", 6 "n-$",
                                     // 7 "n$-", 8 "-n $", 9 "-$ n", 10 "n $-", 11 "$ n-", 12 "$ -n",
                                     // 13 "n- $", 14 "($ n)", 15 "(n $)"
    std::string NaNSymbol = "NaN";
    std::string PositiveInfinitySymbol = "Infinity";
    std::string NegativeInfinitySymbol = "-Infinity";

    static const NumberFormatInfo& InvariantInfo();
    // The culture used when a call names none; the invariant one until replaced.
    static std::shared_ptr<const NumberFormatInfo> CurrentInfo();
    static void SetCurrentInfo(NumberFormatInfo info);
};

namespace detail {
std::string FormatSigned(std::int64_t value, int bits, std::string_view format, const NumberFormatInfo& info);
std::string FormatUnsigned(std::uint64_t value, int bits, std::string_view format, const NumberFormatInfo& info);
std::string FormatDouble(double value, std::string_view format, const NumberFormatInfo& info);
std::string FormatSingle(float value, std::string_view format, const NumberFormatInfo& info);

template <class T>
concept FormattableInteger = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                             !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> &&
                             !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;
} // namespace detail

// Default text, independent of culture and process locale: "7", "0.02", "1E-05", "-3".
std::string ToString(double value);
std::string ToString(float value);
template <detail::FormattableInteger T>
std::string ToString(T value) {
    return ToString(value, {}, NumberFormatInfo::InvariantInfo());
}
inline std::string ToString(bool value) { return value ? "True" : "False"; }

// With a format specifier; an invalid one raises FormatException("Format specifier was invalid.").
std::string ToString(double value, std::string_view format, const NumberFormatInfo& info);
std::string ToString(float value, std::string_view format, const NumberFormatInfo& info);
template <detail::FormattableInteger T>
std::string ToString(T value, std::string_view format, const NumberFormatInfo& info) {
    if constexpr (std::is_signed_v<T>)
        return detail::FormatSigned(static_cast<std::int64_t>(value), int(sizeof(T) * 8), format, info);
    else
        return detail::FormatUnsigned(static_cast<std::uint64_t>(value), int(sizeof(T) * 8), format, info);
}
// In the current culture.
std::string ToString(double value, std::string_view format);
std::string ToString(float value, std::string_view format);
template <detail::FormattableInteger T>
std::string ToString(T value, std::string_view format) {
    return ToString(value, format, *NumberFormatInfo::CurrentInfo());
}

} // namespace engine
