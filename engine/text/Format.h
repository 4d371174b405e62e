#pragma once
// Composite formatting: "{index[,alignment][:format]}" items, "{{" and "}}" for braces
// outside items; an item's format ends at the first "}" and may not contain "{".
//   Format("{0} of {1}", 3, 5)        -> "3 of 5"
//   Format("[{0,5}|{0,-5}]", 42)      -> "[   42|42   ]"
//   Format("{0:n0} km, {1:F1}s", 12345, 2.25) -> "12,345 km, 2.2s"
// Arguments: integers, float, double (format specifiers as in FormatNumber.h), bool
// ("True"/"False"), char, strings (format ignored), and any type with a ToString() member
// (given the format through ToString(std::string_view) when it has one) or a free ToString
// found by argument-dependent lookup. Numbers use NumberFormatInfo::CurrentInfo() unless a
// culture is passed first.
// Errors raise FormatException: "Input string was not in a correct format." for malformed
// braces, "Index (zero based) must be greater than or equal to zero and less than the size of
// the argument list." for an index without argument.
#include "engine/base/Exceptions.h"
#include "engine/text/FormatNumber.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

// One argument, viewed without copying; valid while the argument lives.
class FormatArg {
public:
    using Writer = std::string (*)(const void* object, std::string_view format, const NumberFormatInfo& info);

    static FormatArg Signed(std::int64_t v, int bits) { FormatArg a(Kind::Signed); a.i_ = v; a.bits_ = bits; return a; }
    static FormatArg Unsigned(std::uint64_t v, int bits) { FormatArg a(Kind::Unsigned); a.u_ = v; a.bits_ = bits; return a; }
    static FormatArg Double(double v) { FormatArg a(Kind::Double); a.d_ = v; return a; }
    static FormatArg Single(float v) { FormatArg a(Kind::Single); a.f_ = v; return a; }
    static FormatArg Bool(bool v) { FormatArg a(Kind::Bool); a.b_ = v; return a; }
    static FormatArg Text(std::string_view v) { FormatArg a(Kind::Text); a.text_ = v; return a; }
    static FormatArg Object(const void* object, Writer writer) {
        FormatArg a(Kind::Object);
        a.object_ = object;
        a.writer_ = writer;
        return a;
    }

    std::string Render(std::string_view format, const NumberFormatInfo& info) const;

private:
    enum class Kind : std::uint8_t { Signed, Unsigned, Double, Single, Bool, Text, Object };
    explicit FormatArg(Kind kind) : kind_(kind) {}

    Kind kind_;
    int bits_ = 64;
    std::int64_t i_ = 0;
    std::uint64_t u_ = 0;
    double d_ = 0;
    float f_ = 0;
    bool b_ = false;
    std::string_view text_;
    const void* object_ = nullptr;
    Writer writer_ = nullptr;
};

namespace detail {

template <class T>
concept HasToStringFormat = requires(const T& v, std::string_view f) {
    { v.ToString(f) } -> std::convertible_to<std::string>;
};
template <class T>
concept HasToString = requires(const T& v) {
    { v.ToString() } -> std::convertible_to<std::string>;
};
template <class T>
concept HasFreeToStringFormat = requires(const T& v, std::string_view f) {
    { ToString(v, f) } -> std::convertible_to<std::string>;
};
template <class T>
concept HasFreeToString = requires(const T& v) {
    { ToString(v) } -> std::convertible_to<std::string>;
};

template <class T>
std::string WriteObject(const void* object, std::string_view format, const NumberFormatInfo&) {
    const T& v = *static_cast<const T*>(object);
    if constexpr (HasToStringFormat<T> && HasToString<T>) {
        return format.empty() ? std::string(v.ToString()) : std::string(v.ToString(format));
    } else if constexpr (HasToStringFormat<T>) {
        return std::string(v.ToString(format));
    } else if constexpr (HasToString<T>) {
        return std::string(v.ToString());
    } else if constexpr (HasFreeToStringFormat<T> && HasFreeToString<T>) {
        return format.empty() ? std::string(ToString(v)) : std::string(ToString(v, format));
    } else if constexpr (HasFreeToStringFormat<T>) {
        return std::string(ToString(v, format));
    } else {
        return std::string(ToString(v));
    }
}

template <class T>
FormatArg MakeFormatArg(const T& value) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>) {
        return FormatArg::Bool(value);
    } else if constexpr (std::is_same_v<U, char>) {
        return FormatArg::Text(std::string_view(&value, 1));
    } else if constexpr (FormattableInteger<U>) {
        if constexpr (std::is_signed_v<U>) return FormatArg::Signed(value, int(sizeof(U) * 8));
        else return FormatArg::Unsigned(value, int(sizeof(U) * 8));
    } else if constexpr (std::is_same_v<U, float>) {
        return FormatArg::Single(value);
    } else if constexpr (std::is_floating_point_v<U>) {
        return FormatArg::Double(double(value));
    } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
        return FormatArg::Text({});
    } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
        return FormatArg::Text(value ? std::string_view(value) : std::string_view());
    } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
        return FormatArg::Text(std::string_view(value));
    } else {
        static_assert(HasToString<U> || HasToStringFormat<U> || HasFreeToString<U> || HasFreeToStringFormat<U>,
                      "Format argument needs a ToString()");
        return FormatArg::Object(&value, &WriteObject<U>);
    }
}

} // namespace detail

std::string FormatArgs(const NumberFormatInfo& info, std::string_view composite, std::span<const FormatArg> args);

template <class... Args>
std::string Format(const NumberFormatInfo& info, std::string_view composite, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{detail::MakeFormatArg(args)...};
    return FormatArgs(info, composite, list);
}

template <class... Args>
std::string Format(std::string_view composite, const Args&... args) {
    auto info = NumberFormatInfo::CurrentInfo();
    return Format(*info, composite, args...);
}

// For formats from data (translated templates): the text, or nothing when it is malformed
// or names a missing argument.
template <class... Args>
std::optional<std::string> TryFormat(std::string_view composite, const Args&... args) {
    try {
        return Format(composite, args...);
    } catch (const FormatException&) {
        return std::nullopt;
    }
}

} // namespace engine
