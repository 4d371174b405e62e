#pragma once
// Text to numbers by number styles, in the invariant culture unless another is given.
// Independent of the process locale. Floating results are correctly rounded; a value beyond
// the type's range fails (TryParse gives false, Parse raises OverflowException) instead of
// turning into infinity. "NaN" and "Infinity" are not accepted.
#include "engine/base/Exceptions.h"
#include "engine/text/FormatNumber.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

enum class NumberStyles : unsigned {
    None = 0,
    AllowLeadingWhite = 1,
    AllowTrailingWhite = 2,
    AllowLeadingSign = 4,
    AllowTrailingSign = 8,
    AllowParentheses = 16,
    AllowDecimalPoint = 32,
    AllowThousands = 64,
    AllowExponent = 128,
    AllowCurrencySymbol = 256,
    AllowHexSpecifier = 512,

    Integer = AllowLeadingWhite | AllowTrailingWhite | AllowLeadingSign,
    HexNumber = AllowLeadingWhite | AllowTrailingWhite | AllowHexSpecifier,
    Number = Integer | AllowTrailingSign | AllowDecimalPoint | AllowThousands,
    Float = Integer | AllowDecimalPoint | AllowExponent,
    Currency = Number | AllowParentheses | AllowCurrencySymbol,
    Any = Currency | AllowExponent,
};

constexpr NumberStyles operator|(NumberStyles a, NumberStyles b) {
    return NumberStyles(unsigned(a) | unsigned(b));
}
constexpr NumberStyles operator&(NumberStyles a, NumberStyles b) {
    return NumberStyles(unsigned(a) & unsigned(b));
}
constexpr NumberStyles operator~(NumberStyles a) { return NumberStyles(~unsigned(a) & 1023u); }
constexpr bool HasStyle(NumberStyles styles, NumberStyles flag) { return (unsigned(styles) & unsigned(flag)) != 0; }

// Raised when the text is a number but does not fit the type.
class OverflowException : public Exception {
public:
    using Exception::Exception;
    const char* KindName() const noexcept override { return "OverflowException"; }
};

constexpr NumberStyles kFloatStyles = NumberStyles::Float | NumberStyles::AllowThousands;

// Styles other than these flags, or AllowHexSpecifier for floating types, raise ArgumentException.
bool TryParseFloat(std::string_view text, float& result, NumberStyles styles = kFloatStyles,
                   const NumberFormatInfo& info = NumberFormatInfo::InvariantInfo());
bool TryParseDouble(std::string_view text, double& result, NumberStyles styles = kFloatStyles,
                    const NumberFormatInfo& info = NumberFormatInfo::InvariantInfo());
bool TryParseInt(std::string_view text, int& result, NumberStyles styles = NumberStyles::Integer,
                 const NumberFormatInfo& info = NumberFormatInfo::InvariantInfo());
bool TryParseLong(std::string_view text, std::int64_t& result, NumberStyles styles = NumberStyles::Integer,
                  const NumberFormatInfo& info = NumberFormatInfo::InvariantInfo());

// Raise FormatException("Input string was not in a correct format.") or OverflowException.
float ParseFloat(std::string_view text, NumberStyles styles = kFloatStyles,
                 const NumberFormatInfo& info = NumberFormatInfo::InvariantInfo());
double ParseDouble(std::string_view text, NumberStyles styles = kFloatStyles,
                   const NumberFormatInfo& info = NumberFormatInfo::InvariantInfo());
int ParseInt(std::string_view text, NumberStyles styles = NumberStyles::Integer,
             const NumberFormatInfo& info = NumberFormatInfo::InvariantInfo());
std::int64_t ParseLong(std::string_view text, NumberStyles styles = NumberStyles::Integer,
                       const NumberFormatInfo& info = NumberFormatInfo::InvariantInfo());

} // namespace engine
