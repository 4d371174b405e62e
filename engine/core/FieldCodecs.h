/*
 * Turns field values into JSON, reads them back and copies them on cloning, through one FieldCodec
 * specialisation picked at compile time for each type. A specialisation supplies Name, Copy,
 * ToJson and FromJson, and the container codecs call the codec of their element type, so nested
 * types such as a vector of optional references need no code of their own. FromJson reports a
 * problem through the ReadContext and answers false. Containers carry on after a bad element, so
 * one read can report several errors, each under its own ReadContext::Scope. FieldTypes<T>::Get
 * wraps the four functions in a FieldType that works on void pointers, for code that does not know
 * T.
 */
#pragma once
// The field codecs of the built-in field types, and FieldTypeOf<T> made from them.
// Included by the .cpp files that define Reflect lists or read and write fields,
// and by headers whose templates list fields. Codecs see values through JsonIn and
// JsonOut; the JSON library itself stays out.
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/core/Guid.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/core/Reflect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

#include "engine/core/JsonValue.h"

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

// A declaration is enough here: the Ref codec only compares T with this type through is_same_v,
// which accepts an incomplete type.
class Transform;

namespace detail {
// {"ref": id}, {"asset": path} or null; reports and answers false on anything else.
bool ResolveReference(JsonIn value, ReadContext& ctx, Object*& out);
void WriteReference(const Object* target, JsonOut out, WriteContext& ctx);
// A reference to an object where its Transform is wanted means that transform (files give
// objects local ids, not their transforms).
Object* TransformOf(Object* target);
// A file names a prefab by its root object; a component reference to a prefab means a
// component of that root.
bool IsGameObject(const Object* target);
std::vector<Object*> ComponentsOf(Object* gameObject);
// The two parameter types differ so that the lowest int64 and the highest uint64 both fit without
// a change of value.
std::string IntegerRangeText(long long min, unsigned long long max);

// The hook must be callable from outside the struct. A private one fails this test without a
// compile error, and the codec then skips it.
template <class T>
concept HasBeforeSerialize = requires(T& t) { t.OnBeforeSerialize(); };
template <class T>
concept HasAfterDeserialize = requires(T& t) { t.OnAfterDeserialize(); };
} // namespace detail

// ---- Codecs ----

template <class T>
struct PlainCopy {
    // Plain assignment suits types that hold no reference into the cloned hierarchy, so the
    // context goes unused. Codecs that can contain a Ref define their own Copy and pass the
    // context down.
    static void Copy(T& dst, const T& src, CloneContext&) { dst = src; }
};

template <>
struct FieldCodec<bool> : PlainCopy<bool> {
    static std::string Name() { return "bool"; }
    static void ToJson(const bool& v, JsonOut out, WriteContext&) { out.Bool(v); }
    static bool FromJson(bool& v, JsonIn j, ReadContext& ctx) {
        // Numbers are refused, so 0 and 1 do not stand for false and true.
        if (!j.is_boolean()) {
            ctx.Error("expected true or false");
            return false;
        }
        v = j.get_bool();
        return true;
    }
};

template <class T>
    requires(std::integral<T> && !std::same_as<T, bool>)
struct FieldCodec<T> : PlainCopy<T> {
    // The name comes from sign and width and not from the C++ spelling: int gives "int32" and
    // std::uint8_t gives "uint8".
    static std::string Name() {
        return std::string(std::is_signed_v<T> ? "int" : "uint") + std::to_string(sizeof(T) * 8);
    }
    static void ToJson(const T& v, JsonOut out, WriteContext&) {
        if constexpr (std::is_signed_v<T>)
            out.Int(static_cast<std::int64_t>(v));
        else
            out.UInt(static_cast<std::uint64_t>(v));
    }
    static bool FromJson(T& v, JsonIn j, ReadContext& ctx) {
        using L = std::numeric_limits<T>;
        // The comparison is made in uint64, where the maximum of every T fits. 200 goes into a
        // uint8 field, while 300 falls through to the range error at the end.
        if (j.is_number_unsigned()) {
            auto u = j.get_uint();
            if (u <= static_cast<std::uint64_t>(L::max())) {
                v = static_cast<T>(u);
                return true;
            }
        } else if (j.is_number_integer()) {
            auto s = j.get_int();
            bool fits = std::is_signed_v<T> ? s >= static_cast<std::int64_t>(L::min()) &&
                                                  s <= static_cast<std::int64_t>(L::max())
                                            : s >= 0;
            if (fits) {
                v = static_cast<T>(s);
                return true;
            }
        } else if (j.is_number_float()) {
            double d = j.get_double();
            // L::digits counts value bits without the sign, so int32 gives 2^31 and uint8 gives
            // 256. A power of two is exact in a double, while the int64 maximum would round up to
            // 2^63, hence the strict d < top below.
            double top = std::ldexp(1.0, L::digits); // one past the largest value
            double bottom = std::is_signed_v<T> ? -top : 0.0;
            // A number written as a float is taken when it is whole: 3.0 reads as 3, and 3.5 fails
            // because its floor is 3. For uint8, 255.0 passes and 256.0 does not. The bounds come
            // before the cast, since casting an out-of-range double to an integer is undefined.
            if (std::isfinite(d) && d == std::floor(d) && d >= bottom && d < top) {
                v = static_cast<T>(d);
                return true;
            }
        }
        ctx.Error("expected an integer between " +
                  detail::IntegerRangeText(static_cast<long long>(L::min()),
                                           static_cast<unsigned long long>(L::max())));
        return false;
    }
};

template <std::floating_point T>
struct FieldCodec<T> : PlainCopy<T> {
    static std::string Name() { return sizeof(T) == sizeof(float) ? "float" : "double"; }
    static void ToJson(const T& v, JsonOut out, WriteContext&) {
        // The value travels as a double, and the flag tells the writer whether it was a float,
        // which has fewer meaningful digits.
        out.Float(static_cast<double>(v), sizeof(T) == sizeof(float));
    }
    static bool FromJson(T& v, JsonIn j, ReadContext& ctx) {
        if (!j.is_number()) {
            ctx.Error("expected a number");
            return false;
        }
        double d = j.get_double();
        // Checked before the narrowing cast, whose result is undefined beyond the range of T: 1e39
        // is refused for a float and accepted for a double.
        if (std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) {
            ctx.Error("the number is too large for a " + Name());
            return false;
        }
        v = static_cast<T>(d);
        return true;
    }
};

template <>
struct FieldCodec<std::string> : PlainCopy<std::string> {
    static std::string Name() { return "string"; }
    static void ToJson(const std::string& v, JsonOut out, WriteContext&) { out.String(v); }
    static bool FromJson(std::string& v, JsonIn j, ReadContext& ctx) {
        if (!j.is_string()) {
            ctx.Error("expected a string");
            return false;
        }
        v = j.get_string();
        return true;
    }
};

// A GUID is authored as its text ("D", "N", "B" or "P" form) and written in the "D" form.
template <>
struct FieldCodec<Guid> : PlainCopy<Guid> {
    static std::string Name() { return "Guid"; }
    static void ToJson(const Guid& v, JsonOut out, WriteContext&) { out.String(v.ToString()); }
    static bool FromJson(Guid& v, JsonIn j, ReadContext& ctx) {
        // The string test must come first, so that get_string is reached only for a string.
        if (!j.is_string() || !Guid::TryParse(j.get_string(), v)) {
            ctx.Error("expected a GUID text such as \"00112233-4455-6677-8899-aabbccddeeff\"");
            return false;
        }
        return true;
    }
};

// Enumerator names for enum fields: values are written as numbers, and a field also
// accepts an enumerator name. Specialise for an enum whose names the engine's table
// can't find (see TypeName.h for enums outside its probe range).
template <class E>
struct EnumFieldNames {
    static constexpr bool available = true;
    static std::optional<E> Parse(std::string_view text) { return TryParseEnum<E>(text); }
};

template <class E>
    requires std::is_enum_v<E>
struct FieldCodec<E> : PlainCopy<E> {
    using U = std::underlying_type_t<E>;
    static std::string Name() { return detail::CppTypeName<E>(); }
    static void ToJson(const E& v, JsonOut out, WriteContext& ctx) {
        // The number goes through the codec of the underlying type, which settles whether it is
        // written as signed or unsigned.
        FieldCodec<U>::ToJson(static_cast<U>(v), out, ctx);
    }
    static bool FromJson(E& v, JsonIn j, ReadContext& ctx) {
        if (j.is_string()) {
            auto text = j.get_string();
            if (auto parsed = EnumFieldNames<E>::Parse(text)) {
                v = *parsed;
                return true;
            }
            // Both messages are compiled for every enum. A specialisation of EnumFieldNames
            // therefore needs both members, with Parse returning an empty optional when it has no
            // names.
            if (EnumFieldNames<E>::available)
                ctx.Error("'" + text + "' is not a value of " + Name());
            else
                ctx.Error("expected a number for " + Name() + " (its value names are not available)");
            return false;
        }
        if (!j.is_number()) {
            ctx.Error(EnumFieldNames<E>::available ? "expected a value name or number of " + Name()
                                                   : "expected a number for " + Name());
            return false;
        }
        // The number is read as the underlying type and then cast. It is not compared with the
        // enumerators, so a value without a name, such as a combination of flags, is accepted.
        U raw{};
        if (!FieldCodec<U>::FromJson(raw, j, ctx)) return false;
        v = static_cast<E>(raw);
        return true;
    }
};

// References to scene objects and components ({"ref": localId}) and to assets and
// prefabs ({"asset": "path"}). A component reference naming a prefab file means the first
// component of that type on the prefab's root. On cloning, a reference into the cloned
// hierarchy moves to the copy.
template <class T>
    requires std::derived_from<T, Object>
struct FieldCodec<Ref<T>> {
    static std::string Name() { return std::string("Ref<") + detail::CppTypeName<T>() + ">"; }
    // Remap decides which object the copy points to. Plain assignment would leave the copy of a
    // hierarchy pointing into the original.
    static void Copy(Ref<T>& dst, const Ref<T>& src, CloneContext& ctx) { dst = ctx.Remap(src); }
    static void ToJson(const Ref<T>& v, JsonOut out, WriteContext& ctx) { detail::WriteReference(v.Get(), out, ctx); }
    static bool FromJson(Ref<T>& v, JsonIn j, ReadContext& ctx) {
        Object* target = nullptr;
        if (!detail::ResolveReference(j, ctx, target)) return false;
        // This runs before the null test, so TransformOf can be handed null and has to cope with
        // it.
        if constexpr (std::is_same_v<T, Transform>) target = detail::TransformOf(target);
        // A reference that resolves to nothing is a success and clears the field, which is how a
        // null in the file is read.
        if (!target) {
            v = nullptr;
            return true;
        }
        auto* typed = dynamic_cast<T*>(target);
        // Reached only when the object itself is not a T, so a field that wants the root object
        // gets it directly. The search is limited to the "asset" form: a {"ref": id} naming a game
        // object where a component is wanted gets the type error below.
        if (!typed && j.find("asset") && detail::IsGameObject(target)) {
            for (Object* c : detail::ComponentsOf(target))
                if ((typed = dynamic_cast<T*>(c))) break;
            if (!typed) {
                ctx.Error(std::string("the prefab '") + target->name() + "' has no " + detail::CppTypeName<T>() +
                          " on its root object");
                return false;
            }
        }
        if (!typed) {
            ctx.Error(std::string("expected a reference to ") + detail::CppTypeName<T>() + ", but '" +
                      target->name() + "' is a " + detail::DynamicTypeName(target));
            return false;
        }
        v = typed;
        return true;
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string Name() { return "std::vector<" + FieldCodec<T>::Name() + ">"; }
    static void Copy(std::vector<T>& dst, const std::vector<T>& src, CloneContext& ctx) {
        // Indexing a vector<bool> yields a proxy and not a bool&, so its elements can't be handed
        // to the element codec. FromJson goes through a local bool for the same reason.
        if constexpr (std::same_as<T, bool>) {
            dst = src;
        } else {
            dst.resize(src.size());
            for (size_t i = 0; i < src.size(); ++i) FieldCodec<T>::Copy(dst[i], src[i], ctx);
        }
    }
    static void ToJson(const std::vector<T>& v, JsonOut out, WriteContext& ctx) {
        // Made an array before the loop, so that an empty vector is written as an empty array.
        out.Array();
        for (const T& e : v) FieldCodec<T>::ToJson(e, out.Append(), ctx);
    }
    static bool FromJson(std::vector<T>& v, JsonIn j, ReadContext& ctx) {
        if (!j.is_array()) {
            ctx.Error("expected an array");
            return false;
        }
        // Elements are read into a new vector, so they start from default values and not from what
        // v held at the same index.
        std::vector<T> out(j.size());
        bool ok = true;
        // The codec call stands to the left of && so that it still runs after an earlier failure.
        // With ok first, the first bad element would stop the rest from being read and reported.
        for (size_t i = 0; i < j.size(); ++i) {
            ReadContext::Scope at(ctx, i);
            if constexpr (std::same_as<T, bool>) {
                bool e = false;
                ok = FieldCodec<bool>::FromJson(e, j[i], ctx) && ok;
                out[i] = e;
            } else {
                ok = FieldCodec<T>::FromJson(out[i], j[i], ctx) && ok;
            }
        }
        // The result replaces v even after a failure. Reading [1, "a", 3] into a vector of int
        // reports index 1, leaves {1, 0, 3} and answers false.
        v = std::move(out);
        return ok;
    }
};

template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
    static std::string Name() { return "std::array<" + FieldCodec<T>::Name() + ", " + std::to_string(N) + ">"; }
    static void Copy(std::array<T, N>& dst, const std::array<T, N>& src, CloneContext& ctx) {
        for (size_t i = 0; i < N; ++i) FieldCodec<T>::Copy(dst[i], src[i], ctx);
    }
    static void ToJson(const std::array<T, N>& v, JsonOut out, WriteContext& ctx) {
        out.Array();
        for (const T& e : v) FieldCodec<T>::ToJson(e, out.Append(), ctx);
    }
    static bool FromJson(std::array<T, N>& v, JsonIn j, ReadContext& ctx) {
        if (!j.is_array()) {
            ctx.Error("expected an array of " + std::to_string(N));
            return false;
        }
        bool ok = true;
        // A wrong length is an error, yet the elements both sides have are still read in place.
        // With {7, 8, 9} in the field, [1, 2] gives {1, 2, 9} and false.
        if (j.size() != N) {
            ctx.Error("expected an array of " + std::to_string(N) + ", got " + std::to_string(j.size()));
            ok = false;
        }
        for (size_t i = 0; i < N && i < j.size(); ++i) {
            ReadContext::Scope at(ctx, i);
            ok = FieldCodec<T>::FromJson(v[i], j[i], ctx) && ok;
        }
        return ok;
    }
};

template <class T>
struct FieldCodec<std::optional<T>> {
    static std::string Name() { return "std::optional<" + FieldCodec<T>::Name() + ">"; }
    static void Copy(std::optional<T>& dst, const std::optional<T>& src, CloneContext& ctx) {
        if (!src) {
            dst.reset();
            return;
        }
        // The element codec needs an existing object to copy into, so T must be default
        // constructible.
        if (!dst) dst.emplace();
        FieldCodec<T>::Copy(*dst, *src, ctx);
    }
    static void ToJson(const std::optional<T>& v, JsonOut out, WriteContext& ctx) {
        if (v)
            FieldCodec<T>::ToJson(*v, out, ctx);
        else
            out.Null();
    }
    static bool FromJson(std::optional<T>& v, JsonIn j, ReadContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return true;
        }
        T value{};
        // Reading starts from the current value, so members the file leaves out survive: a Vector2
        // of (1, 2) given {"x": 5} becomes (5, 2). Working on a copy also leaves v untouched when
        // the read fails.
        if (v) value = *v;
        if (!FieldCodec<T>::FromJson(value, j, ctx)) return false;
        v = std::move(value);
        return true;
    }
};

template <class T>
struct FieldCodec<std::map<std::string, T>> {
    static std::string Name() { return "std::map<string, " + FieldCodec<T>::Name() + ">"; }
    static void Copy(std::map<std::string, T>& dst, const std::map<std::string, T>& src, CloneContext& ctx) {
        // Removes keys that src lacks. dst and src must be different maps, or this would empty
        // both.
        dst.clear();
        for (auto& [key, value] : src) FieldCodec<T>::Copy(dst[key], value, ctx);
    }
    static void ToJson(const std::map<std::string, T>& v, JsonOut out, WriteContext& ctx) {
        out.Object();
        for (auto& [key, value] : v) FieldCodec<T>::ToJson(value, out.Member(key), ctx);
    }
    static bool FromJson(std::map<std::string, T>& v, JsonIn j, ReadContext& ctx) {
        if (!j.is_object()) {
            ctx.Error("expected an object");
            return false;
        }
        std::map<std::string, T> out;
        bool ok = true;
        for (auto& [key, value] : j.items()) {
            ReadContext::Scope at(ctx, key);
            // Indexing creates the entry before it is read, so a key whose value fails stays in
            // the map with a default value. Keys that the file does not mention are gone, since
            // out starts empty.
            ok = FieldCodec<T>::FromJson(out[std::string(key)], value, ctx) && ok;
        }
        v = std::move(out);
        return ok;
    }
};

// Value structs with their own Reflect list, as JSON objects. The serialization hooks
// OnBeforeSerialize / OnAfterDeserialize run when the struct has them (also on cloning,
// which writes the original and reads the copy).
template <class T>
    requires(Reflectable<T> && !std::derived_from<T, Object>)
struct FieldCodec<T> {
    static std::string Name() { return detail::CppTypeName<T>(); }
    static void Copy(T& dst, const T& src, CloneContext& ctx) {
        T& source = const_cast<T&>(src); // Reflect only lists addresses
        // Must precede the copy, so that fields the hook fills in are up to date. The hook gets
        // the original through the const_cast above and may change it, so cloning can write to its
        // source.
        if constexpr (detail::HasBeforeSerialize<T>) source.OnBeforeSerialize();
        // Only members in the Reflect list are copied. The others keep what dst already had,
        // unless OnAfterDeserialize rebuilds them.
        CopyFields(ReflectedOf(dst), ReflectedOf(source), ctx);
        if constexpr (detail::HasAfterDeserialize<T>) dst.OnAfterDeserialize();
    }
    static void ToJson(const T& v, JsonOut out, WriteContext& ctx) {
        T& value = const_cast<T&>(v);
        // As in Copy, the hook runs first and may alter the value being saved, even though the
        // caller passed it as const.
        if constexpr (detail::HasBeforeSerialize<T>) value.OnBeforeSerialize();
        FieldsToJson(ReflectedOf(value), out, ctx);
    }
    static bool FromJson(T& v, JsonIn j, ReadContext& ctx) {
        if (!j.is_object()) {
            ctx.Error("expected an object");
            return false;
        }
        bool ok = FieldsFromJson(ReflectedOf(v), j, ctx);
        // Runs even when some fields failed, so the hook must cope with a partly read struct.
        // Fields are read in place, and those read before or after a bad one keep their new
        // values.
        if constexpr (detail::HasAfterDeserialize<T>) v.OnAfterDeserialize();
        return ok;
    }
};

// Math value types as {"x": 1, "y": 2} objects (members left out keep their value),
// or as [1, 2] arrays of every member in order.
template <class T, class M>
struct MemberSpec {
    const char* name;
    // A pointer to member holds no object, so one constant table serves all values of T.
    M T::*member;
};

// The codec passes itself as Derived to supply the members table. Derived is still incomplete when
// this base is instantiated, so members may be used only inside function bodies, which are
// compiled later.
template <class Derived, class T, class M, size_t N>
struct MemberwiseCodec : PlainCopy<T> {
    static std::string Name() { return detail::CppTypeName<T>(); }
    // Builds the hint for the error message from the table. Vector2 gives {"x": ..., "y": ...} or
    // [x, y].
    static std::string Shape() {
        std::string keys, list;
        for (size_t i = 0; i < N; ++i) {
            keys += std::string(i ? ", " : "") + "\"" + Derived::members[i].name + "\": ...";
            list += std::string(i ? ", " : "") + Derived::members[i].name;
        }
        return "{" + keys + "} or [" + list + "]";
    }
    static void ToJson(const T& v, JsonOut out, WriteContext& ctx) {
        out.Object();
        for (auto& m : Derived::members) FieldCodec<M>::ToJson(v.*(m.member), out.Member(m.name), ctx);
    }
    static bool FromJson(T& v, JsonIn j, ReadContext& ctx) {
        // Work happens on a copy that is stored only if everything succeeded. A failed read thus
        // leaves v whole, unlike the vector and map codecs, which store partial results.
        T out = v;
        bool ok = true;
        // An array of any other length fails both tests and gets the shape error, so [1, 2, 3] is
        // refused for a Vector2.
        if (j.is_array() && j.size() == N) {
            for (size_t i = 0; i < N; ++i) {
                ReadContext::Scope at(ctx, i);
                ok = FieldCodec<M>::FromJson(out.*(Derived::members[i].member), j[i], ctx) && ok;
            }
        } else if (j.is_object()) {
            for (auto& [key, value] : j.items()) {
                ReadContext::Scope at(ctx, key);
                const MemberSpec<T, M>* spec = nullptr;
                for (auto& m : Derived::members)
                    if (key == m.name) spec = &m;
                // An unknown key is an error and not ignored, so a misspelt member name is
                // reported. The loop goes on to check the remaining keys.
                if (!spec) {
                    ctx.Error(Name() + " has no member '" + std::string(key) + "'");
                    ok = false;
                    continue;
                }
                ok = FieldCodec<M>::FromJson(out.*(spec->member), value, ctx) && ok;
            }
        } else {
            ctx.Error("expected " + Shape());
            return false;
        }
        if (ok) v = out;
        return ok;
    }
};

// The member entries are variadic because the preprocessor splits them at the commas inside their
// braces; __VA_ARGS__ joins them again. N must equal the number of entries: a larger N compiles
// but leaves entries with null names.
#define ENGINE_MEMBERWISE_CODEC(Type, M, N, ...)                                                        \
    template <>                                                                                          \
    struct FieldCodec<Type> : MemberwiseCodec<FieldCodec<Type>, Type, M, N> {                            \
        static constexpr std::array<MemberSpec<Type, M>, N> members{{__VA_ARGS__}};                       \
    };

// The order of entries fixes the meaning of the array form, so reordering them would change how
// existing files read. All members of a type share the one type M. For Bounds that is Vector3, so
// each of its members accepts either form: {"center": [0, 1, 0]} sets the center and keeps the
// extents.
ENGINE_MEMBERWISE_CODEC(Vector2, float, 2, {"x", &Vector2::x}, {"y", &Vector2::y})
ENGINE_MEMBERWISE_CODEC(Vector3, float, 3, {"x", &Vector3::x}, {"y", &Vector3::y}, {"z", &Vector3::z})
ENGINE_MEMBERWISE_CODEC(Vector4, float, 4, {"x", &Vector4::x}, {"y", &Vector4::y}, {"z", &Vector4::z},
                        {"w", &Vector4::w})
ENGINE_MEMBERWISE_CODEC(Vector2Int, int, 2, {"x", &Vector2Int::x}, {"y", &Vector2Int::y})
ENGINE_MEMBERWISE_CODEC(Vector3Int, int, 3, {"x", &Vector3Int::x}, {"y", &Vector3Int::y}, {"z", &Vector3Int::z})
ENGINE_MEMBERWISE_CODEC(Quaternion, float, 4, {"x", &Quaternion::x}, {"y", &Quaternion::y},
                        {"z", &Quaternion::z}, {"w", &Quaternion::w})
ENGINE_MEMBERWISE_CODEC(Color, float, 4, {"r", &Color::r}, {"g", &Color::g}, {"b", &Color::b}, {"a", &Color::a})
ENGINE_MEMBERWISE_CODEC(Color32, std::uint8_t, 4, {"r", &Color32::r}, {"g", &Color32::g}, {"b", &Color32::b},
                        {"a", &Color32::a})
ENGINE_MEMBERWISE_CODEC(Rect, float, 4, {"x", &Rect::x}, {"y", &Rect::y}, {"width", &Rect::width},
                        {"height", &Rect::height})
ENGINE_MEMBERWISE_CODEC(Bounds, Vector3, 2, {"center", &Bounds::center}, {"extents", &Bounds::extents})

#undef ENGINE_MEMBERWISE_CODEC

template <class T>
struct FieldTypes {
    // Stops an unsupported field type with a readable message before the calls below produce
    // longer template errors.
    static_assert(HasFieldCodec<T>, "this field type has no FieldCodec");
    static const FieldType& Get() {
        // Built on the first call and kept until the program ends, so the returned reference can
        // be held. C++ makes this initialisation run once even if several threads call Get
        // together.
        static const FieldType type{
            FieldCodec<T>::Name(),
            &typeid(T),
            [](void* dst, const void* src, CloneContext& ctx) {
                // The casts check nothing: both pointers must refer to objects of exactly type T.
                FieldCodec<T>::Copy(*static_cast<T*>(dst), *static_cast<const T*>(src), ctx);
            },
            [](const void* field, JsonOut out, WriteContext& ctx) {
                FieldCodec<T>::ToJson(*static_cast<const T*>(field), out, ctx);
            },
            [](void* field, JsonIn value, ReadContext& ctx) {
                return FieldCodec<T>::FromJson(*static_cast<T*>(field), value, ctx);
            },
        };
        return type;
    }
};

} // namespace engine
