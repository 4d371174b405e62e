#pragma once
// A type-tested conversion as of object references: shared objects by their dynamic
// type (an empty one stays empty), a value boxed into std::any or unboxed from it as
// exactly its own type. Anything else is an InvalidCastException.
#include "engine/base/Exceptions.h"
#include "engine/core/TypeName.h"

#include <any>
#include <memory>
#include <string>
#include <type_traits>

namespace KestrumGames::Collections {

namespace detail {
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <class TSource, class TResult>
[[noreturn]] void ThrowInvalidCast() {
    throw engine::InvalidCastException("Unable to cast object of type '" + std::string(engine::TypeName<TSource>()) +
                                       "' to type '" + std::string(engine::TypeName<TResult>()) + "'.");
}
} // namespace detail

template <class TResult, class TSource>
TResult ObjectCast(const TSource& value) {
    using detail::IsSharedPtr;
    if constexpr (std::is_same_v<TSource, TResult>) {
        return value;
    } else if constexpr (IsSharedPtr<TSource>::value && IsSharedPtr<TResult>::value) {
        if (!value) return nullptr;
        using To = typename TResult::element_type;
        if constexpr (std::is_convertible_v<TSource, TResult>) {
            return value;
        } else if constexpr (std::is_polymorphic_v<typename TSource::element_type>) {
            if (auto cast = std::dynamic_pointer_cast<To>(value)) return cast;
        }
        detail::ThrowInvalidCast<TSource, TResult>();
    } else if constexpr (std::is_same_v<TResult, std::any>) {
        if constexpr (IsSharedPtr<TSource>::value) {
            if (!value) return std::any();
        }
        return std::any(value);
    } else if constexpr (std::is_same_v<TSource, std::any>) {
        if (!value.has_value()) {
            if constexpr (IsSharedPtr<TResult>::value) return nullptr;
            detail::ThrowInvalidCast<TSource, TResult>();
        }
        if (auto* unboxed = std::any_cast<TResult>(&value)) return *unboxed;
        detail::ThrowInvalidCast<TSource, TResult>();
    } else {
        detail::ThrowInvalidCast<TSource, TResult>();
    }
}

} // namespace KestrumGames::Collections
