/*
 * Turns typed values into runs of 32-bit words and back, with the layout picked at compile time
 * from the type alone. Scalars are the base; enums, arrays and value structs delegate to the
 * specialisations of what they are made of, so nested types flatten into one run. The words carry
 * no type or length, so writer and reader must use the same T. Write and Read do not check the
 * buffer: the caller must supply at least Words words.
 */
#pragma once
// How a value is laid out in 32-bit words in an object's state buffer and in RPC
// payloads. Every networked property, collection element and RPC argument is a type
// with a NetworkWords specialisation:
//   static constexpr int Words;                      words the value takes
//   static void Write(std::uint32_t* w, const T& v);
//   static void Read(const std::uint32_t* w, T& v);  any word pattern reads as some value
//
// Scalars of up to 32 bits (bool, bytes, shorts, ints, enums, float) take one word each;
// 64-bit integers and double take two; vectors and quaternions one per component; a GUID four. A
// value struct lists its fields once, as member pointers, and is laid out field by field:
//
//     struct PlayerInput {
//         Vector2 MoveDirection;
//         NetworkButtons Actions;
//         static constexpr auto NetworkFields() {
//             return std::tuple{&PlayerInput::MoveDirection, &PlayerInput::Actions};
//         }
//     };
#include "engine/math/Color.h"
#include "engine/core/Guid.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/net/NetworkId.h"
#include "engine/net/PlayerRef.h"

#include <array>
#include <bit>
#include <concepts>
#include <cstdint>
#include <tuple>
#include <type_traits>

namespace engine::net {

// Declared but not defined, so a type without a specialisation is incomplete here and fails
// NetworkValue instead of getting a default layout.
template <class T>
struct NetworkWords;

template <class T>
concept NetworkValue = requires {
    { NetworkWords<T>::Words } -> std::convertible_to<int>;
};

template <>
struct NetworkWords<bool> {
    static constexpr int Words = 1;
    static void Write(std::uint32_t* w, const bool& v) { w[0] = v ? 1u : 0u; }
    // Every nonzero word reads as true, not just the 1 that Write stores.
    static void Read(const std::uint32_t* w, bool& v) { v = w[0] != 0; }
};

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) <= 4)
struct NetworkWords<T> {
    static constexpr int Words = 1;
    static void Write(std::uint32_t* w, const T& v) {
        // Going through the unsigned type of the same size zero-fills the upper bits: an 8-bit -1
        // is stored as 0x000000FF, not 0xFFFFFFFF.
        w[0] = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<T>>(v));
    }
    // Keeps only the low bits that fit T, then restores the sign: 0x000000FF reads as -1 for a
    // signed 8-bit type.
    static void Read(const std::uint32_t* w, T& v) { v = static_cast<T>(static_cast<std::make_unsigned_t<T>>(w[0])); }
};

template <class T>
    requires(std::is_integral_v<T> && sizeof(T) == 8)
struct NetworkWords<T> {
    static constexpr int Words = 2;
    static void Write(std::uint32_t* w, const T& v) {
        auto u = static_cast<std::uint64_t>(v);
        // The low half goes first: 0x0000000500000007 is stored as 7, then 5.
        w[0] = static_cast<std::uint32_t>(u);
        w[1] = static_cast<std::uint32_t>(u >> 32);
    }
    static void Read(const std::uint32_t* w, T& v) {
        // The high word must be widened before the shift, since shifting a 32-bit value by 32 is
        // undefined.
        v = static_cast<T>(static_cast<std::uint64_t>(w[0]) | (static_cast<std::uint64_t>(w[1]) << 32));
    }
};

template <>
struct NetworkWords<float> {
    static constexpr int Words = 1;
    // The bit pattern is stored, not a converted number, so fractions, negative zero and NaN keep
    // their bits.
    static void Write(std::uint32_t* w, const float& v) { w[0] = std::bit_cast<std::uint32_t>(v); }
    static void Read(const std::uint32_t* w, float& v) { v = std::bit_cast<float>(w[0]); }
};

template <>
struct NetworkWords<double> {
    static constexpr int Words = 2;
    // Shares the 64-bit integer layout, low word first.
    static void Write(std::uint32_t* w, const double& v) { NetworkWords<std::uint64_t>::Write(w, std::bit_cast<std::uint64_t>(v)); }
    static void Read(const std::uint32_t* w, double& v) {
        std::uint64_t u = 0;
        NetworkWords<std::uint64_t>::Read(w, u);
        v = std::bit_cast<double>(u);
    }
};

template <class E>
    requires std::is_enum_v<E>
struct NetworkWords<E> {
    using U = std::underlying_type_t<E>;
    // Follows the underlying type, so an enum over a 64-bit integer takes two words.
    static constexpr int Words = NetworkWords<U>::Words;
    static void Write(std::uint32_t* w, const E& v) { NetworkWords<U>::Write(w, static_cast<U>(v)); }
    static void Read(const std::uint32_t* w, E& v) {
        U u{};
        NetworkWords<U>::Read(w, u);
        // The number is not checked against the enumerators, so a switch over a value that was
        // read needs to cope with one that has no name.
        v = static_cast<E>(u);
    }
};

namespace detail {
inline void PutFloat(std::uint32_t* w, float v) { *w = std::bit_cast<std::uint32_t>(v); }
inline float GetFloat(const std::uint32_t* w) { return std::bit_cast<float>(*w); }
} // namespace detail

template <>
struct NetworkWords<Vector2> {
    static constexpr int Words = 2;
    static void Write(std::uint32_t* w, const Vector2& v) { detail::PutFloat(w, v.x), detail::PutFloat(w + 1, v.y); }
    static void Read(const std::uint32_t* w, Vector2& v) { v = Vector2(detail::GetFloat(w), detail::GetFloat(w + 1)); }
};

template <>
struct NetworkWords<Vector3> {
    static constexpr int Words = 3;
    static void Write(std::uint32_t* w, const Vector3& v) {
        detail::PutFloat(w, v.x), detail::PutFloat(w + 1, v.y), detail::PutFloat(w + 2, v.z);
    }
    static void Read(const std::uint32_t* w, Vector3& v) {
        v = Vector3(detail::GetFloat(w), detail::GetFloat(w + 1), detail::GetFloat(w + 2));
    }
};

template <>
struct NetworkWords<Vector4> {
    static constexpr int Words = 4;
    static void Write(std::uint32_t* w, const Vector4& v) {
        detail::PutFloat(w, v.x), detail::PutFloat(w + 1, v.y), detail::PutFloat(w + 2, v.z), detail::PutFloat(w + 3, v.w);
    }
    static void Read(const std::uint32_t* w, Vector4& v) {
        v = Vector4(detail::GetFloat(w), detail::GetFloat(w + 1), detail::GetFloat(w + 2), detail::GetFloat(w + 3));
    }
};

template <>
struct NetworkWords<Quaternion> {
    static constexpr int Words = 4;
    static void Write(std::uint32_t* w, const Quaternion& v) {
        detail::PutFloat(w, v.x), detail::PutFloat(w + 1, v.y), detail::PutFloat(w + 2, v.z), detail::PutFloat(w + 3, v.w);
    }
    // The components come back as stored, without being normalised here.
    static void Read(const std::uint32_t* w, Quaternion& v) {
        v = Quaternion(detail::GetFloat(w), detail::GetFloat(w + 1), detail::GetFloat(w + 2), detail::GetFloat(w + 3));
    }
};

template <>
struct NetworkWords<Color> {
    static constexpr int Words = 4;
    static void Write(std::uint32_t* w, const Color& v) {
        detail::PutFloat(w, v.r), detail::PutFloat(w + 1, v.g), detail::PutFloat(w + 2, v.b), detail::PutFloat(w + 3, v.a);
    }
    static void Read(const std::uint32_t* w, Color& v) {
        v = Color(detail::GetFloat(w), detail::GetFloat(w + 1), detail::GetFloat(w + 2), detail::GetFloat(w + 3));
    }
};

template <>
struct NetworkWords<PlayerRef> {
    static constexpr int Words = 1;
    // The raw number is signed, so it goes through the integer layout, which brings negative
    // values back intact.
    static void Write(std::uint32_t* w, const PlayerRef& v) { NetworkWords<std::int32_t>::Write(w, v.raw); }
    static void Read(const std::uint32_t* w, PlayerRef& v) { NetworkWords<std::int32_t>::Read(w, v.raw); }
};

template <>
struct NetworkWords<NetworkId> {
    static constexpr int Words = 1;
    static void Write(std::uint32_t* w, const NetworkId& v) { w[0] = v.Raw; }
    static void Read(const std::uint32_t* w, NetworkId& v) { v.Raw = w[0]; }
};

// Four words; word i holds bytes 4i..4i+3 of the GUID's byte order, the first in the low bits.
template <>
struct NetworkWords<Guid> {
    static constexpr int Words = 4;
    static void Write(std::uint32_t* w, const Guid& v) {
        // Bytes are placed by shifts, not by copying memory, so the words are the same whatever
        // the machine's byte order. Each byte is widened first so that the shift by 24 works on an
        // unsigned 32-bit value.
        for (size_t i = 0; i < 4; ++i)
            w[i] = static_cast<std::uint32_t>(v.bytes[4 * i]) | static_cast<std::uint32_t>(v.bytes[4 * i + 1]) << 8 |
                   static_cast<std::uint32_t>(v.bytes[4 * i + 2]) << 16 | static_cast<std::uint32_t>(v.bytes[4 * i + 3]) << 24;
    }
    static void Read(const std::uint32_t* w, Guid& v) {
        // The inverse of Write: byte 6 comes from word 1, shifted right by 16.
        for (size_t i = 0; i < 16; ++i) v.bytes[i] = static_cast<std::uint8_t>(w[i / 4] >> (8 * (i % 4)));
    }
};

// Elements lie back to back without a count, since N is part of the type. With four Vector3
// elements EW is 3 and Words is 12, and element 2 starts at word 6. Changing N changes the layout
// of whatever follows the array.
template <class T, size_t N>
    requires NetworkValue<T>
struct NetworkWords<std::array<T, N>> {
    static constexpr int EW = NetworkWords<T>::Words;
    static constexpr int Words = EW * static_cast<int>(N);
    static void Write(std::uint32_t* w, const std::array<T, N>& v) {
        for (size_t i = 0; i < N; ++i) NetworkWords<T>::Write(w + i * EW, v[i]);
    }
    static void Read(const std::uint32_t* w, std::array<T, N>& v) {
        for (size_t i = 0; i < N; ++i) NetworkWords<T>::Read(w + i * EW, v[i]);
    }
};

// ---- value structs ----

namespace detail {
// Extracts the field's type from a member pointer. The general form has no definition, so an entry
// in NetworkFields that is not a member pointer does not compile.
template <class P>
struct MemberPointerTraits;
template <class C, class M>
struct MemberPointerTraits<M C::*> {
    using Class = C;
    using Member = M;
};
} // namespace detail

// Value structs opt in by having a static NetworkFields. They must also be default constructible,
// because readers such as Networked::Get make an empty value and then fill it.
template <class T>
concept NetworkStruct = requires { T::NetworkFields(); } && std::is_default_constructible_v<T>;

// Lays out the listed fields in tuple order, without the struct's padding. That order is the wire
// layout: reordering, adding or removing an entry changes it, and both sides must agree. A field
// left out of the list is not written, and Read leaves it as it was in the target.
template <NetworkStruct T>
struct NetworkWords<T> {
    static constexpr auto Fields = T::NetworkFields();
    template <class P>
    using FieldType = typename detail::MemberPointerTraits<P>::Member;

    // Sums the fields' sizes, starting from 0 so that an empty list is valid. A Vector2 followed
    // by a bool gives 0 + 2 + 1 = 3. The parameters are taken by value so that decltype yields a
    // plain member pointer, the form MemberPointerTraits matches.
    static constexpr int Words = std::apply(
        [](auto... fields) { return (0 + ... + NetworkWords<FieldType<decltype(fields)>>::Words); }, Fields);

    static void Write(std::uint32_t* w, const T& v) {
        std::apply(
            [&](auto... fields) {
                // The comma fold runs strictly left to right, so each field is written before
                // offset moves past it: for a Vector2 and a bool, at words 0 and 2.
                int offset = 0;
                ((NetworkWords<FieldType<decltype(fields)>>::Write(w + offset, v.*fields),
                  offset += NetworkWords<FieldType<decltype(fields)>>::Words),
                 ...);
            },
            Fields);
    }
    static void Read(const std::uint32_t* w, T& v) {
        std::apply(
            [&](auto... fields) {
                // Must step through the fields exactly as Write does, or every field after the
                // first difference would read another's words.
                int offset = 0;
                ((NetworkWords<FieldType<decltype(fields)>>::Read(w + offset, v.*fields),
                  offset += NetworkWords<FieldType<decltype(fields)>>::Words),
                 ...);
            },
            Fields);
    }
};

// Shorthand for the word count, limited to types that have a layout.
template <NetworkValue T>
inline constexpr int WordsOf = NetworkWords<T>::Words;

} // namespace engine::net
