#pragma once
// The standard conversions of loosely typed values (JSON values as a reader makes
// them) to typed ones: numbers of other widths (rounded half to even, range checked),
// numeric and boolean texts, booleans as 1 and 0. A null value converts to the type's
// zero. Bad text is a FormatException, a value out of range an OverflowException, a
// dictionary or list an InvalidCastException.
#include "engine/text/DateTime.h"
#include "engine/text/Parse.h"
#include "engine/core/TypeName.h"

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

namespace KestrumGames::Collections::Extensions {

struct LooseConvert {
    static bool ToBoolean(const nlohmann::json& value);
    static std::int64_t ToInt64(const nlohmann::json& value);
    static std::uint64_t ToUInt64(const nlohmann::json& value);
    static int ToInt32(const nlohmann::json& value);
    static double ToDouble(const nlohmann::json& value);
    static float ToSingle(const nlohmann::json& value);
    static std::string ToString(const nlohmann::json& value);
    static engine::DateTime ToDateTime(const nlohmann::json& value);

    // The kinds with a standard conversion: numbers, booleans, texts, dates, enums.
    template <class T>
    static constexpr bool IsConvertible = std::is_arithmetic_v<T> || std::is_enum_v<T> ||
                                          std::is_same_v<T, std::string> || std::is_same_v<T, engine::DateTime>;

    template <class T>
        requires IsConvertible<T>
    static T ChangeType(const nlohmann::json& value) {
        if constexpr (std::is_same_v<T, bool>) {
            return ToBoolean(value);
        } else if constexpr (std::is_same_v<T, std::string>) {
            return ToString(value);
        } else if constexpr (std::is_same_v<T, engine::DateTime>) {
            return ToDateTime(value);
        } else if constexpr (std::is_floating_point_v<T>) {
            if constexpr (std::is_same_v<T, float>) return ToSingle(value);
            else return static_cast<T>(ToDouble(value));
        } else if constexpr (std::is_enum_v<T>) {
            if (value.is_string()) return engine::ParseEnum<T>(value.get<std::string>());
            return static_cast<T>(ChangeType<std::underlying_type_t<T>>(value));
        } else if constexpr (std::is_same_v<T, std::uint64_t> || std::is_same_v<T, unsigned long long> ||
                             std::is_same_v<T, unsigned long>) {
            return static_cast<T>(ToUInt64(value));
        } else {
            std::int64_t v = ToInt64(value);
            if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
                ThrowOverflow(engine::TypeName<T>());
            return static_cast<T>(v);
        }
    }

    LooseConvert() = delete;

private:
    [[noreturn]] static void ThrowOverflow(std::string_view typeName);
};

} // namespace KestrumGames::Collections::Extensions
