#pragma once
// "Is this element null": pointers, shared objects and engine handles (a destroyed
// engine object counts as null) can be; plain values never are.
#include <cstddef>

namespace KestrumGames::Collections::detail {

template <class T>
bool IsNull(const T& value) {
    if constexpr (requires { value == nullptr; })
        return value == nullptr;
    else
        return false;
}

} // namespace KestrumGames::Collections::detail
