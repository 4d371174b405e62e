#include "framework/collections/LooseConvert.h"

#include "engine/base/Exceptions.h"
#include "engine/text/FormatNumber.h"

#include <cmath>

namespace KestrumGames::Collections::Extensions {

using nlohmann::json;

namespace {

// Supplies the source kind for cast errors, as in "Invalid cast from 'list' to 'bool'." Signed and
// unsigned integers share one name, and null falls under "object".
const char* KindName(const json& value) {
    switch (value.type()) {
    case json::value_t::object: return "dictionary";
    case json::value_t::array: return "list";
    case json::value_t::boolean: return "bool";
    case json::value_t::string: return "string";
    case json::value_t::number_float: return "double";
    case json::value_t::number_unsigned:
    case json::value_t::number_integer: return "long";
    default: return "object";
    }
}

// Being noreturn lets the switch defaults below end with this call and no return value.
[[noreturn]] void ThrowInvalidCast(const json& value, std::string_view to) {
    throw engine::InvalidCastException(std::string("Invalid cast from '") + KindName(value) + "' to '" +
                                       std::string(to) + "'.");
}

// Round half to even, as the standard conversions do; NaN stays NaN.
double RoundEven(double d) { return std::nearbyint(d); }

} // namespace

void LooseConvert::ThrowOverflow(std::string_view typeName) {
    throw engine::OverflowException("Value was either too large or too small for " + std::string(typeName) + ".");
}

// Numbers and strings follow different rules: the number 1 is true, but the string "1" throws,
// since text must spell true or false. " TRUE " is accepted because blanks are trimmed and case is
// ignored.
bool LooseConvert::ToBoolean(const json& value) {
    switch (value.type()) {
    case json::value_t::null: return false;
    case json::value_t::boolean: return value.get<bool>();
    case json::value_t::number_integer: return value.get<std::int64_t>() != 0;
    case json::value_t::number_unsigned: return value.get<std::uint64_t>() != 0;
    case json::value_t::number_float: return value.get<double>() != 0;
    case json::value_t::string: {
        auto text = value.get<std::string>();
        // The view points into text, so text must outlive it; trimming moves only the view, which
        // leaves the full string for the error message.
        std::string_view t = text;
        auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0'; };
        while (!t.empty() && blank(t.front())) t.remove_prefix(1);
        while (!t.empty() && blank(t.back())) t.remove_suffix(1);
        if (engine::detail::EqualsIgnoreAsciiCase(t, "true")) return true;
        if (engine::detail::EqualsIgnoreAsciiCase(t, "false")) return false;
        throw engine::FormatException("String '" + text + "' was not recognized as a valid Boolean.");
    }
    default: ThrowInvalidCast(value, "bool");
    }
}

std::int64_t LooseConvert::ToInt64(const json& value) {
    switch (value.type()) {
    case json::value_t::null: return 0;
    case json::value_t::boolean: return value.get<bool>() ? 1 : 0;
    case json::value_t::number_integer: return value.get<std::int64_t>();
    case json::value_t::number_unsigned: {
        auto u = value.get<std::uint64_t>();
        // The comparison is made in unsigned form, before the cast, because a value above the
        // signed maximum would otherwise come out negative.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) ThrowOverflow("long");
        return static_cast<std::int64_t>(u);
    }
    case json::value_t::number_float: {
        // Halves go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5
        // gives 4.
        double r = RoundEven(value.get<double>());
        // Written as a negated range so that NaN, which fails every comparison, also overflows.
        // The upper bound is exclusive because 2^63 is one past the largest long and that largest
        // value has no exact double. Casting an out-of-range double would be undefined.
        if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) ThrowOverflow("long");
        return static_cast<std::int64_t>(r);
    }
    case json::value_t::string: return engine::ParseLong(value.get<std::string>());
    default: ThrowInvalidCast(value, "long");
    }
}

std::uint64_t LooseConvert::ToUInt64(const json& value) {
    switch (value.type()) {
    case json::value_t::number_unsigned: return value.get<std::uint64_t>();
    case json::value_t::number_float: {
        double r = RoundEven(value.get<double>());
        // Rounding comes first, so -0.4 becomes negative zero, passes the test and gives 0, while
        // -0.6 becomes -1 and overflows.
        if (!(r >= 0 && r < 18446744073709551616.0)) ThrowOverflow("unsigned long");
        return static_cast<std::uint64_t>(r);
    }
    case json::value_t::string: {
        double d = engine::ParseDouble(value.get<std::string>(), engine::NumberStyles::Integer);
        if (!(d >= 0 && d < 18446744073709551616.0) || d != std::floor(d)) ThrowOverflow("unsigned long");
        return static_cast<std::uint64_t>(d);
    }
    // Null, booleans and signed integers take ToInt64's result, leaving just the sign to check:
    // true gives 1, and -1 overflows.
    default: {
        auto v = ToInt64(value);
        if (v < 0) ThrowOverflow("unsigned long");
        return static_cast<std::uint64_t>(v);
    }
    }
}

int LooseConvert::ToInt32(const json& value) {
    // Strings go straight to the int parser; the other kinds use the shared ChangeType path.
    if (value.is_string()) return engine::ParseInt(value.get<std::string>());
    return ChangeType<int>(value);
}

double LooseConvert::ToDouble(const json& value) {
    switch (value.type()) {
    case json::value_t::null: return 0;
    case json::value_t::boolean: return value.get<bool>() ? 1 : 0;
    // Integers beyond 2^53 may be rounded to the nearest double.
    case json::value_t::number_integer: return static_cast<double>(value.get<std::int64_t>());
    case json::value_t::number_unsigned: return static_cast<double>(value.get<std::uint64_t>());
    case json::value_t::number_float: return value.get<double>();
    case json::value_t::string: return engine::ParseDouble(value.get<std::string>());
    default: ThrowInvalidCast(value, "double");
    }
}

float LooseConvert::ToSingle(const json& value) {
    // Parsing text directly as float avoids rounding twice, first to double and then to float.
    if (value.is_string()) return engine::ParseFloat(value.get<std::string>());
    return static_cast<float>(ToDouble(value));
}

std::string LooseConvert::ToString(const json& value) {
    switch (value.type()) {
    case json::value_t::null: return {};
    case json::value_t::string: return value.get<std::string>();
    // Capitalised, unlike JSON's own true and false; ToBoolean still reads the text back because
    // it ignores case.
    case json::value_t::boolean: return value.get<bool>() ? "True" : "False";
    case json::value_t::number_integer: return std::to_string(value.get<std::int64_t>());
    case json::value_t::number_unsigned: return std::to_string(value.get<std::uint64_t>());
    case json::value_t::number_float: return engine::ToString(value.get<double>());
    // Lists and dictionaries become compact JSON text, so [1, 2] gives "[1,2]" rather than a cast
    // error.
    default: return value.dump();
    }
}

engine::DateTime LooseConvert::ToDateTime(const json& value) {
    if (value.is_null()) return engine::DateTime::MinValue;
    if (value.is_string()) return engine::DateTime::Parse(value.get<std::string>());
    // Numbers end up here as well; numeric timestamps are read by
    // DictionaryExtensions::GetDateTime, which knows about seconds and milliseconds.
    ThrowInvalidCast(value, "DateTime");
}

} // namespace KestrumGames::Collections::Extensions
